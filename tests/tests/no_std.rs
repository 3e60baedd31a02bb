//! `#![no_std]` crates derive errors (Rust 1.81 on, where `core` has the error trait):
//! a library with `alloc` and one without build in a build where nothing turns torvane's
//! `std` feature on, and again beside a std program that does, which checks their
//! errors' behaviour; a backtrace field, which needs std, is one error at the field. Each
//! crate is its own package in a scratch workspace.

use std::path::{Path, PathBuf};
use std::process::{Command, Output};

/// (package, fixture, Cargo.toml dependencies)
const PACKAGES: &[(&str, &str, &str)] = &[
    ("alloc-errors", "alloc_errors.rs", "torvane = { path = \"TORVANE\", default-features = false }"),
    ("core-errors", "core_errors.rs", "torvane = { path = \"TORVANE\", default-features = false }"),
    ("backtrace-field", "backtrace_field.rs", "torvane = { path = \"TORVANE\", default-features = false }"),
    (
        "checks",
        "checks.rs",
        "torvane = { path = \"TORVANE\" }\nalloc-errors = { path = \"../alloc-errors\" }\ncore-errors = { path = \"../core-errors\" }",
    ),
];

fn write_workspace(root: &Path) {
    let torvane = Path::new(env!("CARGO_MANIFEST_DIR")).join("../torvane").canonicalize().unwrap();
    let fixtures = Path::new(env!("CARGO_MANIFEST_DIR")).join("fixtures/no_std");
    let members: Vec<String> = PACKAGES.iter().map(|(name, _, _)| format!("{name:?}")).collect();
    let workspace = format!("[workspace]\nmembers = [{}]\nresolver = \"2\"\n", members.join(", "));
    std::fs::write(root.join("Cargo.toml"), workspace).unwrap();
    for (name, fixture, dependencies) in PACKAGES {
        let dir = root.join(name).join("src");
        std::fs::create_dir_all(&dir).unwrap();
        let target = if *name == "checks" { "main.rs" } else { "lib.rs" };
        std::fs::copy(fixtures.join(fixture), dir.join(target)).unwrap();
        let manifest = format!(
            "[package]\nname = \"{name}\"\nversion = \"0.0.0\"\nedition = \"2021\"\n\n[dependencies]\n{}\n",
            dependencies.replace("TORVANE", &torvane.display().to_string())
        );
        std::fs::write(root.join(name).join("Cargo.toml"), manifest).unwrap();
    }
}

fn cargo(root: &Path, args: &[&str]) -> Output {
    Command::new(env!("CARGO"))
        .current_dir(root)
        .args(args)
        .arg("--offline")
        .env("CARGO_TARGET_DIR", root.join("target"))
        .env_remove("CARGO_ENCODED_RUSTFLAGS")
        .env_remove("RUSTFLAGS")
        .output()
        .unwrap()
}

/// The features of torvane that a build of `packages` turns on, as `cargo tree` shows them.
fn torvane_features(root: &Path, packages: &[&str]) -> String {
    let mut args = vec!["tree", "-i", "torvane", "-f", "{f}", "--prefix", "none"];
    for package in packages {
        args.extend(["-p", package]);
    }
    let output = cargo(root, &args);
    assert!(output.status.success(), "cargo tree: {}", String::from_utf8_lossy(&output.stderr));
    String::from_utf8_lossy(&output.stdout).lines().next().unwrap_or_default().to_string()
}

fn rustc_minor() -> u32 {
    let rustc = std::env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let out = Command::new(rustc).arg("--version").output().unwrap();
    let version = String::from_utf8_lossy(&out.stdout).into_owned();
    version
        .strip_prefix("rustc 1.")
        .and_then(|v| v.split('.').next())
        .and_then(|m| m.parse().ok())
        .unwrap()
}

#[test]
fn no_std_crates_derive_with_and_without_std_in_the_build() {
    if rustc_minor() < 81 {
        eprintln!("skipped: `core::error::Error` needs Rust 1.81");
        return;
    }
    let root: PathBuf = Path::new(env!("CARGO_TARGET_TMPDIR")).join("no_std");
    std::fs::create_dir_all(&root).unwrap();
    write_workspace(&root);

    let libraries = ["alloc-errors", "core-errors"];
    assert_eq!(
        torvane_features(&root, &libraries),
        "",
        "the libraries alone turn torvane's features on"
    );
    let alone = cargo(&root, &["build", "-p", libraries[0], "-p", libraries[1]]);
    let stderr = String::from_utf8_lossy(&alone.stderr);
    assert!(alone.status.success(), "the no_std libraries do not build:\n{stderr}");
    assert!(!stderr.contains("warning"), "warnings:\n{stderr}");

    let backtrace = cargo(&root, &["build", "-p", "backtrace-field"]);
    let stderr = String::from_utf8_lossy(&backtrace.stderr);
    assert!(!backtrace.status.success(), "a backtrace field builds without std:\n{stderr}");
    assert_eq!(stderr.matches("error[").count(), 1, "not one error:\n{stderr}");
    assert!(
        stderr.contains("could not find `std`") && stderr.contains("src/lib.rs:17:5"),
        "{stderr}"
    );

    assert_eq!(torvane_features(&root, &["checks"]), "default,std");
    let beside_std = cargo(&root, &["run", "-p", "checks"]);
    let stderr = String::from_utf8_lossy(&beside_std.stderr);
    assert!(
        beside_std.status.success(),
        "the std program does not build or its checks fail:\n{stderr}"
    );
    assert!(!stderr.contains("warning"), "warnings:\n{stderr}");
    assert_eq!(String::from_utf8_lossy(&beside_std.stdout), "no_std errors behave\n");
}
