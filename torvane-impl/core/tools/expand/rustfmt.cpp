/*
 * Hands source text to an external formatter and collects what it prints, using three temporary
 * files as the child's standard input, output and error. The input file is filled before the
 * spawn, and the other two are read back only after the child has been waited for. The result
 * starts as NotFound, so the early returns that leave it untouched report a missing program.
 */
#include "expand/rustfmt.h"

#include <cerrno>    // ENOENT
#include <cstdio>    // std::remove
#include <cstdlib>   // std::getenv
#include <fstream>   // std::ifstream, std::ofstream
#include <iterator>  // std::istreambuf_iterator

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>     // open
#include <spawn.h>     // posix_spawnp
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // close, mkstemp
#define TORVANE_HAVE_SPAWN 1
extern char** environ;
#endif

namespace torvane::expand {
namespace {

#ifdef TORVANE_HAVE_SPAWN

// A temporary file that is removed when it goes out of scope.
class TempFile {
 public:
  TempFile() {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/torvane-expand-XXXXXX";
    // mkstemp overwrites the trailing X's in place, so it needs the string's mutable buffer. It
    // also creates the file; only the name is kept, and an empty name marks failure.
    int fd = mkstemp(path_.data());
    if (fd < 0) {
      path_.clear();
    } else {
      ::close(fd);
    }
  }
  ~TempFile() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  // A copy would remove the same path a second time.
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

#endif

}  // namespace

Formatted Rustfmt(const std::string& source) {
  Formatted result;
#ifdef TORVANE_HAVE_SPAWN
  const char* program = std::getenv("RUSTFMT");
  if (program == nullptr || *program == '\0') program = "rustfmt";
  TempFile in, out, err;
  if (!in.ok() || !out.ok() || !err.ok()) {
    result.status = Formatted::Status::Failed;
    result.errors = "cannot create a temporary file\n";
    return result;
  }
  // The unnamed stream is destroyed at the semicolon, which flushes and closes the file before the
  // child opens it.
  std::ofstream(in.path(), std::ios::binary) << source;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.path(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.path(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.path(), O_WRONLY | O_TRUNC, 0);
  // With no file argument, rustfmt reads standard input and writes the formatted text to standard
  // output.
  char* argv[] = {const_cast<char*>(program), const_cast<char*>("--edition"),
                  const_cast<char*>("2021"), nullptr};
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself instead of setting errno.
  if (spawned == ENOENT) return result;
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid) {
    result.status = Formatted::Status::Failed;
    result.errors = std::string("cannot run ") + program + "\n";
    return result;
  }
  // A shell-less spawn of a missing program can also show as exit status 127.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return result;
  // A child killed by a signal has no exit status and also counts as Failed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    result.status = Formatted::Status::Failed;
    result.errors = err.Read();
    return result;
  }
  result.status = Formatted::Status::Ok;
  result.text = out.Read();
#else
  (void)source;
#endif
  return result;
}

}  // namespace torvane::expand
