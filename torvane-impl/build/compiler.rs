// Finding the C++ compiler: CXX in its four forms, compiler wrappers, the platform's
// compilers in turn, and the family (which decides the flags) by preprocessing.

use std::fmt::Write as _;
use std::io;
use std::path::Path;
use std::process::{Command, Stdio};

use super::env::{self, Build};
use super::jobs;
use super::msvc;

const COMPILER_WRAPPERS: &[&str] =
    &["ccache", "sccache", "distcc", "icecc", "cachepot", "buildcache", "kache"];
/// The `RUSTC_WRAPPER` tools that also cache C++ compiles.
const RUSTC_WRAPPERS_FOR_CXX: &[&str] = &["sccache", "cachepot", "buildcache", "kache"];

/// Without CXX, clang++ is tried first. Measured with g++ 12 and clang++ 14 at -O0 on two
/// cores: clang++ compiles the engine's two unity files in 0.19 s against g++'s 0.36 s,
/// a cost every clean build pays on its critical path, while its unoptimised engine
/// expands a derive 2 to 5 µs slower (23 against 20 µs through the C ABI for a small
/// struct), about 1 ms for a crate of 300 derives. A clang++ that cannot preprocess a standard header fails
/// detection, and the platform's `c++`, then g++, is used.
const DEFAULT_COMPILERS: &[&str] = &["clang++", "c++", "g++"];

/// Preprocessed to learn the family, and that the standard headers are there, without
/// parsing `--version` (which wrappers and translations change).
const DETECT_SOURCE: &str = "\
#include <new>
#if defined(_MSC_VER)
torvane_family msvc
#elif defined(__clang__)
torvane_family clang
#else
torvane_family gnu
#endif
";

/// Compiled, after a failed compile of the engine, with the engine's required flags
/// alone, to tell a compiler without C++20 from flags that break the build.
const CXX20_PROBE_SOURCE: &str = "\
#include <new>
template <typename T> concept Small = sizeof(T) <= 8;
consteval int next(int i) { return i + 1; }
struct Pair { int first; int second; };
constexpr Pair pair{.first = 1, .second = next(1)};
static_assert(Small<Pair> && pair.second == 2);
";

#[derive(Clone, Copy, PartialEq, Debug)]
pub enum Family {
    Gnu,
    Clang,
    /// cl.exe, or clang-cl, which takes the same options.
    Msvc,
}

pub struct Compiler {
    /// The command: a compiler wrapper if any, the program, the arguments from CXX.
    pub words: Vec<String>,
    pub family: Family,
    /// The toolchain's environment (MSVC's, when set up here), for every command.
    pub env: Vec<(String, String)>,
}

impl Compiler {
    /// `program` in the toolchain's environment, with messages in the C locale and no
    /// input: how the compiler and the archiver run.
    pub fn tool(&self, program: &str) -> Command {
        let mut cmd = Command::new(program);
        for (key, value) in &self.env {
            cmd.env(key, value);
        }
        cmd.env("LC_ALL", "C").stdin(Stdio::null());
        cmd
    }

    pub fn command(&self) -> Command {
        let mut cmd = self.tool(&self.words[0]);
        for word in &self.words[1..] {
            cmd.arg(word);
        }
        if self.family == Family::Msvc {
            cmd.env("VSLANG", "1033");
        }
        cmd
    }

    /// The lines a compile printed that the user should see: all but cl.exe's echo of
    /// the file name.
    pub fn diagnostics(&self, log: &str, source: &Path) -> String {
        let name = source.file_name().unwrap_or_default().to_string_lossy();
        let mut lines = String::new();
        for line in log.lines() {
            let echo = self.family == Family::Msvc && msvc::is_echo(line, &name);
            if !echo && !line.trim().is_empty() {
                lines.push_str(line);
                lines.push('\n');
            }
        }
        lines
    }

    /// Whether a probe shows that the compiler lacks C++20: `CXX20_PROBE_SOURCE`, written
    /// into `dir`, fails to compile with the `required` flags alone. False when the probe
    /// cannot be written or run.
    pub fn lacks_cxx20(&self, dir: &Path, required: &[&str]) -> bool {
        let source = dir.join("torvane_cxx20_probe.cpp");
        if super::write_if_changed(&source, CXX20_PROBE_SOURCE).is_err() {
            return false;
        }
        let mut cmd = self.command();
        cmd.args(required).arg(if self.family == Family::Msvc { "/Zs" } else { "-fsyntax-only" });
        match cmd.arg(&source).stdout(Stdio::null()).stderr(Stdio::null()).status() {
            Ok(status) => !status.success(),
            Err(_) => false,
        }
    }

    /// Learns the family by preprocessing `DETECT_SOURCE`, or says why this compiler cannot
    /// build for `target`.
    fn detect(&mut self, source: &Path, target: &str) -> Result<(), String> {
        let output = match self.command().arg("-E").arg(source).output() {
            Ok(output) => output,
            Err(e) if e.kind() == io::ErrorKind::NotFound => return Err("not found".to_string()),
            Err(e) => return Err(format!("could not run it: {e}")),
        };
        if jobs::never_started(output.status, output.stdout.is_empty() && output.stderr.is_empty())
        {
            return Err("not found".to_string());
        }
        if !output.status.success() {
            let stderr = String::from_utf8_lossy(&output.stderr);
            let first = super::first_nonblank_line(&stderr).unwrap_or("");
            return Err(format!("preprocessing failed ({}): {first}", output.status));
        }
        let family = match parse_family(&String::from_utf8_lossy(&output.stdout)) {
            Some(family) => family,
            None => return Err("it does not preprocess like a C++ compiler".to_string()),
        };
        let msvc = target.ends_with("-msvc");
        if (family == Family::Msvc) != msvc {
            let (has, wants) = if msvc { ("GNU", "MSVC") } else { ("MSVC", "GNU") };
            return Err(format!("it builds for the {has} ABI, not the {wants} ABI of {target}"));
        }
        self.family = family;
        Ok(())
    }
}

/// CXX (in any of its forms) if set, else the platform's compilers in turn; for an MSVC
/// target only MSVC's and for any other only GNU-style ones, so ABIs never mix.
pub fn find(build: &Build) -> Result<Compiler, String> {
    let cxx = build.tool("CXX");
    let msvc = build.msvc();
    let mut compiler = Compiler { words: Vec::new(), family: Family::Gnu, env: Vec::new() };
    let mut programs = candidates(cxx.as_deref(), DEFAULT_COMPILERS);
    if msvc {
        match msvc::environment(&build.target, &build.out_dir) {
            Ok(vars) => compiler.env = vars,
            // The user's CXX runs in the environment the user gave it.
            Err(message) if cxx.is_none() => return Err(message),
            Err(_) => {}
        }
        if cxx.is_none() {
            let cl = msvc::find_tool(&compiler.env, "cl.exe").ok_or_else(|| {
                no_compiler_message(
                    &build.var_names("CXX"),
                    false,
                    &["`cl.exe`: not found".to_string()],
                    true,
                )
            })?;
            programs = vec![vec![cl]];
        }
    }
    let detect = build.out_dir.join("torvane_detect.cpp");
    super::write_if_changed(&detect, DETECT_SOURCE)?;

    let rustc_wrapper = env::get("RUSTC_WRAPPER");
    let mut tried = Vec::new();
    for words in programs {
        for words in attempts(words, rustc_wrapper.as_deref()) {
            compiler.words = words;
            match compiler.detect(&detect, &build.target) {
                Ok(()) => return Ok(compiler),
                Err(why) => tried.push(format!("`{}`: {why}", super::join(&compiler.words, " "))),
            }
        }
    }
    Err(no_compiler_message(&build.var_names("CXX"), cxx.is_some(), &tried, msvc))
}

/// The compilers to try, each as its words: CXX alone when set, else the defaults.
pub fn candidates(cxx: Option<&str>, defaults: &[&str]) -> Vec<Vec<String>> {
    let mut candidates = Vec::new();
    match cxx {
        Some(value) => {
            let mut words = Vec::new();
            env::push_words(&mut words, value);
            candidates.push(words);
        }
        None => {
            for program in defaults {
                candidates.push(vec![(*program).to_string()]);
            }
        }
    }
    candidates
}

/// The command words to try for one candidate, in order. A leading compiler cache or
/// distributor stays as written; otherwise a `RUSTC_WRAPPER` that also caches C++ is tried
/// first, and then the plain compiler, so that a missing wrapper tool does not hide a
/// working compiler.
pub fn attempts(words: Vec<String>, rustc_wrapper: Option<&str>) -> Vec<Vec<String>> {
    let mut attempts = Vec::new();
    if words.is_empty() {
        return attempts;
    }
    let wrapped = words.len() > 1 && COMPILER_WRAPPERS.contains(&file_stem(&words[0]));
    if let Some(wrapper) = rustc_wrapper {
        if !wrapped && RUSTC_WRAPPERS_FOR_CXX.contains(&file_stem(wrapper)) {
            let mut with = vec![wrapper.to_string()];
            for word in &words {
                with.push(word.clone());
            }
            attempts.push(with);
        }
    }
    attempts.push(words);
    attempts
}

/// The family named by the preprocessed `DETECT_SOURCE`.
pub fn parse_family(preprocessed: &str) -> Option<Family> {
    for line in preprocessed.lines() {
        if let Some(family) = line.trim().strip_prefix("torvane_family ") {
            return match family.trim() {
                "msvc" => Some(Family::Msvc),
                "clang" => Some(Family::Clang),
                "gnu" => Some(Family::Gnu),
                _ => None,
            };
        }
    }
    None
}

/// The file name without `.exe`, split by hand: a Windows path must give its stem on
/// every host.
fn file_stem(path: &str) -> &str {
    let bytes = path.as_bytes();
    let mut start = bytes.len();
    while start > 0 && bytes[start - 1] != b'/' && bytes[start - 1] != b'\\' {
        start -= 1;
    }
    let name = &path[start..];
    name.strip_suffix(".exe").unwrap_or(name)
}

pub fn no_compiler_message(
    vars: &[String],
    from_env: bool,
    tried: &[String],
    msvc: bool,
) -> String {
    let mut msg = String::from(
        "torvane-impl needs a C++20 compiler to build its engine, and none could be used.\n",
    );
    let vars = super::join(vars, ", ");
    if from_env {
        let _ = writeln!(msg, "  consulted: {vars}");
    } else {
        let _ = writeln!(msg, "  consulted: {vars} (none set), then the usual compiler names");
    }
    for attempt in tried {
        let _ = writeln!(msg, "  tried {attempt}");
    }
    if msvc {
        msg.push_str(msvc::INSTALL_HINT);
    } else {
        msg.push_str(
            "  install a C++ compiler, or set CXX to one:\n\
             \x20   Debian/Ubuntu: apt install g++   (or clang, or build-essential)\n\
             \x20   Fedora:        dnf install gcc-c++\n\
             \x20   Alpine:        apk add g++\n\
             \x20   macOS:         xcode-select --install",
        );
    }
    msg
}
