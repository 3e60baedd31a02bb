// The static library, made by one archiver call: `ar crsD` (create, insert, index,
// zeroed dates and owners), or `lib.exe` for MSVC.

use std::fs;

use super::compiler::{Compiler, Family};
use super::env::{push_words, Build};
use super::unity::Unit;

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
