//! Whether `provide` exists is decided by the runtime crate alone, with the compiler and
//! flags of the user's crate: a user crate with backtraces builds warning-free on every
//! toolchain, and on nightly also when `RUSTFLAGS` forbid the feature and reach only the
//! target crates (`--target`), not the host's proc macro. The runtime's build script
//! probes the API twice, and each case shows which probe decided: none on stable, the
//! feature-gated one on nightly, neither with the feature forbidden, and the stable one
//! when `-Zcrate-attr` enables the feature in every crate, as its stabilisation will.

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
    let host =
        version.lines().find_map(|l| l.strip_prefix("host: ")).expect("host triple").to_string();
    let target = vec!["--target".to_string(), host];
    // (name, cargo arguments, RUSTFLAGS, the provide cfgs the runtime gets)
    let mut builds =
        vec![("plain", Vec::new(), "", if version.contains("-nightly") { GATED } else { NONE })];
    if version.contains("-nightly") {
        builds.push(("--target, features forbidden", target.clone(), "-Zallow-features=", NONE));
        // The attribute also reaches crates that do not use the API (the proc macro,
        // build scripts), which then warn of it.
        let as_if_stable = "-Zcrate-attr=feature(error_generic_member_access) -Aunused_features";
        builds.push(("the API as if stable", Vec::new(), as_if_stable, STABLE));
    }
    for (index, (name, args, rustflags, cfgs)) in builds.into_iter().enumerate() {
        let target_dir = root.join("target").join(index.to_string());
        let output = Command::new(env!("CARGO"))
            .current_dir(&root)
            .args(["build", "--offline", "--quiet"])
            .args(&args)
            .env("CARGO_TARGET_DIR", &target_dir)
            .env("RUSTFLAGS", rustflags)
            .env_remove("CARGO_ENCODED_RUSTFLAGS")
            .env_remove("CARGO_BUILD_TARGET")
            .output()
            .unwrap();
        let stderr = String::from_utf8_lossy(&output.stderr);
        assert!(output.status.success(), "{name}: the user crate does not build:\n{stderr}");
        assert!(!stderr.contains("warning"), "{name}: warnings:\n{stderr}");
        assert_eq!(provide_cfgs(&target_dir), cfgs, "{name}: the runtime's provide cfgs");
    }
}

const NONE: &[&str] = &[];
const GATED: &[&str] = &["torvane_provide", "torvane_provide_gated"];
const STABLE: &[&str] = &["torvane_provide"];

/// The `torvane_provide*` cfgs that the runtime's build script printed in the latest build
/// in `target_dir`.
fn provide_cfgs(target_dir: &Path) -> Vec<String> {
    let mut outputs = Vec::new();
    let mut dirs = vec![target_dir.to_path_buf()];
    while let Some(dir) = dirs.pop() {
        for entry in std::fs::read_dir(&dir).unwrap().flatten() {
            let path = entry.path();
            let name = entry.file_name().to_string_lossy().into_owned();
            if path.is_dir() && name != "deps" && name != "incremental" {
                dirs.push(path);
            } else if name == "output"
                && path.parent().and_then(|p| p.file_name()).is_some_and(|d| {
                    d.to_string_lossy()
                        .strip_prefix("torvane-")
                        .is_some_and(|hash| hash.chars().all(|c| c.is_ascii_hexdigit()))
                })
            {
                outputs.push((entry.metadata().unwrap().modified().unwrap(), path));
            }
        }
    }
    outputs.sort();
    let (_, latest) = outputs.last().expect("a run of the runtime's build script");
    std::fs::read_to_string(latest)
        .unwrap()
        .lines()
        .filter_map(|l| l.strip_prefix("cargo:rustc-cfg="))
        .filter(|cfg| cfg.starts_with("torvane_provide"))
        .map(str::to_string)
        .collect()
}

fn rustc_version() -> String {
    let rustc = std::env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let output = Command::new(rustc).arg("-vV").output().expect("rustc -vV");
    String::from_utf8_lossy(&output.stdout).into_owned()
}
