/*
 * Runs a formatter as a child process and hands back its output or the reason there is none.
 * Rustfmt puts the source in one temporary file and gives the child that file and two more as its
 * standard streams, so the parent can simply wait and read afterwards, with no pipe that could
 * fill up and block the child. Run hides the platform: it returns an exit status or a negative
 * code, which Rustfmt turns into a Formatted. Without process support the default NotFound result
 * is returned.
 */
#include "expand/rustfmt.h"

#include <cstdio>    // std::remove
#include <cstdlib>   // std::getenv
#include <fstream>   // std::ifstream, std::ofstream
#include <iterator>  // std::istreambuf_iterator

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>     // open
#include <spawn.h>     // posix_spawnp
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // close, mkstemp

#include <cerrno>  // ENOENT
#define TORVANE_HAVE_PROCESSES 1
extern char** environ;
#elif defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>  // CreateProcessA, GetTempFileNameA
#define TORVANE_HAVE_PROCESSES 1
#endif

namespace torvane::expand {
namespace {

#ifdef TORVANE_HAVE_PROCESSES

// A temporary file that is removed when it goes out of scope.
class TempFile {
 public:
  // Creates the file at once, so the name is taken before the child opens it. On failure `path_`
  // stays or becomes empty, which is what ok() tests and what keeps the destructor from removing
  // anything.
  TempFile() {
#ifdef _WIN32
    char dir[MAX_PATH + 1];
    char path[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof dir, dir);
    if (n > 0 && n < sizeof dir && GetTempFileNameA(dir, "tvx", 0, path) != 0) path_ = path;
#else
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/torvane-expand-XXXXXX";
    // mkstemp overwrites the X's in place, hence the mutable data(). Only the name is needed
    // afterwards, so the descriptor is closed right away.
    int fd = mkstemp(path_.data());
    if (fd < 0) {
      path_.clear();
    } else {
      ::close(fd);
    }
#endif
  }
  ~TempFile() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  // A copy would remove the same file a second time, perhaps while the other object still uses it.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool ok() const { return !path_.empty(); }
  const char* path() const { return path_.c_str(); }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};

// What Run answers besides the program's exit status.
constexpr int kNotFound = -1;
// Both codes are negative so that they cannot collide with an exit status, which Run keeps within
// 0 to 255.
constexpr int kCannotRun = -2;

#ifdef _WIN32

// A file handle the child inherits as one of its standard streams.
HANDLE OpenInherited(const TempFile& file, bool write) {
  // TRUE makes the handle inheritable; CreateProcessA passes on just such handles, even when told
  // to inherit.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileA(file.path(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// `program --edition 2021` with its standard streams on the files: the exit status, or
// kNotFound / kCannotRun. CreateProcess looks the program up on PATH and adds `.exe`.
int Run(const char* program, const TempFile& in, const TempFile& out, const TempFile& err) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = OpenInherited(in, false);
  startup.hStdOutput = OpenInherited(out, true);
  startup.hStdError = OpenInherited(err, true);
  // The quotes keep a program path with spaces in one piece.
  std::string command = std::string("\"") + program + "\" --edition 2021";
  PROCESS_INFORMATION process = {};
  BOOL started = startup.hStdInput != INVALID_HANDLE_VALUE &&
                 startup.hStdOutput != INVALID_HANDLE_VALUE &&
                 startup.hStdError != INVALID_HANDLE_VALUE &&
                 CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &startup, &process);
  // Read before the CloseHandle calls, which may overwrite the thread's last error.
  DWORD error = GetLastError();
  for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  if (!started) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kNotFound : kCannotRun;
  }
  DWORD status = 1;
  bool waited = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (!waited) return kCannotRun;
  // A crash code such as 0xC0000005 would turn negative as an int, and 0xFFFFFFFF would equal
  // kNotFound, so larger values become a plain failure.
  return status <= 255 ? static_cast<int>(status) : 1;  // NTSTATUS codes of a crash
}

#else

// `program --edition 2021` with its standard streams on the files: the exit status, or
// kNotFound / kCannotRun.
int Run(const char* program, const TempFile& in, const TempFile& out, const TempFile& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These opens take place in the child. The output files exist already, so O_CREAT is not needed
  // and the mode 0 is unused.
  posix_spawn_file_actions_addopen(&actions, 0, in.path(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.path(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.path(), O_WRONLY | O_TRUNC, 0);
  char* argv[] = {const_cast<char*>(program), const_cast<char*>("--edition"),
                  const_cast<char*>("2021"), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself and does not report through errno.
  int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == ENOENT) return kNotFound;
  int status = 0;
  // The spawn result is tested first: after a failed spawn `pid` may still be 0, and waitpid(0)
  // would wait for some other child of this process group.
  if (spawned != 0 || waitpid(pid, &status, 0) != pid) return kCannotRun;
  // A shell-less spawn of a missing program can also show as exit status 127.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return kNotFound;
  // A child ended by a signal has no exit status and counts as failure 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

#endif
#endif

}  // namespace

Formatted Rustfmt(const std::string& source) {
  Formatted result;
#ifdef TORVANE_HAVE_PROCESSES
  const char* program = std::getenv("RUSTFMT");
  // A RUSTFMT that is set but empty counts as unset.
  if (program == nullptr || *program == '\0') program = "rustfmt";
  TempFile in, out, err;
  if (!in.ok() || !out.ok() || !err.ok()) {
    result.status = Formatted::Status::Failed;
    result.errors = "cannot create a temporary file\n";
    return result;
  }
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the child reads it. Binary mode keeps the line ends as they are.
  std::ofstream(in.path(), std::ios::binary) << source;
  int status = Run(program, in, out, err);
  // `result` still has its default status, NotFound.
  if (status == kNotFound) return result;
  if (status == kCannotRun) {
    result.status = Formatted::Status::Failed;
    result.errors = std::string("cannot run ") + program + "\n";
    return result;
  }
  if (status != 0) {
    result.status = Formatted::Status::Failed;
    result.errors = err.Read();
    return result;
  }
  // The error stream is dropped here, so warnings of a successful run are not passed on.
  result.status = Formatted::Status::Ok;
  result.text = out.Read();
#else
  (void)source;
#endif
  return result;
}

}  // namespace torvane::expand
