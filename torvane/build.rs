// Enables the `torvane_provide` cfg when the compiler accepts
// `error_generic_member_access`, which `provide` support needs (nightly only).
//
// This probe alone decides: the derive always asks for a `provide` method through this
// crate's `provide_method!`, which writes nothing without the cfg. The test crate's build
// script includes this file, so its nightly-only tests switch on exactly with it.

use std::env;
use std::path::PathBuf;
use std::process::{Command, Stdio};

// A tiny crate that uses exactly what the generated `provide` methods and the runtime's
// forwarding trait use.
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

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-env-changed=RUSTC_BOOTSTRAP");
    if rustc_minor_version().map_or(false, |minor| minor >= 80) {
        println!("cargo:rustc-check-cfg=cfg(torvane_provide)");
    }
    if compiles(PROVIDE_PROBE, "torvane_probe_provide") {
        println!("cargo:rustc-cfg=torvane_provide");
    }
}

/// The `X` of `rustc 1.X.Y`; Cargo understands `rustc-check-cfg` from 1.80 on.
fn rustc_minor_version() -> Option<u32> {
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let output = Command::new(rustc).arg("--version").output().ok()?;
    let version = String::from_utf8(output.stdout).ok()?;
    version.strip_prefix("rustc 1.")?.split('.').next()?.parse().ok()
}

/// Whether `source` builds as a library with the compiler and flags Cargo uses for this
/// crate. Any failure to even run the compiler counts as "no".
fn compiles(source: &str, name: &str) -> bool {
    let out_dir = match env::var_os("OUT_DIR") {
        Some(dir) => PathBuf::from(dir),
        None => return false,
    };
    let file = out_dir.join(format!("{name}.rs"));
    if std::fs::write(&file, source).is_err() {
        return false;
    }
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let mut cmd = Command::new(rustc);
    cmd.args(["--edition=2021", "--crate-type=lib", "--emit=metadata", "--cap-lints=allow"])
        .arg(format!("--crate-name={name}"))
        .arg("--out-dir")
        .arg(&out_dir)
        .arg(&file)
        .stdin(Stdio::null())
        .stdout(Stdio::null())
        .stderr(Stdio::null());
    if let (Ok(target), Ok(host)) = (env::var("TARGET"), env::var("HOST")) {
        if target != host {
            cmd.arg("--target").arg(target);
        }
    }
    // The user's flags may restrict features (`-Zallow-features`), so the probe sees them.
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        cmd.args(flags.split('\x1f').filter(|flag| !flag.is_empty()));
    }
    matches!(cmd.status(), Ok(status) if status.success())
}
