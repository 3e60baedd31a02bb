// Builds what the bridge links against and includes: the C++ engine (`core/src` without
// the lexer, which only tests and tools use), in two unity files compiled in parallel,
// whose objects the bridge links as they are or as the static library `torvane_engine`,
// and the bridge's constants read from the engine's headers.
//
// It drives the system C++ compiler itself and honours the variables users of C/C++
// build scripts expect: CXX, CXXFLAGS, AR, ARFLAGS and CXXSTDLIB (each also as
// `<VAR>_<target>`, `<VAR>_<target_with_underscores>` and `HOST_<VAR>`),
// CRATE_CC_NO_DEFAULTS, RUSTC_WRAPPER, OPT_LEVEL, DEBUG, NUM_JOBS and Cargo's jobserver.
//
// Every clean build compiles this script before anything else of the crate, so it is
// written to compile fast: few distinct generic types, plain loops rather than iterator
// adapters and closures, and no standard sort, join, substring search, integer parse or
// case-insensitive comparison, each of which brings its generic machinery into this
// crate (hence the lints allowed below). Written that way it compiles in about three
// quarters of the time the same script with adapter chains took.
#![allow(clippy::manual_find, clippy::manual_ignore_case_cmp)]
// The modules' `pub` items are this script's own: no caller outside it to remind of an
// unused result or to tell when an error comes.
#![allow(clippy::must_use_candidate, clippy::missing_errors_doc)]

pub mod archive;
pub mod compiler;
pub mod constants;
pub mod env;
pub mod flags;
pub mod jobs;
pub mod msvc;
pub mod unity;

use std::fmt::Write as _;
use std::fs;
use std::io;
use std::path::Path;
use std::process;

use compiler::Compiler;
use unity::Unit;

const LIBRARY: &str = "torvane_engine";

fn main() {
    if let Err(message) = run() {
        eprintln!("error: {message}");
        process::exit(1);
    }
}

fn run() -> Result<(), String> {
    // Runs while the C++ compiler is found and the sources are listed.
    let rustc_version = spawn_rustc_version();
    let build = env::Build::from_env()?;
    generate(&build, "wire_tags.def", constants::wire_tags, "wire_tags.rs")?;
    generate(&build, "torvane.h", constants::abi_flags, "abi_flags.rs")?;

    let compiler = compiler::find(&build)?;
    let units = unity::write_units(&build, compiler.family)?;
    let mut flags = flags::compile_flags(&build, compiler.family);
    let rustc_minor = rustc_minor(rustc_version);
    // A version that cannot be read counts as new.
    let error_in_core = match rustc_minor {
        Some(minor) => minor >= 81,
        None => true,
    };
    if !error_in_core {
        let define = if compiler.family == compiler::Family::Msvc { "/D" } else { "-D" };
        flags.push(format!("{define}TORVANE_ERROR_IN_CORE=0"));
    }
    let warnings = compile(&build, &compiler, &flags, &units)?;
    let objects = archive::links_objects(
        &build.target,
        compiler.family,
        build.tool("AR").is_some(),
        rustc_minor,
    );
    if !objects {
        archive::archive(&build, &compiler, LIBRARY, &units)?;
    }

    // Directives go out only on success, so that a failure shows just its message (a
    // failed build script runs again next time whatever it printed).
    build.print_rerun_lines();
    for line in archive::link_directives(&build.out_dir, LIBRARY, &units, objects) {
        println!("{line}");
    }
    if let Some(stdlib) = flags::cxx_stdlib(build.value("CXXSTDLIB"), &build.target) {
        println!("cargo:rustc-link-lib={stdlib}");
    }
    for line in warnings.lines() {
        println!("cargo:warning={line}");
    }
    Ok(())
}

/// Writes to `OUT_DIR` the Rust that `generator` makes of one of the engine's public
/// headers; its errors name the header.
fn generate(
    build: &env::Build,
    header: &str,
    generator: fn(&str) -> Result<String, String>,
    out: &str,
) -> Result<(), String> {
    let header = build.manifest_dir.join("core").join("include").join("torvane").join(header);
    match generator(&read(&header)?) {
        Ok(rust) => write_if_changed(&build.out_dir.join(out), &rust),
        Err(e) => Err(format!("{}:{e}", header.display())),
    }
}

/// `rustc --version` of the rustc that builds this crate, started.
fn spawn_rustc_version() -> Option<process::Child> {
    let rustc = std::env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let mut command = process::Command::new(rustc);
    command.arg("--version").stdin(process::Stdio::null()).stdout(process::Stdio::piped());
    command.stderr(process::Stdio::null()).spawn().ok()
}

/// The `X` of that rustc's `rustc 1.X.Y`, if it can be read. The same rustc runs the
/// derive: from 1.81 on, its `core` has the error trait, which generated code then names.
fn rustc_minor(rustc_version: Option<process::Child>) -> Option<u32> {
    let output = rustc_version?.wait_with_output().ok()?.stdout;
    let version = String::from_utf8_lossy(&output);
    constants::parse_decimal(version.strip_prefix("rustc 1.")?.split('.').next()?)
}

/// Compiles every unit and returns the compiler's warnings, a line each, or the first
/// failure with the command, its output and what to try.
fn compile(
    build: &env::Build,
    compiler: &Compiler,
    flags: &[String],
    units: &[Unit],
) -> Result<String, String> {
    let mut commands = Vec::new();
    for unit in units {
        commands.push((unit.command(compiler, flags), unit.log.clone()));
    }
    let outcomes = jobs::run_all(commands);
    let mut warnings = String::new();
    for (i, unit) in units.iter().enumerate() {
        let log = fs::read_to_string(&unit.log).unwrap_or_default();
        let lines = compiler.diagnostics(&log, &unit.source);
        match &outcomes[i] {
            Some(Ok(())) => warnings.push_str(&lines),
            Some(Err(why)) => {
                return Err(format!(
                    "the C++ compiler failed on the torvane engine ({why}) in {}, which \
                     includes {}.\ncommand: {:?}\n{lines}{}",
                    unit.source.display(),
                    join(&unit.files, ", "),
                    unit.command(compiler, flags),
                    failure_hint(build, compiler, flags),
                ))
            }
            None => {}
        }
    }
    Ok(warnings)
}

/// The flags a failed compile used, where the user's came from, and the C++20
/// requirement only when a probe shows that the compiler lacks C++20.
fn failure_hint(build: &env::Build, compiler: &Compiler, flags: &[String]) -> String {
    let mut required = String::new();
    for flag in flags::required(compiler.family) {
        required.push_str(if required.is_empty() { "" } else { " " });
        required.push_str(flag);
    }
    let cxx = join(&compiler.words, " ");
    let user = build.settings("CXXFLAGS");
    let mut hint = format!("flags: {}\n", join(flags, " "));
    if user.is_empty() {
        hint.push_str("CXXFLAGS: not set in the environment.\n");
    } else {
        let _ = writeln!(
            hint,
            "CXXFLAGS came from the environment ({}); the engine's defaults come before them, \
             `{required}` after them.",
            join(&user, ", "),
        );
    }
    if compiler.lacks_cxx20(&build.out_dir, flags::required(compiler.family)) {
        let _ = write!(
            hint,
            "`{cxx}` does not compile C++20 with `{required}` alone: torvane-impl needs a C++20 \
             compiler (g++ 10, clang++ 12, Visual Studio 2019 16.11 or newer); set CXX to \
             choose one."
        );
    } else if !user.is_empty() {
        let _ = write!(
            hint,
            "`{cxx}` compiles C++20 with `{required}` alone, so the failure likely comes from \
             CXXFLAGS."
        );
    } else {
        let _ = write!(hint, "`{cxx}` compiles C++20 with `{required}` alone.");
    }
    hint
}

fn read(path: &Path) -> Result<String, String> {
    fs::read_to_string(path).map_err(|e| cannot("read", path, &e))
}

/// Leaves the file and its timestamp alone when it already has this content.
fn write_if_changed(path: &Path, text: &str) -> Result<(), String> {
    match fs::read_to_string(path) {
        Ok(old) if old == text => Ok(()),
        _ => fs::write(path, text).map_err(|e| cannot("write", path, &e)),
    }
}

/// `cannot <what> <path>: <error>`, the message of every failed file operation.
fn cannot(what: &str, path: &Path, error: &io::Error) -> String {
    format!("cannot {what} {}: {error}", path.display())
}

/// The items with `separator` between them.
fn join(items: &[String], separator: &str) -> String {
    let mut text = String::new();
    for (i, item) in items.iter().enumerate() {
        if i > 0 {
            text.push_str(separator);
        }
        text.push_str(item);
    }
    text
}

/// The first line holding more than white space, as it is.
fn first_nonblank_line(text: &str) -> Option<&str> {
    for line in text.lines() {
        if !line.trim().is_empty() {
            return Some(line);
        }
    }
    None
}
