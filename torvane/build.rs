// Probes the compiler that builds this crate:
//
// - `torvane_core_error` when `core` has the error trait (Rust 1.81 on): the crate then
//   needs std only for its `std` feature;
// - `torvane_provide` when `Error::provide` can be implemented, which `provide` support
//   needs: with the stable API (`core::error::Request` without a feature gate, as it will
//   be once stabilised), or else with `error_generic_member_access` on a nightly, which
//   adds `torvane_provide_gated`: this crate then enables the feature itself.
//
// These probes alone decide: the derive always asks for a `provide` method through this
// crate's `provide_method!`, which writes nothing without the cfg. The test crate's build
// script includes this file, so its nightly-only tests switch on exactly with it.
//
// Every clean build compiles this script, so it avoids the standard library's generic
// text machinery (substring search, `split`, `parse`, iterator adapters), each of which
// would be compiled into it: plain byte loops instead.

use std::env;
use std::path::PathBuf;
use std::process::{Command, Stdio};

// A tiny crate that uses exactly what the generated `provide` methods and the runtime's
// forwarding trait use, with the API stable (no feature gate).
macro_rules! provide_probe {
    () => {
        r#"macro_rules! provide_method {
    ($self:ident, $request:ident, $body:block) => {
        fn provide<'a>(&'a $self, $request: &mut core::error::Request<'a>) $body
    };
}
#[derive(Debug)]
pub struct Probe(std::backtrace::Backtrace);
impl core::fmt::Display for Probe {
    fn fmt(&self, f: &mut core::fmt::Formatter) -> core::fmt::Result {
        f.write_str("probe")
    }
}
impl core::error::Error for Probe {
    provide_method!(self, request, {
        request.provide_ref::<std::backtrace::Backtrace>(&self.0);
    });
}
pub fn forward<'a>(error: &'a (dyn core::error::Error + 'static), request: &mut core::error::Request<'a>) {
    error.provide(request);
}
"#
    };
}

const STABLE_PROVIDE_PROBE: &str = provide_probe!();

// The same crate with the API as it stands on nightly: behind its feature gate.
const GATED_PROVIDE_PROBE: &str = concat!(
    "#![feature(error_generic_member_access, allow_internal_unstable)]\n",
    "#![allow(internal_features)]\n",
    "#[allow_internal_unstable(error_generic_member_access)]\n",
    provide_probe!()
);

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-env-changed=RUSTC_BOOTSTRAP");
    let version = rustc_version();
    let minor = minor_version(&version);
    if minor >= Some(80) {
        println!(
            "cargo:rustc-check-cfg=cfg(torvane_core_error, torvane_provide, torvane_provide_gated)"
        );
    }
    let core_error = minor >= Some(81);
    if core_error {
        println!("cargo:rustc-cfg=torvane_core_error");
    }
    if core_error && compiles(STABLE_PROVIDE_PROBE, "torvane_probe_provide") {
        println!("cargo:rustc-cfg=torvane_provide");
    } else if allows_features(&version)
        && compiles(GATED_PROVIDE_PROBE, "torvane_probe_provide_gated")
    {
        println!("cargo:rustc-cfg=torvane_provide");
        println!("cargo:rustc-cfg=torvane_provide_gated");
    }
}

/// The rustc that builds this crate.
fn rustc() -> Command {
    match env::var_os("RUSTC") {
        Some(rustc) => Command::new(rustc),
        None => Command::new("rustc"),
    }
}

/// The output of `rustc --version`; empty when it cannot be run.
fn rustc_version() -> Vec<u8> {
    match rustc().arg("--version").output() {
        Ok(output) => output.stdout,
        Err(_) => Vec::new(),
    }
}

/// The `X` of `rustc 1.X.Y`; Cargo understands `rustc-check-cfg` from 1.80 on.
fn minor_version(version: &[u8]) -> Option<u32> {
    let prefix = b"rustc 1.";
    if !version.starts_with(prefix) {
        return None;
    }
    let mut minor: Option<u32> = None;
    for &byte in &version[prefix.len()..] {
        if !byte.is_ascii_digit() {
            return if byte == b'.' { minor } else { None };
        }
        minor = Some(minor.unwrap_or(0).checked_mul(10)?.checked_add(u32::from(byte - b'0'))?);
    }
    minor
}

/// Whether the compiler may accept `#![feature]`: a nightly or dev build, or any with
/// `RUSTC_BOOTSTRAP` set. Elsewhere the gated probe would fail, so it is not run.
fn allows_features(version: &[u8]) -> bool {
    contains(version, b"-nightly")
        || contains(version, b"-dev")
        || env::var_os("RUSTC_BOOTSTRAP").is_some()
}

/// Whether `part` occurs in `text`.
fn contains(text: &[u8], part: &[u8]) -> bool {
    let mut start = 0;
    while start + part.len() <= text.len() {
        if text[start..].starts_with(part) {
            return true;
        }
        start += 1;
    }
    false
}

/// Whether `source` builds as a library with the compiler and flags Cargo uses for this
/// crate. Any failure to even run the compiler counts as "no".
fn compiles(source: &str, name: &str) -> bool {
    let out_dir = match env::var_os("OUT_DIR") {
        Some(dir) => PathBuf::from(dir),
        None => return false,
    };
    let mut file = out_dir.join(name);
    file.set_extension("rs");
    if std::fs::write(&file, source).is_err() {
        return false;
    }
    let mut cmd = rustc();
    for arg in [
        "--edition=2021",
        "--crate-type=lib",
        "--emit=metadata",
        "--cap-lints=allow",
        "--crate-name",
        name,
        "--out-dir",
    ] {
        cmd.arg(arg);
    }
    cmd.arg(&out_dir).arg(&file).stdin(Stdio::null()).stdout(Stdio::null()).stderr(Stdio::null());
    if let (Some(target), Some(host)) = (env::var_os("TARGET"), env::var_os("HOST")) {
        if target != host {
            cmd.arg("--target").arg(target);
        }
    }
    // The user's flags may restrict features (`-Zallow-features`), so the probe sees them.
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        let bytes = flags.as_bytes();
        let mut start = 0;
        for end in 0..=bytes.len() {
            if end == bytes.len() || bytes[end] == 0x1f {
                push_flag(&mut cmd, &flags[start..end]);
                start = end + 1;
            }
        }
    }
    match cmd.status() {
        Ok(status) => status.success(),
        Err(_) => false,
    }
}

/// One of the user's flags, unless empty.
fn push_flag(cmd: &mut Command, flag: &str) {
    if !flag.is_empty() {
        cmd.arg(flag);
    }
}
