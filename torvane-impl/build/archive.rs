// The static library, made by one archiver call: `ar crsD` (create, insert, index,
// zeroed dates and owners), or `lib.exe` for MSVC.

use std::ffi::{OsStr, OsString};
use std::fs;
use std::path::Path;

use super::compiler::{Compiler, Family};
use super::env::Build;
use super::unity::Unit;

pub fn archive(build: &Build, compiler: &Compiler, name: &str, units: &[Unit]) -> Result<(), String> {
    let msvc = compiler.family == Family::Msvc;
    let library = build.out_dir.join(library_name(name, msvc));
    // `r` into a fresh archive, so that no member of an older build survives.
    let _ = fs::remove_file(&library);
    let mut words: Vec<String> = match build.tool("AR") {
        Some(ar) => ar.split_whitespace().map(str::to_string).collect(),
        None if msvc => vec![super::msvc::find_tool(&compiler.env, "lib.exe").unwrap_or_else(|| "lib.exe".into())],
        None => vec!["ar".into()],
    };
    words.extend(build.flags("ARFLAGS").unwrap_or_default());
    let program = words.remove(0);
    let objects: Vec<&OsStr> = units.iter().map(|unit| unit.object.as_os_str()).collect();

    let run = |operation: Option<&str>, zero_date: bool| -> Result<(), String> {
        let mut cmd = compiler.tool(&program);
        cmd.args(&words).args(ar_args(operation, &library, &objects));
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
    if msvc {
        return run(None, false);
    }
    // Archivers without `D` (Apple's) zero the dates under ZERO_AR_DATE instead.
    run(Some("crsD"), false).or_else(|_| run(Some("crs"), true))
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
pub fn ar_args(operation: Option<&str>, library: &Path, objects: &[&OsStr]) -> Vec<OsString> {
    let mut args: Vec<OsString> = match operation {
        Some(operation) => vec![operation.into(), library.into()],
        None => {
            let mut out = OsString::from("/OUT:");
            out.push(library);
            vec!["/NOLOGO".into(), out]
        }
    };
    args.extend(objects.iter().map(|object| object.to_os_string()));
    args
}
