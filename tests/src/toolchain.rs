//! Which rustc the tests run, and which of the libraries in a target directory it built.

use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};

/// `RUSTC`, else the rustc of the toolchain whose cargo runs this test, else `rustc`.
pub fn rustc() -> OsString {
    if let Some(rustc) = std::env::var_os("RUSTC") {
        return rustc;
    }
    if let Some(cargo) = std::env::var_os("CARGO") {
        let beside =
            Path::new(&cargo).with_file_name(format!("rustc{}", std::env::consts::EXE_SUFFIX));
        if beside.is_file() {
            return beside.into_os_string();
        }
    }
    "rustc".into()
}

/// The newest `<prefix>*<suffix>` in `dir` that was built by this rustc: its metadata
/// holds the compiler's version string, so libraries of another toolchain sharing the
/// target directory are skipped.
pub fn newest_library(dir: &Path, prefix: &str, suffix: &str, version: &str) -> Option<PathBuf> {
    let mut found: Vec<(std::time::SystemTime, PathBuf)> = fs::read_dir(dir)
        .ok()?
        .filter_map(Result::ok)
        .filter(|entry| {
            let name = entry.file_name();
            let name = name.to_string_lossy();
            name.starts_with(prefix) && name.ends_with(suffix)
        })
        .filter_map(|entry| Some((entry.metadata().ok()?.modified().ok()?, entry.path())))
        .collect();
    found.sort();
    found.into_iter().rev().map(|(_, path)| path).find(|path| {
        fs::read(path)
            .map_or(false, |bytes| bytes.windows(version.len()).any(|w| w == version.as_bytes()))
    })
}
