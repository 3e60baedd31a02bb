// Builds what the bridge links against and includes:
//  - the C++ engine (`core/src`, without the lexer, which only tests and tools use),
//    compiled as a few unity files in parallel into the static library `torvane_engine`;
//  - `wire_tags.rs` and `abi_flags.rs`, the bridge's constants, read from the engine's
//    headers so both sides share one definition;
//  - the `torvane_provide` cfg when the compiler accepts `error_generic_member_access`.
//
// It drives the system C++ compiler itself and honours the variables users of C/C++
// build scripts expect: CXX, CXXFLAGS, AR, ARFLAGS and CXXSTDLIB (each also as
// `<VAR>_<target>`, `<VAR>_<target_with_underscores>` and `HOST_<VAR>`),
// CRATE_CC_NO_DEFAULTS, RUSTC_WRAPPER, OPT_LEVEL, DEBUG, NUM_JOBS and Cargo's jobserver.

use std::env;
use std::ffi::{OsStr, OsString};
use std::fmt::Write as _;
use std::fs::{self, File};
use std::io::{self, Read, Write};
use std::path::{Path, PathBuf};
use std::process::{self, Command, Stdio};
use std::sync::atomic::{AtomicBool, AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;
use std::time::Duration;

/// How many unity files the engine is split into at most: enough to use a few cores, few
/// enough that the shared headers are parsed only a few times. Fewer when fewer compiles
/// can run at once: on two cores two files build faster than four.
const UNITS: usize = 4;
const LIBRARY: &str = "torvane_engine";
const COMPILER_WRAPPERS: &[&str] =
    &["ccache", "sccache", "distcc", "icecc", "cachepot", "buildcache", "kache"];
const RUSTC_WRAPPERS_FOR_CXX: &[&str] = &["sccache", "cachepot", "buildcache", "kache"];

fn main() {
    if let Err(message) = run() {
        eprintln!("error: {message}");
        process::exit(1);
    }
}

fn run() -> Result<(), String> {
    let build = Build::from_env()?;
    let include = build.core.join("include").join("torvane");
    write_wire_tags(&include.join("wire_tags.def"), &build.out_dir.join("wire_tags.rs"))?;
    write_abi_flags(&include.join("torvane.h"), &build.out_dir.join("abi_flags.rs"))?;

    // The rustc probe runs while the engine compiles.
    let provide_probe = spawn_provide_probe(&build.out_dir);
    let compiler = find_compiler(&build)?;
    let units = write_unity_files(&build)?;
    let flags = compile_flags(&build, &compiler);
    let warnings = compile_units(&compiler, &flags, &units)?;
    archive(&build, &compiler, &units)?;

    // Directives go out only on success, so that a failure shows just its message (a
    // failed build script runs again next time whatever it printed).
    build.print_rerun_lines();
    if rustc_minor_version().is_some_and(|minor| minor >= 80) {
        println!("cargo:rustc-check-cfg=cfg(torvane_provide)");
    }
    if provide_probe.and_then(|mut child| child.wait().ok()).is_some_and(|s| s.success()) {
        println!("cargo:rustc-cfg=torvane_provide");
    }
    println!("cargo:rustc-link-search=native={}", build.out_dir.display());
    println!("cargo:rustc-link-lib=static={LIBRARY}");
    if let Some(stdlib) = build.cxx_stdlib() {
        println!("cargo:rustc-link-lib={stdlib}");
    }
    for line in warnings {
        println!("cargo:warning={line}");
    }
    Ok(())
}

/// What Cargo tells the build script about the build.
struct Build {
    manifest_dir: PathBuf,
    core: PathBuf,
    out_dir: PathBuf,
    target: String,
    host: String,
    target_os: String,
    target_env: String,
    target_vendor: String,
}

impl Build {
    fn from_env() -> Result<Build, String> {
        let var = |name: &str| env::var(name).map_err(|_| format!("Cargo did not set {name}"));
        let manifest_dir = PathBuf::from(var("CARGO_MANIFEST_DIR")?);
        Ok(Build {
            core: manifest_dir.join("core"),
            manifest_dir,
            out_dir: PathBuf::from(var("OUT_DIR")?),
            target: var("TARGET")?,
            host: var("HOST")?,
            target_os: env::var("CARGO_CFG_TARGET_OS").unwrap_or_default(),
            target_env: env::var("CARGO_CFG_TARGET_ENV").unwrap_or_default(),
            target_vendor: env::var("CARGO_CFG_TARGET_VENDOR").unwrap_or_default(),
        })
    }

    fn msvc(&self) -> bool {
        self.target_env == "msvc"
    }

    fn windows(&self) -> bool {
        self.target_os == "windows"
    }

    /// The names under which a tool variable is looked up, most specific first.
    fn var_names(&self, name: &str) -> [String; 4] {
        let kind = if self.target == self.host { "HOST" } else { "TARGET" };
        [
            format!("{name}_{}", self.target),
            format!("{name}_{}", self.target.replace('-', "_")),
            format!("{kind}_{name}"),
            name.to_string(),
        ]
    }

    /// The first of the variable's forms that is set, with its name.
    fn tool_var(&self, name: &str) -> Option<(String, String)> {
        self.var_names(name)
            .into_iter()
            .find_map(|key| env::var(&key).ok().map(|value| (key, value)))
    }

    /// All forms of a flags variable, least specific first so that the specific ones win.
    fn flags_var(&self, name: &str) -> Option<Vec<String>> {
        let values: Vec<String> = self
            .var_names(name)
            .iter()
            .rev()
            .filter_map(|key| env::var(key).ok())
            .collect();
        if values.is_empty() {
            return None;
        }
        Some(values.iter().flat_map(|v| v.split_whitespace()).map(str::to_string).collect())
    }

    fn print_rerun_lines(&self) {
        println!("cargo:rerun-if-changed=build.rs");
        // The engine's sources and headers; core/ also holds tests, benchmarks, fuzz
        // corpora and local CMake build trees, none of which the library depends on.
        println!("cargo:rerun-if-changed=core/src");
        println!("cargo:rerun-if-changed=core/include");
        for name in ["CXX", "CXXFLAGS", "AR", "ARFLAGS", "CXXSTDLIB"] {
            for key in self.var_names(name) {
                println!("cargo:rerun-if-env-changed={key}");
            }
        }
        for key in ["CRATE_CC_NO_DEFAULTS", "RUSTC_WRAPPER", "MACOSX_DEPLOYMENT_TARGET"] {
            println!("cargo:rerun-if-env-changed={key}");
        }
        println!("cargo:rerun-if-env-changed=RUSTC_BOOTSTRAP");
    }

    /// The C++ runtime to link dynamically, if any: CXXSTDLIB (empty for none), else the
    /// platform's own.
    fn cxx_stdlib(&self) -> Option<String> {
        if let Some((_, value)) = self.tool_var("CXXSTDLIB") {
            return Some(value).filter(|v| !v.is_empty());
        }
        if self.msvc() {
            None
        } else if self.target_vendor == "apple"
            || self.target_os == "freebsd"
            || self.target_os == "openbsd"
        {
            Some("c++".into())
        } else {
            Some("stdc++".into())
        }
    }

    fn no_defaults(&self) -> bool {
        env::var_os("CRATE_CC_NO_DEFAULTS").is_some()
    }
}

// ---------------------------------------------------------------------------------------
// Feature probe

/// A tiny crate using what generated `provide` methods use.
const PROVIDE_PROBE: &str = r#"
#![feature(error_generic_member_access, allow_internal_unstable)]
#![allow(internal_features)]
use std::error::{Error, Request};
#[allow_internal_unstable(error_generic_member_access)]
macro_rules! provide_method {
    ($self:ident, $request:ident, $body:block) => {
        fn provide<'a>(&'a $self, $request: &mut Request<'a>) $body
    };
}
#[derive(Debug)]
pub struct Probe(std::backtrace::Backtrace);
impl std::fmt::Display for Probe {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("probe")
    }
}
impl Error for Probe {
    provide_method!(self, request, {
        request.provide_ref::<std::backtrace::Backtrace>(&self.0);
    });
}
pub fn forward<'a>(error: &'a (dyn Error + 'static), request: &mut Request<'a>) {
    error.provide(request);
}
"#;

/// The `X` of `rustc 1.X.Y`; Cargo understands `rustc-check-cfg` from 1.80 on.
fn rustc_minor_version() -> Option<u32> {
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let output = Command::new(rustc).arg("--version").output().ok()?;
    let version = String::from_utf8(output.stdout).ok()?;
    version.strip_prefix("rustc 1.")?.split('.').next()?.parse().ok()
}

/// Starts rustc on the probe: it succeeds when rustc, with the flags Cargo uses, accepts
/// `error_generic_member_access`. The runtime crate runs the same probe, so both agree.
fn spawn_provide_probe(out_dir: &Path) -> Option<process::Child> {
    let file = out_dir.join("torvane_probe_provide.rs");
    fs::write(&file, PROVIDE_PROBE).ok()?;
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let mut cmd = Command::new(rustc);
    cmd.args(["--edition=2021", "--crate-type=lib", "--emit=metadata", "--cap-lints=allow"])
        .arg("--crate-name=torvane_probe_provide")
        .arg("--out-dir")
        .arg(out_dir)
        .arg(&file)
        .stdin(Stdio::null())
        .stdout(Stdio::null())
        .stderr(Stdio::null());
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        cmd.args(flags.split('\x1f').filter(|flag| !flag.is_empty()));
    }
    cmd.spawn().ok()
}

// ---------------------------------------------------------------------------------------
// Constants shared with the engine

/// Turns each `TORVANE_WIRE_TAG(Name, N)` line into `pub const NAME: u8 = N;`.
fn write_wire_tags(def: &Path, out: &Path) -> Result<(), String> {
    let text = read(def)?;
    let mut rust = String::from("// Generated by build.rs from wire_tags.def.\n");
    let mut seen: Vec<(String, u8)> = Vec::new();
    for (number, line) in text.lines().enumerate() {
        let line = line.trim();
        let Some(inner) = line.strip_prefix("TORVANE_WIRE_TAG(").and_then(|l| l.strip_suffix(')'))
        else {
            continue;
        };
        let bad = || format!("{}:{}: cannot read `{line}`", def.display(), number + 1);
        let (name, value) = inner.split_once(',').ok_or_else(bad)?;
        let (name, value) = (name.trim(), value.trim());
        let value: u8 = value.parse().map_err(|_| bad())?;
        if name.is_empty() || !name.chars().all(|c| c.is_ascii_alphanumeric()) {
            return Err(bad());
        }
        let name = screaming_snake(name);
        if seen.iter().any(|(n, v)| *n == name || *v == value) {
            return Err(format!("{}:{}: duplicate tag `{line}`", def.display(), number + 1));
        }
        let _ = writeln!(rust, "pub const {name}: u8 = {value};");
        seen.push((name, value));
    }
    if seen.is_empty() {
        return Err(format!("{} defines no TORVANE_WIRE_TAG", def.display()));
    }
    write_if_changed(out, &rust)
}

/// Turns each `#define TORVANE_FLAG_NAME Nu` of the C header into `pub const NAME: u32`.
fn write_abi_flags(header: &Path, out: &Path) -> Result<(), String> {
    let text = read(header)?;
    let mut rust = String::from("// Generated by build.rs from torvane.h.\n");
    for line in text.lines() {
        let mut words = line.split_whitespace();
        if words.next() != Some("#define") {
            continue;
        }
        let (Some(name), Some(value)) = (words.next(), words.next()) else { continue };
        let Some(name) = name.strip_prefix("TORVANE_FLAG_") else { continue };
        let value: u32 = value
            .trim_end_matches(['u', 'U'])
            .parse()
            .map_err(|_| format!("{}: cannot read `{}`", header.display(), line.trim()))?;
        let _ = writeln!(rust, "pub const {name}: u32 = {value};");
    }
    write_if_changed(out, &rust)
}

/// `PunctJoint` -> `PUNCT_JOINT`.
fn screaming_snake(name: &str) -> String {
    let mut out = String::new();
    for (i, c) in name.chars().enumerate() {
        if i > 0 && c.is_ascii_uppercase() {
            out.push('_');
        }
        out.push(c.to_ascii_uppercase());
    }
    out
}

// ---------------------------------------------------------------------------------------
// The compiler

#[derive(Clone, Copy, PartialEq, Debug)]
enum Family {
    Gnu,
    Clang,
    /// cl.exe, or clang-cl, which takes the same options.
    Msvc,
}

struct Compiler {
    wrapper: Option<String>,
    program: String,
    /// Words of CXX after the program.
    args: Vec<String>,
    family: Family,
    /// `-std=c++20`, or `-std=c++2a` for compilers that predate the name.
    std_flag: &'static str,
}

impl Compiler {
    fn command(&self) -> Command {
        let mut cmd = match &self.wrapper {
            Some(wrapper) => {
                let mut cmd = Command::new(wrapper);
                cmd.arg(&self.program);
                cmd
            }
            None => Command::new(&self.program),
        };
        cmd.args(&self.args).env("LC_ALL", "C").stdin(Stdio::null());
        if self.family == Family::Msvc {
            cmd.env("VSLANG", "1033");
        }
        cmd
    }

    fn display(&self) -> String {
        let mut words: Vec<&str> = self.wrapper.iter().map(String::as_str).collect();
        words.push(&self.program);
        words.extend(self.args.iter().map(String::as_str));
        words.join(" ")
    }
}

/// Preprocessed to learn the compiler family without parsing `--version`.
const DETECT_SOURCE: &str = "\
#if defined(_MSC_VER)
torvane_family msvc
#elif defined(__clang__)
torvane_family clang
#elif defined(__GNUC__)
torvane_family gnu
#else
torvane_family other
#endif
";

/// CXX (in any of its forms) if set, else the platform's usual compilers in turn.
fn find_compiler(build: &Build) -> Result<Compiler, String> {
    let detect = build.out_dir.join("torvane_detect.cpp");
    write_if_changed(&detect, DETECT_SOURCE)?;

    let from_env = build.tool_var("CXX").filter(|(_, value)| !value.trim().is_empty());
    let candidates: Vec<(String, Vec<String>)> = match &from_env {
        Some((key, value)) => {
            vec![(key.clone(), value.split_whitespace().map(str::to_string).collect())]
        }
        None => {
            let defaults: &[&str] = if build.msvc() {
                &["cl.exe", "clang-cl", "g++", "clang++"]
            } else {
                &["c++", "g++", "clang++"]
            };
            defaults.iter().map(|p| ("default".to_string(), vec![p.to_string()])).collect()
        }
    };

    let mut tried = Vec::new();
    for (origin, words) in candidates {
        let (wrapper, program, args) = split_wrapper(words);
        let mut attempts = vec![wrapper.clone()];
        if wrapper.is_none() {
            if let Some(rustc_wrapper) = rustc_wrapper_for_cxx() {
                // A missing RUSTC_WRAPPER tool must not hide a working compiler.
                attempts.insert(0, Some(rustc_wrapper));
            }
        }
        for wrapper in attempts {
            let mut compiler = Compiler {
                wrapper,
                program: program.clone(),
                args: args.clone(),
                family: Family::Gnu,
                std_flag: "-std=c++20",
            };
            match detect_family(&compiler, &detect) {
                Ok(family) => {
                    compiler.family = family;
                    if family != Family::Msvc {
                        compiler.std_flag = probe_std_flag(&compiler, &detect)?;
                    }
                    return Ok(compiler);
                }
                Err(why) => tried.push(format!("`{}` ({origin}): {why}", compiler.display())),
            }
        }
    }
    Err(no_compiler_message(build, from_env.is_some(), &tried))
}

/// Splits a leading compiler cache or distributor off the words of CXX.
fn split_wrapper(mut words: Vec<String>) -> (Option<String>, String, Vec<String>) {
    if words.len() > 1 && COMPILER_WRAPPERS.contains(&file_stem(&words[0]).as_str()) {
        let wrapper = words.remove(0);
        let program = words.remove(0);
        return (Some(wrapper), program, words);
    }
    let program = words.remove(0);
    (None, program, words)
}

/// RUSTC_WRAPPER, when it is a cache that also understands C++ compiles.
fn rustc_wrapper_for_cxx() -> Option<String> {
    let wrapper = env::var("RUSTC_WRAPPER").ok().filter(|w| !w.is_empty())?;
    RUSTC_WRAPPERS_FOR_CXX.contains(&file_stem(&wrapper).as_str()).then_some(wrapper)
}

fn file_stem(path: &str) -> String {
    Path::new(path).file_stem().map(|s| s.to_string_lossy().into_owned()).unwrap_or_default()
}

fn detect_family(compiler: &Compiler, detect: &Path) -> Result<Family, String> {
    let output = compiler
        .command()
        .arg("-E")
        .arg(detect)
        .output()
        .map_err(|e| match e.kind() {
            io::ErrorKind::NotFound => "not found".to_string(),
            _ => format!("could not run it: {e}"),
        })?;
    if !output.status.success() {
        return Err(format!(
            "preprocessing a test file failed ({}): {}",
            output.status,
            first_lines(&String::from_utf8_lossy(&output.stderr), 5)
        ));
    }
    let stdout = String::from_utf8_lossy(&output.stdout);
    let family = stdout
        .lines()
        .find_map(|line| line.trim().strip_prefix("torvane_family "))
        .map(str::trim);
    Ok(match family {
        Some("msvc") => Family::Msvc,
        Some("clang") => Family::Clang,
        Some(_) => Family::Gnu,
        None => return Err("it does not preprocess like a C++ compiler".into()),
    })
}

fn probe_std_flag(compiler: &Compiler, detect: &Path) -> Result<&'static str, String> {
    for flag in ["-std=c++20", "-std=c++2a"] {
        let status = compiler
            .command()
            .arg(flag)
            .arg("-E")
            .arg(detect)
            .stdout(Stdio::null())
            .stderr(Stdio::null())
            .status();
        if matches!(status, Ok(s) if s.success()) {
            return Ok(flag);
        }
    }
    Err(format!(
        "the C++ compiler `{}` does not accept -std=c++20 (nor -std=c++2a); torvane-impl \
         needs a C++20 compiler such as g++ 10 or clang++ 12 or newer (set CXX to choose one)",
        compiler.display()
    ))
}

fn no_compiler_message(build: &Build, from_env: bool, tried: &[String]) -> String {
    let mut msg = String::from(
        "torvane-impl needs a C++20 compiler to build its engine, and none could be used.\n",
    );
    let vars = build.var_names("CXX").join(", ");
    if from_env {
        let _ = writeln!(msg, "  consulted: {vars}");
    } else {
        let _ = writeln!(msg, "  consulted: {vars} (none set), then the usual compiler names");
    }
    for attempt in tried {
        let _ = writeln!(msg, "  tried {attempt}");
    }
    msg.push_str(
        "  install a C++ compiler, or set CXX to one:\n\
         \x20   Debian/Ubuntu: apt install g++   (or build-essential)\n\
         \x20   Fedora:        dnf install gcc-c++\n\
         \x20   Alpine:        apk add g++\n\
         \x20   macOS:         xcode-select --install\n\
         \x20   Windows:       the \"Desktop development with C++\" workload of the Visual \
         Studio Build Tools (or set CXX to clang-cl or g++)",
    );
    msg
}

// ---------------------------------------------------------------------------------------
// Sources and flags

/// One unity file and what the compile of it produces.
struct Unit {
    source: PathBuf,
    object: PathBuf,
    depfile: PathBuf,
    stamp: PathBuf,
    /// The engine files it includes, relative to core/src.
    files: Vec<String>,
}

/// The engine's .cpp files under core/src, except the lexer, sorted, with their sizes.
fn engine_sources(src: &Path) -> Result<Vec<(String, u64)>, String> {
    let mut found = Vec::new();
    let mut dirs = vec![PathBuf::new()];
    while let Some(rel) = dirs.pop() {
        let dir = src.join(&rel);
        let entries = fs::read_dir(&dir).map_err(|e| format!("cannot list {}: {e}", dir.display()))?;
        for entry in entries {
            let entry = entry.map_err(|e| format!("cannot list {}: {e}", dir.display()))?;
            let name = entry.file_name().to_string_lossy().into_owned();
            let rel = rel.join(&name);
            let meta = entry.metadata().map_err(|e| format!("cannot stat {}: {e}", name))?;
            if meta.is_dir() {
                if rel != Path::new("lex") {
                    dirs.push(rel);
                }
            } else if name.ends_with(".cpp") {
                let rel: Vec<String> =
                    rel.components().map(|c| c.as_os_str().to_string_lossy().into_owned()).collect();
                found.push((rel.join("/"), meta.len()));
            }
        }
    }
    found.sort();
    if found.is_empty() {
        return Err(format!("no engine sources (*.cpp) found under {}", src.display()));
    }
    Ok(found)
}

/// Splits the sorted sources into up to UNITS contiguous runs of similar size and writes
/// one unity file per run, which includes its sources through the `core/src` include
/// directory so that the file holds no absolute path.
fn write_unity_files(build: &Build) -> Result<Vec<Unit>, String> {
    let sources = engine_sources(&build.core.join("src"))?;
    let total: u64 = sources.iter().map(|(_, size)| size).sum::<u64>().max(1);
    let count = UNITS.min(parallelism()).min(sources.len());
    let mut runs: Vec<Vec<String>> = vec![Vec::new(); count];
    let mut offset = 0u64;
    for (file, size) in sources {
        let run = ((offset * count as u64 / total) as usize).min(count - 1);
        runs[run].push(file);
        offset += size;
    }

    let dir = build.out_dir.join("engine");
    fs::create_dir_all(&dir).map_err(|e| format!("cannot create {}: {e}", dir.display()))?;
    let object_ext = if build.msvc() { "obj" } else { "o" };
    let mut units = Vec::new();
    for (index, files) in runs.into_iter().filter(|run| !run.is_empty()).enumerate() {
        let mut text = String::from("// Generated by torvane-impl's build script.\n");
        for file in &files {
            let _ = writeln!(text, "#include \"{file}\"");
        }
        let source = dir.join(format!("unity_{index}.cpp"));
        write_if_changed(&source, &text)?;
        units.push(Unit {
            object: dir.join(format!("unity_{index}.{object_ext}")),
            depfile: dir.join(format!("unity_{index}.d")),
            stamp: dir.join(format!("unity_{index}.stamp")),
            source,
            files,
        });
    }
    Ok(units)
}

/// Default flags first, then the engine's own, then the user's CXXFLAGS, so that the
/// user's win.
fn compile_flags(build: &Build, compiler: &Compiler) -> Vec<OsString> {
    let opt = env::var("OPT_LEVEL").unwrap_or_else(|_| "0".into());
    let debug = env::var("DEBUG").unwrap_or_default();
    let debug = !matches!(debug.as_str(), "" | "false" | "0" | "none");
    let defaults = !build.no_defaults();
    let msvc = compiler.family == Family::Msvc;
    let mut flags: Vec<OsString> = Vec::new();

    if msvc {
        flags.push("/nologo".into());
        if defaults {
            let crt_static = env::var("CARGO_CFG_TARGET_FEATURE")
                .is_ok_and(|f| f.split(',').any(|f| f == "crt-static"));
            flags.push(if crt_static { "/MT" } else { "/MD" }.into());
            flags.push(match opt.as_str() {
                "0" => "/Od",
                "1" | "s" | "z" => "/O1",
                _ => "/O2",
            }.into());
            if debug {
                flags.push("/Z7".into());
            }
            flags.push("/Brepro".into());
            flags.push("/utf-8".into());
        }
        flags.push("/std:c++20".into());
        flags.push("/EHsc".into());
    } else {
        if defaults {
            if !build.windows() {
                flags.push("-fPIC".into());
            }
            for flag in [
                "-ffunction-sections",
                "-fdata-sections",
                "-fvisibility=hidden",
                "-fvisibility-inlines-hidden",
            ] {
                flags.push(flag.into());
            }
            flags.push(match (opt.as_str(), compiler.family) {
                ("0", _) => "-O0",
                ("1", _) => "-O1",
                ("2", _) => "-O2",
                ("s", _) | ("z", Family::Gnu) => "-Os",
                ("z", _) => "-Oz",
                _ => "-O3",
            }.into());
            if debug {
                flags.push("-g".into());
            }
            if build.target_os == "macos" {
                if let Ok(version) = env::var("MACOSX_DEPLOYMENT_TARGET") {
                    flags.push(format!("-mmacosx-version-min={version}").into());
                }
            }
        }
        flags.push(compiler.std_flag.into());
        if defaults {
            // Objects name their sources relative to the crate and the unity files
            // relative to OUT_DIR, wherever the crate is built.
            for (dir, to) in [(&build.manifest_dir, "."), (&build.out_dir, "out")] {
                let mut map = OsString::from("-ffile-prefix-map=");
                map.push(dir);
                map.push("=");
                map.push(to);
                flags.push(map);
            }
        }
    }
    // The engine's internal checks name themselves and where they are only in builds with
    // debug assertions, as the crate's own assertions do.
    if env::var_os("CARGO_CFG_DEBUG_ASSERTIONS").is_none() {
        flags.push(if msvc { "/DNDEBUG" } else { "-DNDEBUG" }.into());
    }
    for dir in ["src", "include"] {
        let mut flag = OsString::from(if msvc { "/I" } else { "-I" });
        flag.push(build.core.join(dir));
        flags.push(flag);
    }
    match build.flags_var("CXXFLAGS") {
        Some(user) => flags.extend(user.into_iter().map(OsString::from)),
        // Warnings only for builds without flags of their own, as other build scripts do.
        None if defaults && !msvc => {
            flags.push("-Wall".into());
            flags.push("-Wextra".into());
        }
        None => {}
    }
    flags
}

// ---------------------------------------------------------------------------------------
// Compiling

/// The result of one unit's compile.
struct Compiled {
    ok: bool,
    command: String,
    stderr: String,
}

/// Compiles every unit that is not up to date, in parallel, and returns the compilers'
/// warnings.
fn compile_units(
    compiler: &Compiler,
    flags: &[OsString],
    units: &[Unit],
) -> Result<Vec<String>, String> {
    let commands: Vec<Command> = units.iter().map(|unit| unit_command(compiler, flags, unit)).collect();
    let stamps: Vec<String> = commands.iter().map(|cmd| format!("{cmd:?}")).collect();
    let pending: Vec<usize> = (0..units.len())
        .filter(|&i| !up_to_date(compiler, &units[i], &stamps[i]))
        .collect();
    for &i in &pending {
        // A stale stamp must not outlive a failed or interrupted compile.
        let _ = fs::remove_file(&units[i].stamp);
    }

    let results = run_parallel(pending.len(), |job| {
        let i = pending[job];
        let mut cmd = unit_command(compiler, flags, &units[i]);
        let command = format!("{cmd:?}");
        match cmd.stdout(Stdio::piped()).stderr(Stdio::piped()).output() {
            Ok(output) => {
                let mut stderr = String::from_utf8_lossy(&output.stderr).into_owned();
                if compiler.family == Family::Msvc {
                    // cl.exe reports errors on stdout.
                    stderr.insert_str(0, &String::from_utf8_lossy(&output.stdout));
                }
                Compiled { ok: output.status.success(), command, stderr }
            }
            Err(e) => Compiled { ok: false, command, stderr: format!("could not run it: {e}") },
        }
    });

    let mut warnings = Vec::new();
    for (job, result) in results.iter().enumerate() {
        let Some(result) = result else { continue };
        let unit = &units[pending[job]];
        if !result.ok {
            return Err(format!(
                "the C++ compiler failed on the torvane engine (unity file {}, which includes \
                 {}).\ncommand: {}\n{}",
                unit.source.display(),
                unit.files.join(", "),
                result.command,
                result.stderr.trim_end()
            ));
        }
        warnings.extend(result.stderr.lines().filter(|l| !l.trim().is_empty()).map(str::to_string));
        write_if_changed(&unit.stamp, &stamps[pending[job]])?;
    }
    Ok(warnings)
}

fn unit_command(compiler: &Compiler, flags: &[OsString], unit: &Unit) -> Command {
    let mut cmd = compiler.command();
    cmd.args(flags);
    if compiler.family == Family::Msvc {
        let mut out = OsString::from("/Fo");
        out.push(&unit.object);
        cmd.arg("/c").arg(&unit.source).arg(out);
    } else {
        cmd.arg("-MMD").arg("-MF").arg(&unit.depfile);
        cmd.arg("-c").arg(&unit.source).arg("-o").arg(&unit.object);
    }
    cmd
}

/// Whether a unit's object was built by the same command and is newer than every file
/// its depfile lists (GCC and Clang only; cl.exe units are always rebuilt).
fn up_to_date(compiler: &Compiler, unit: &Unit, stamp: &str) -> bool {
    if compiler.family == Family::Msvc || fs::read_to_string(&unit.stamp).ok().as_deref() != Some(stamp) {
        return false;
    }
    let Some(built) = modified(&unit.object) else { return false };
    let Ok(depfile) = fs::read_to_string(&unit.depfile) else { return false };
    let Some(deps) = depfile_inputs(&depfile) else { return false };
    !deps.is_empty() && deps.iter().all(|dep| modified(Path::new(dep)).is_some_and(|t| t <= built))
}

fn modified(path: &Path) -> Option<std::time::SystemTime> {
    fs::metadata(path).and_then(|m| m.modified()).ok()
}

/// The inputs of a Make-style depfile with one rule, as GCC and Clang write it
/// (`obj: a b \` continuation lines, `\ ` for a space in a name).
fn depfile_inputs(text: &str) -> Option<Vec<String>> {
    let text = text.replace("\\\r\n", " ").replace("\\\n", " ");
    let rule = text.lines().next()?;
    let colon = rule.find(": ")?;
    let mut inputs = Vec::new();
    let mut current = String::new();
    let mut chars = rule[colon + 2..].chars().peekable();
    while let Some(c) = chars.next() {
        match c {
            '\\' if chars.peek() == Some(&' ') => current.push(chars.next()?),
            '$' if chars.peek() == Some(&'$') => current.push(chars.next()?),
            ' ' | '\t' => {
                if !current.is_empty() {
                    inputs.push(std::mem::take(&mut current));
                }
            }
            _ => current.push(c),
        }
    }
    if !current.is_empty() {
        inputs.push(current);
    }
    Some(inputs)
}

/// How many compiles may run at once: min(NUM_JOBS, available parallelism).
fn parallelism() -> usize {
    let jobs = env::var("NUM_JOBS").ok().and_then(|n| n.parse().ok()).unwrap_or(1);
    let cores = thread::available_parallelism().map_or(1, |n| n.get());
    jobs.min(cores).max(1)
}

/// Runs `job(0..count)` on worker threads and returns each job's result; after the first
/// failing job no new job starts. One compile runs in the slot Cargo gave this build
/// script; each further concurrent one takes a token from Cargo's jobserver, or, without
/// a usable jobserver, up to min(NUM_JOBS, available parallelism) run at once.
fn run_parallel<F>(count: usize, job: F) -> Vec<Option<Compiled>>
where
    F: Fn(usize) -> Compiled + Sync,
{
    let results: Mutex<Vec<Option<Compiled>>> = Mutex::new((0..count).map(|_| None).collect());
    let next = AtomicUsize::new(0);
    let failed = AtomicBool::new(false);
    let jobserver = Jobserver::from_env();
    let workers = match &jobserver {
        Some(_) => count,
        None => count.min(parallelism()),
    }
    .max(1);
    let finished = || failed.load(Ordering::SeqCst) || next.load(Ordering::SeqCst) >= count;

    let worker = |needs_token: bool| loop {
        if finished() {
            return;
        }
        let _token = match (&jobserver, needs_token) {
            (Some(server), true) => match server.acquire(&finished) {
                Some(token) => Some(token),
                None => return,
            },
            _ => None,
        };
        let index = next.fetch_add(1, Ordering::SeqCst);
        if index >= count || failed.load(Ordering::SeqCst) {
            return;
        }
        let result = job(index);
        if !result.ok {
            failed.store(true, Ordering::SeqCst);
        }
        results.lock().unwrap_or_else(|e| e.into_inner())[index] = Some(result);
    };

    thread::scope(|scope| {
        for _ in 1..workers {
            scope.spawn(|| worker(true));
        }
        worker(false);
    });
    results.into_inner().unwrap_or_else(|e| e.into_inner())
}

/// A client of Cargo's (or make's) jobserver, reached through descriptors of our own so
/// that the inherited ones are never closed or switched to non-blocking mode.
struct Jobserver {
    read: File,
    write: File,
}

/// One jobserver token, given back when dropped.
struct Token<'a> {
    server: &'a Jobserver,
    byte: u8,
}

impl Drop for Token<'_> {
    fn drop(&mut self) {
        loop {
            match (&self.server.write).write(&[self.byte]) {
                Err(e) if e.kind() == io::ErrorKind::Interrupted => continue,
                _ => return,
            }
        }
    }
}

impl Jobserver {
    fn from_env() -> Option<Jobserver> {
        let flags = ["CARGO_MAKEFLAGS", "MAKEFLAGS", "MFLAGS"]
            .iter()
            .find_map(|name| env::var(name).ok())?;
        let auth = flags
            .split_whitespace()
            .filter_map(|arg| {
                arg.strip_prefix("--jobserver-auth=").or_else(|| arg.strip_prefix("--jobserver-fds="))
            })
            .next_back()?;
        Jobserver::open(auth)
    }

    #[cfg(any(
        target_os = "linux",
        target_os = "android",
        target_os = "macos",
        target_os = "freebsd",
        target_os = "netbsd",
        target_os = "openbsd",
        target_os = "dragonfly"
    ))]
    fn open(auth: &str) -> Option<Jobserver> {
        use std::os::unix::fs::{FileTypeExt, OpenOptionsExt};
        #[cfg(all(
            any(target_os = "linux", target_os = "android"),
            any(target_arch = "mips", target_arch = "mips64")
        ))]
        const O_NONBLOCK: i32 = 0o200;
        #[cfg(all(any(target_os = "linux", target_os = "android"), target_arch = "sparc64"))]
        const O_NONBLOCK: i32 = 0o40000;
        #[cfg(all(
            any(target_os = "linux", target_os = "android"),
            not(any(target_arch = "mips", target_arch = "mips64", target_arch = "sparc64"))
        ))]
        const O_NONBLOCK: i32 = 0o4000;
        #[cfg(not(any(target_os = "linux", target_os = "android")))]
        const O_NONBLOCK: i32 = 0x4;

        let (read, write) = match auth.strip_prefix("fifo:") {
            Some(path) => (PathBuf::from(path), PathBuf::from(path)),
            // Only Linux reopens an inherited pipe as a new open file description.
            None if cfg!(any(target_os = "linux", target_os = "android")) => {
                let (r, w) = auth.split_once(',')?;
                let (r, w): (u32, u32) = (r.parse().ok()?, w.parse().ok()?);
                (format!("/proc/self/fd/{r}").into(), format!("/proc/self/fd/{w}").into())
            }
            None => return None,
        };
        let read = fs::OpenOptions::new().read(true).custom_flags(O_NONBLOCK).open(read).ok()?;
        let write = fs::OpenOptions::new().write(true).open(write).ok()?;
        let fifo = |file: &File| file.metadata().is_ok_and(|m| m.file_type().is_fifo());
        (fifo(&read) && fifo(&write)).then_some(Jobserver { read, write })
    }

    #[cfg(not(any(
        target_os = "linux",
        target_os = "android",
        target_os = "macos",
        target_os = "freebsd",
        target_os = "netbsd",
        target_os = "openbsd",
        target_os = "dragonfly"
    )))]
    fn open(_auth: &str) -> Option<Jobserver> {
        None
    }

    /// Waits for a token; `None` once `give_up` holds or the jobserver is gone.
    fn acquire(&self, give_up: &dyn Fn() -> bool) -> Option<Token<'_>> {
        let mut byte = [0u8];
        loop {
            if give_up() {
                return None;
            }
            match (&self.read).read(&mut byte) {
                Ok(1) => return Some(Token { server: self, byte: byte[0] }),
                Ok(_) => return None,
                Err(e) if e.kind() == io::ErrorKind::WouldBlock => {
                    thread::sleep(Duration::from_millis(10))
                }
                Err(e) if e.kind() == io::ErrorKind::Interrupted => {}
                Err(_) => return None,
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Archiving

fn archive(build: &Build, compiler: &Compiler, units: &[Unit]) -> Result<(), String> {
    let msvc = compiler.family == Family::Msvc;
    let library = build.out_dir.join(if msvc { format!("{LIBRARY}.lib") } else { format!("lib{LIBRARY}.a") });
    let _ = fs::remove_file(&library);
    let (ar, _) = build
        .tool_var("AR")
        .filter(|(_, value)| !value.trim().is_empty())
        .map(|(key, value)| (value, key))
        .unwrap_or_else(|| (if msvc { "lib.exe" } else { "ar" }.to_string(), "default".into()));
    let mut words = ar.split_whitespace().map(str::to_string);
    let program = words.next().unwrap_or_default();
    let mut ar_args: Vec<String> = words.collect();
    ar_args.extend(build.flags_var("ARFLAGS").unwrap_or_default());

    let run = |args: &[&OsStr], zero_date: bool| -> Result<(), String> {
        let mut cmd = Command::new(&program);
        cmd.args(&ar_args).args(args).env("LC_ALL", "C").stdin(Stdio::null());
        if zero_date {
            cmd.env("ZERO_AR_DATE", "1");
        }
        let output = cmd.output().map_err(|e| format!("could not run the archiver `{program}`: {e} (set AR to choose one)"))?;
        if output.status.success() {
            return Ok(());
        }
        Err(format!(
            "the archiver failed on the torvane engine.\ncommand: {cmd:?}\n{}{}",
            String::from_utf8_lossy(&output.stdout),
            String::from_utf8_lossy(&output.stderr).trim_end()
        ))
    };
    let objects: Vec<&OsStr> = units.iter().map(|unit| unit.object.as_os_str()).collect();

    if msvc {
        let mut out = OsString::from("/OUT:");
        out.push(&library);
        let mut args: Vec<&OsStr> = vec![OsStr::new("/NOLOGO"), &out];
        args.extend(&objects);
        return run(&args, false);
    }
    // `D` zeroes timestamps and owners; archivers without it honour ZERO_AR_DATE.
    let mut args: Vec<&OsStr> = vec![OsStr::new("cqD"), library.as_os_str()];
    args.extend(&objects);
    if run(&args, false).is_err() {
        let _ = fs::remove_file(&library);
        args[0] = OsStr::new("cq");
        run(&args, true)?;
    }
    run(&[OsStr::new("s"), library.as_os_str()], true)
}

// ---------------------------------------------------------------------------------------
// Files

fn read(path: &Path) -> Result<String, String> {
    fs::read_to_string(path).map_err(|e| format!("cannot read {}: {e}", path.display()))
}

/// Leaves the file and its timestamp alone when it already has this content.
fn write_if_changed(path: &Path, text: &str) -> Result<(), String> {
    if fs::read_to_string(path).ok().as_deref() == Some(text) {
        return Ok(());
    }
    fs::write(path, text).map_err(|e| format!("cannot write {}: {e}", path.display()))
}

fn first_lines(text: &str, n: usize) -> String {
    let lines: Vec<&str> = text.lines().filter(|l| !l.trim().is_empty()).take(n).collect();
    lines.join(" | ")
}
