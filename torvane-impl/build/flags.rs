// The compile flags, in the usual order (defaults, then the engine's own, then the
// user's CXXFLAGS, so that the user's win), and the C++ runtime to link.

use std::ffi::OsString;
use std::path::PathBuf;

use super::compiler::Family;
use super::env::{cargo_var, Build};

/// What the flags depend on besides the compiler family.
pub struct Settings {
    pub opt_level: String,
    pub debug: bool,
    /// The crate is built with debug assertions.
    pub debug_assertions: bool,
    /// CRATE_CC_NO_DEFAULTS: only the flags the engine itself needs.
    pub no_defaults: bool,
    pub target_os: String,
    pub crt_static: bool,
    pub macos_min: Option<String>,
    /// (directory, what objects call it): OUT_DIR and the crate, so that objects hold
    /// no absolute path.
    pub prefix_maps: Vec<(PathBuf, &'static str)>,
    pub include_dirs: Vec<PathBuf>,
    /// CXXFLAGS in all its forms; `None` when no form is set.
    pub user: Option<Vec<String>>,
}

impl Settings {
    pub fn from_env(build: &Build) -> Settings {
        let debug = cargo_var("DEBUG");
        let core = build.manifest_dir.join("core");
        Settings {
            opt_level: Some(cargo_var("OPT_LEVEL")).filter(|o| !o.is_empty()).unwrap_or_else(|| "0".into()),
            debug: !matches!(debug.as_str(), "" | "false" | "0" | "none"),
            debug_assertions: std::env::var_os("CARGO_CFG_DEBUG_ASSERTIONS").is_some(),
            no_defaults: std::env::var_os("CRATE_CC_NO_DEFAULTS").is_some(),
            target_os: cargo_var("CARGO_CFG_TARGET_OS"),
            crt_static: cargo_var("CARGO_CFG_TARGET_FEATURE").split(',').any(|f| f == "crt-static"),
            macos_min: std::env::var("MACOSX_DEPLOYMENT_TARGET").ok(),
            prefix_maps: vec![(build.manifest_dir.clone(), "."), (build.out_dir.clone(), "out")],
            include_dirs: vec![core.join("src"), core.join("include")],
            user: build.flags("CXXFLAGS"),
        }
    }
}

pub fn compile_flags(build: &Build, family: Family) -> Vec<OsString> {
    flags_for(family, &Settings::from_env(build))
}

pub fn flags_for(family: Family, s: &Settings) -> Vec<OsString> {
    let msvc = family == Family::Msvc;
    let defaults = !s.no_defaults;
    let mut flags: Vec<OsString> = Vec::new();
    let mut push = |flag: &str| flags.push(flag.into());
    if msvc {
        push("/nologo");
        if defaults {
            push(if s.crt_static { "/MT" } else { "/MD" });
            push(match s.opt_level.as_str() {
                "0" => "/Od",
                "1" | "s" | "z" => "/O1",
                _ => "/O2",
            });
            if s.debug {
                push("/Z7");
            }
            push("/Brepro");
            push("/utf-8");
        }
        push("/std:c++20");
        push("/EHsc");
    } else {
        if defaults {
            if s.target_os != "windows" {
                push("-fPIC");
            }
            push("-ffunction-sections");
            push("-fdata-sections");
            push("-fvisibility=hidden");
            push("-fvisibility-inlines-hidden");
            push(match (s.opt_level.as_str(), family) {
                ("0", _) => "-O0",
                ("1", _) => "-O1",
                ("2", _) => "-O2",
                ("s", _) | ("z", Family::Gnu) => "-Os",
                ("z", _) => "-Oz",
                _ => "-O3",
            });
            if s.debug {
                push("-g");
            }
            if let (Some(version), "macos") = (&s.macos_min, s.target_os.as_str()) {
                flags.push(format!("-mmacosx-version-min={version}").into());
            }
        }
        flags.push("-std=c++20".into());
        if defaults {
            for (dir, to) in &s.prefix_maps {
                let mut map = OsString::from("-ffile-prefix-map=");
                map.push(dir);
                map.push("=");
                map.push(to);
                flags.push(map);
            }
        }
    }
    // The engine's internal checks name themselves and where they are only in builds with
    // debug assertions, as the crate's own assertions do.
    if !s.debug_assertions {
        flags.push(if msvc { "/DNDEBUG" } else { "-DNDEBUG" }.into());
    }
    for dir in &s.include_dirs {
        let mut flag = OsString::from(if msvc { "/I" } else { "-I" });
        flag.push(dir);
        flags.push(flag);
    }
    match &s.user {
        Some(user) => flags.extend(user.iter().map(OsString::from)),
        // Warnings only for builds without flags of their own, as other build scripts do.
        None if defaults && !msvc => flags.extend(["-Wall".into(), "-Wextra".into()]),
        None => {}
    }
    flags
}

/// The C++ runtime to link dynamically, if any: CXXSTDLIB (empty for none), else the
/// platform's own.
pub fn cxx_stdlib(var: Option<String>, target: &str) -> Option<String> {
    if let Some(value) = var {
        return Some(value).filter(|v| !v.trim().is_empty());
    }
    if target.ends_with("-msvc") {
        None
    } else if target.split('-').any(|part| matches!(part, "apple" | "freebsd" | "openbsd")) {
        Some("c++".into())
    } else {
        Some("stdc++".into())
    }
}
