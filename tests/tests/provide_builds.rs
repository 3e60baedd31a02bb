//! Whether `provide` exists is decided by the runtime crate alone, with the compiler and
//! flags of the user's crate: a user crate with backtraces builds warning-free on every
//! toolchain, and on nightly also when `RUSTFLAGS` forbid the feature and reach only the
//! target crates (`--target`), not the host's proc macro.

use std::path::Path;
use std::process::Command;

#[test]
fn user_crate_with_backtraces_builds() {
    let root = Path::new(env!("CARGO_TARGET_TMPDIR")).join("provide_builds");
    let src = root.join("src");
    std::fs::create_dir_all(&src).unwrap();
    let torvane = Path::new(env!("CARGO_MANIFEST_DIR")).join("../torvane").canonicalize().unwrap();
    let manifest = format!(
        "[package]\nname = \"provide-user\"\nversion = \"0.0.0\"\nedition = \"2021\"\n\n\
         [dependencies]\ntorvane = {{ path = {:?} }}\n\n[workspace]\n",
        torvane.display().to_string()
    );
    std::fs::write(root.join("Cargo.toml"), manifest).unwrap();
    let fixture = Path::new(env!("CARGO_MANIFEST_DIR")).join("fixtures/provide_user.rs");
    std::fs::copy(fixture, src.join("lib.rs")).unwrap();

    let version = rustc_version();
    let host = version.lines().find_map(|l| l.strip_prefix("host: ")).expect("host triple").to_string();
    let mut builds = vec![("plain", Vec::new(), "")];
    if version.contains("-nightly") {
        builds.push(("--target, features forbidden", vec!["--target".to_string(), host], "-Zallow-features="));
    }
    for (name, args, rustflags) in builds {
        let output = Command::new(env!("CARGO"))
            .current_dir(&root)
            .args(["build", "--offline", "--quiet"])
            .args(&args)
            .env("CARGO_TARGET_DIR", root.join("target"))
            .env("RUSTFLAGS", rustflags)
            .env_remove("CARGO_ENCODED_RUSTFLAGS")
            .env_remove("CARGO_BUILD_TARGET")
            .output()
            .unwrap();
        let stderr = String::from_utf8_lossy(&output.stderr);
        assert!(output.status.success(), "{name}: the user crate does not build:\n{stderr}");
        assert!(!stderr.contains("warning"), "{name}: warnings:\n{stderr}");
    }
}

fn rustc_version() -> String {
    let rustc = std::env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let output = Command::new(rustc).arg("-vV").output().expect("rustc -vV");
    String::from_utf8_lossy(&output.stdout).into_owned()
}
