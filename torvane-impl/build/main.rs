// Builds what the bridge links against and includes: the C++ engine (`core/src` without
// the lexer, which only tests and tools use) as the static library `torvane_engine`, in
// two unity files compiled in parallel, and the bridge's constants read from the
// engine's headers.
//
// It drives the system C++ compiler itself and honours the variables users of C/C++
// build scripts expect: CXX, CXXFLAGS, AR, ARFLAGS and CXXSTDLIB (each also as
// `<VAR>_<target>`, `<VAR>_<target_with_underscores>` and `HOST_<VAR>`),
// CRATE_CC_NO_DEFAULTS, RUSTC_WRAPPER, OPT_LEVEL, DEBUG, NUM_JOBS and Cargo's jobserver.

pub mod archive;
pub mod compiler;
pub mod constants;
pub mod env;
pub mod flags;
pub mod jobs;
pub mod msvc;
pub mod unity;

use std::fs;
use std::path::Path;
use std::process;

const LIBRARY: &str = "torvane_engine";

fn main() {
    if let Err(message) = run() {
        eprintln!("error: {message}");
        process::exit(1);
    }
}

fn run() -> Result<(), String> {
    let build = env::Build::from_env()?;
    let include = build.manifest_dir.join("core").join("include").join("torvane");
    let generated: [(&str, fn(&str) -> Result<String, String>, &str); 2] = [
        ("wire_tags.def", constants::wire_tags, "wire_tags.rs"),
        ("torvane.h", constants::abi_flags, "abi_flags.rs"),
    ];
    for (header, generate, out) in generated {
        let header = include.join(header);
        let rust = generate(&read(&header)?).map_err(|e| format!("{}:{e}", header.display()))?;
        write_if_changed(&build.out_dir.join(out), &rust)?;
    }

    let compiler = compiler::find(&build)?;
    let units = unity::write_units(&build, compiler.family)?;
    let flags = flags::compile_flags(&build, compiler.family);
    let warnings = compile(&compiler, &flags, &units)?;
    archive::archive(&build, &compiler, LIBRARY, &units)?;

    // Directives go out only on success, so that a failure shows just its message (a
    // failed build script runs again next time whatever it printed).
    build.print_rerun_lines();
    println!("cargo:rustc-link-search=native={}", build.out_dir.display());
    println!("cargo:rustc-link-lib=static={LIBRARY}");
    if let Some(stdlib) = flags::cxx_stdlib(build.value("CXXSTDLIB"), &build.target) {
        println!("cargo:rustc-link-lib={stdlib}");
    }
    for line in warnings.lines() {
        println!("cargo:warning={line}");
    }
    Ok(())
}

/// Compiles every unit and returns the compiler's warnings, a line each, or the first
/// failure with the command and its output.
fn compile(
    compiler: &compiler::Compiler,
    flags: &[std::ffi::OsString],
    units: &[unity::Unit],
) -> Result<String, String> {
    let commands = units.iter().map(|unit| (unit.command(compiler, flags), unit.log.clone()));
    let outcomes = jobs::run_all(commands.collect());
    let mut warnings = String::new();
    for (unit, outcome) in units.iter().zip(outcomes) {
        let log = fs::read_to_string(&unit.log).unwrap_or_default();
        let lines = compiler.diagnostics(&log, &unit.source);
        match outcome {
            Some(Ok(())) => warnings.push_str(&lines),
            Some(Err(why)) => {
                return Err(format!(
                    "the C++ compiler failed on the torvane engine ({why}) in {}, which \
                     includes {}.\ncommand: {:?}\n{lines}torvane-impl needs a C++20 compiler \
                     (g++ 10, clang++ 12, Visual Studio 2019 16.11 or newer); set CXX to \
                     choose one.",
                    unit.source.display(),
                    unit.files.join(", "),
                    unit.command(compiler, flags),
                ))
            }
            None => {}
        }
    }
    Ok(warnings)
}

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
