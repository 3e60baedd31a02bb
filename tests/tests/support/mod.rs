//! Running rustc on user crates written by a test, against the `torvane` library that
//! Cargo built for the test: `RUSTC`, else the rustc beside the cargo running the test.
//! Each test uses a part of it.
#![allow(dead_code)]

use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Output};
use std::thread;

use torvane_tests::toolchain::{newest_library, rustc};

pub struct Rustc {
    rustc: OsString,
    deps: PathBuf,
    torvane: PathBuf,
    /// Where the user crates and their outputs go.
    pub out: PathBuf,
}

impl Rustc {
    /// The compiler and libraries of this test binary; user crates go to `name` in the
    /// test's scratch directory.
    pub fn locate(name: &str) -> Rustc {
        let rustc = rustc();
        let version = Self::version_of(&rustc);
        let exe = std::env::current_exe().expect("path of the test binary");
        let deps = exe.parent().expect("directory of the test binary").to_path_buf();
        let torvane =
            newest_library(&deps, "libtorvane-", ".rlib", &version).unwrap_or_else(|| {
                panic!("no libtorvane-*.rlib built by {version} in {}", deps.display())
            });
        let out = Path::new(env!("CARGO_TARGET_TMPDIR")).join(name);
        fs::create_dir_all(&out).unwrap_or_else(|e| panic!("cannot create {}: {e}", out.display()));
        Rustc { rustc, deps, torvane, out }
    }

    fn version_of(rustc: &OsString) -> String {
        Command::new(rustc)
            .arg("--version")
            .output()
            .ok()
            .filter(|o| o.status.success())
            .map(|o| String::from_utf8_lossy(&o.stdout).trim().to_string())
            .unwrap_or_else(|| panic!("cannot run {rustc:?} --version; set RUSTC"))
    }

    /// The same, with the toolchain's clippy-driver (beside its rustc) as the compiler.
    pub fn clippy_driver(&self) -> Option<Rustc> {
        let driver = Path::new(&self.rustc)
            .with_file_name(format!("clippy-driver{}", std::env::consts::EXE_SUFFIX));
        driver.is_file().then(|| Rustc {
            rustc: driver.into_os_string(),
            deps: self.deps.clone(),
            torvane: self.torvane.clone(),
            out: self.out.clone(),
        })
    }

    /// Whether the compiler is a nightly (or dev) build.
    pub fn is_nightly(&self) -> bool {
        let version = Self::version_of(&self.rustc);
        version.contains("-nightly") || version.contains("-dev")
    }

    /// Writes `source` to `<out>/<name>.rs` and compiles it with `args`, the crate able
    /// to name `torvane`; its outputs go beside it.
    pub fn compile(&self, name: &str, source: &str, args: &[&str]) -> Output {
        let file = self.out.join(format!("{name}.rs"));
        fs::write(&file, source).unwrap_or_else(|e| panic!("cannot write {}: {e}", file.display()));
        let mut extern_arg = OsString::from("torvane=");
        extern_arg.push(&self.torvane);
        let mut deps_arg = OsString::from("dependency=");
        deps_arg.push(&self.deps);
        Command::new(&self.rustc)
            .args(args)
            .args(["--color=never", "--crate-name", name, "--extern"])
            .arg(extern_arg)
            .arg("-L")
            .arg(deps_arg)
            .arg("--out-dir")
            .arg(&self.out)
            .arg(&file)
            .output()
            .unwrap_or_else(|e| panic!("cannot run {:?}: {e}", self.rustc))
    }
}

/// `f` of every case, run on a few threads; the results in the cases' order.
pub fn parallel<C: Sync, R: Send>(cases: &[C], f: impl Fn(&C) -> R + Sync) -> Vec<R> {
    let threads = thread::available_parallelism().map_or(1, |n| n.get()).min(6);
    let chunk = cases.len().div_ceil(threads).max(1);
    thread::scope(|scope| {
        let handles: Vec<_> = cases
            .chunks(chunk)
            .map(|part| scope.spawn(|| part.iter().map(&f).collect::<Vec<R>>()))
            .collect();
        handles.into_iter().flat_map(|h| h.join().expect("a case panicked")).collect()
    })
}
