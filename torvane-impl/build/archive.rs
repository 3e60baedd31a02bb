// How the proc macro links the engine: its objects as they are where rustc can pass them
// to the linker, else the static library, made by one archiver call: `ar crsD` (create,
// insert, index, zeroed dates and owners), or `lib.exe` for MSVC.

use std::fs;
use std::path::Path;

use super::compiler::{Compiler, Family};
use super::env::{push_words, Build};
use super::flags::contains_word;
use super::unity::Unit;

/// The first rustc with the `verbatim` link modifier stable.
const VERBATIM_RUSTC_MINOR: u32 = 67;

/// Whether the objects go to the linker as they are, with no archive: for Linux targets,
/// whose linkers take an object file as `-l:<file>` (what rustc passes for a `verbatim`
/// library), with a rustc that has the modifier, unless AR names an archiver to use. The
/// archive would cost the archiver's run after the compiles (18 ms for GNU ar, which loads
/// its LTO plugins first).
pub fn links_objects(target: &str, family: Family, ar_set: bool, rustc_minor: Option<u32>) -> bool {
    let new_rustc = match rustc_minor {
        Some(minor) => minor >= VERBATIM_RUSTC_MINOR,
        None => false,
    };
    family != Family::Msvc && contains_word(target, '-', "linux") && !ar_set && new_rustc
}

/// The directives that link the engine: each object, found in its directory, or the
/// static library `name` in `out_dir`.
pub fn link_directives(out_dir: &Path, name: &str, units: &[Unit], objects: bool) -> Vec<String> {
    let mut lines = Vec::new();
    if !objects {
        lines.push(format!("cargo:rustc-link-search=native={}", out_dir.display()));
        lines.push(format!("cargo:rustc-link-lib=static={name}"));
        return lines;
    }
    for unit in units {
        let (dir, file) = match (unit.object.parent(), unit.object.file_name()) {
            (Some(dir), Some(file)) => (dir, file.to_string_lossy()),
            _ => continue,
        };
        if lines.is_empty() {
            lines.push(format!("cargo:rustc-link-search=native={}", dir.display()));
        }
        lines.push(format!("cargo:rustc-link-lib=static:+verbatim={file}"));
    }
    lines
}

pub fn archive(
    build: &Build,
    compiler: &Compiler,
    name: &str,
    units: &[Unit],
) -> Result<(), String> {
    let msvc = compiler.family == Family::Msvc;
    let library = build.out_dir.join(library_name(name, msvc));
    // `r` into a fresh archive, so that no member of an older build survives.
    let _ = fs::remove_file(&library);
    let mut words = Vec::new();
    match build.tool("AR") {
        Some(ar) => push_words(&mut words, &ar),
        None if msvc => words.push(
            super::msvc::find_tool(&compiler.env, "lib.exe").unwrap_or_else(|| "lib.exe".into()),
        ),
        None => words.push("ar".to_string()),
    }
    if let Some(flags) = build.flags("ARFLAGS") {
        for flag in flags {
            words.push(flag);
        }
    }
    let library = library.display().to_string();
    let mut objects = Vec::new();
    for unit in units {
        objects.push(unit.object.display().to_string());
    }
    if msvc {
        return run(compiler, &words, &ar_args(None, &library, &objects), false);
    }
    // Archivers without `D` (Apple's) zero the dates under ZERO_AR_DATE instead.
    if run(compiler, &words, &ar_args(Some("crsD"), &library, &objects), false).is_ok() {
        return Ok(());
    }
    run(compiler, &words, &ar_args(Some("crs"), &library, &objects), true)
}

/// Runs the archiver (`words`: the program and ARFLAGS) on `args`.
fn run(
    compiler: &Compiler,
    words: &[String],
    args: &[String],
    zero_date: bool,
) -> Result<(), String> {
    let program = &words[0];
    let mut cmd = compiler.tool(program);
    for arg in &words[1..] {
        cmd.arg(arg);
    }
    for arg in args {
        cmd.arg(arg);
    }
    if zero_date {
        cmd.env("ZERO_AR_DATE", "1");
    }
    let output = match cmd.output() {
        Ok(output) => output,
        Err(e) => {
            return Err(format!(
                "could not run the archiver `{program}`: {e} (set AR to choose one)"
            ))
        }
    };
    if output.status.success() {
        return Ok(());
    }
    Err(format!(
        "the archiver failed on the torvane engine.\ncommand: {cmd:?}\n{}{}",
        String::from_utf8_lossy(&output.stdout),
        String::from_utf8_lossy(&output.stderr).trim_end()
    ))
}

pub fn library_name(name: &str, msvc: bool) -> String {
    if msvc {
        format!("{name}.lib")
    } else {
        format!("lib{name}.a")
    }
}

/// The archiver's arguments: `operation library objects…`, or lib.exe's form without an
/// operation.
pub fn ar_args(operation: Option<&str>, library: &str, objects: &[String]) -> Vec<String> {
    let mut args = Vec::new();
    if let Some(operation) = operation {
        args.push(operation.to_string());
        args.push(library.to_string());
    } else {
        args.push("/NOLOGO".to_string());
        args.push(format!("/OUT:{library}"));
    }
    for object in objects {
        args.push(object.clone());
    }
    args
}
