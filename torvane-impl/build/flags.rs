// The compile flags, in the usual order (defaults, then the engine's own, then the
// user's CXXFLAGS, so that the user's win), except for what the engine cannot build
// without, which comes last; and the C++ runtime to link.

use super::compiler::Family;
use super::env::{cargo_var, get, is_set, Build};

/// What the flags depend on besides the compiler family.
// Each flag is a setting of its own that Cargo or the user gives; none implies another.
#[allow(clippy::struct_excessive_bools)]
pub struct Settings {
    pub opt_level: String,
    pub debug: bool,
    /// The crate is built with debug assertions.
    pub debug_assertions: bool,
    /// `CRATE_CC_NO_DEFAULTS`: only the flags the engine itself needs.
    pub no_defaults: bool,
    pub target_os: String,
    pub crt_static: bool,
    pub macos_min: Option<String>,
    /// The crate's directory and `OUT_DIR`, which the objects call `.` and `out`, so that
    /// they hold no absolute path.
    pub crate_dir: String,
    pub out_dir: String,
    pub include_dirs: [String; 2],
    /// CXXFLAGS in all its forms; `None` when no form is set.
    pub user: Option<Vec<String>>,
}

impl Settings {
    pub fn from_env(build: &Build) -> Settings {
        let opt_level = cargo_var("OPT_LEVEL");
        let core = build.manifest_dir.join("core");
        Settings {
            opt_level: if opt_level.is_empty() { "0".to_string() } else { opt_level },
            debug: !matches!(cargo_var("DEBUG").as_str(), "" | "false" | "0" | "none"),
            debug_assertions: is_set("CARGO_CFG_DEBUG_ASSERTIONS"),
            no_defaults: is_set("CRATE_CC_NO_DEFAULTS"),
            target_os: cargo_var("CARGO_CFG_TARGET_OS"),
            crt_static: contains_word(&cargo_var("CARGO_CFG_TARGET_FEATURE"), ',', "crt-static"),
            macos_min: get("MACOSX_DEPLOYMENT_TARGET"),
            crate_dir: build.manifest_dir.display().to_string(),
            out_dir: build.out_dir.display().to_string(),
            include_dirs: [
                core.join("src").display().to_string(),
                core.join("include").display().to_string(),
            ],
            user: build.flags("CXXFLAGS"),
        }
    }
}

pub fn compile_flags(build: &Build, family: Family) -> Vec<String> {
    flags_for(family, &Settings::from_env(build))
}

pub fn flags_for(family: Family, s: &Settings) -> Vec<String> {
    let msvc = family == Family::Msvc;
    let mut flags = Vec::new();
    if msvc {
        msvc_flags(s, &mut flags);
    } else {
        gnu_flags(family, s, &mut flags);
    }
    // The engine's internal checks name themselves and where they are only in builds with
    // debug assertions, as the crate's own assertions do.
    if !s.debug_assertions {
        add(&mut flags, if msvc { "/DNDEBUG" } else { "-DNDEBUG" });
    }
    for dir in &s.include_dirs {
        flags.push(format!("{}{dir}", if msvc { "/I" } else { "-I" }));
    }
    match &s.user {
        Some(user) => {
            for flag in user {
                flags.push(flag.clone());
            }
        }
        // Warnings only for builds without flags of their own, as other build scripts do.
        None if !s.no_defaults && !msvc => {
            add(&mut flags, "-Wall");
            add(&mut flags, "-Wextra");
        }
        None => {}
    }
    for flag in required(family) {
        add(&mut flags, flag);
    }
    flags
}

/// What the engine cannot build without, after the user's flags so that none of theirs
/// undoes it: its language standard, exceptions (its entry points catch them) and, for
/// GNU-style compilers, object code (a global `-flto` leaves only bytecode in the
/// archive, which the proc macro's link, with no LTO step, cannot use).
pub fn required(family: Family) -> &'static [&'static str] {
    match family {
        Family::Msvc => &["/std:c++20", "/EHsc"],
        Family::Gnu | Family::Clang => &["-std=c++20", "-fexceptions", "-fno-lto"],
    }
}

fn msvc_flags(s: &Settings, flags: &mut Vec<String>) {
    add(flags, "/nologo");
    if !s.no_defaults {
        add(flags, if s.crt_static { "/MT" } else { "/MD" });
        add(
            flags,
            match s.opt_level.as_str() {
                "0" => "/Od",
                "1" | "s" | "z" => "/O1",
                _ => "/O2",
            },
        );
        if s.debug {
            add(flags, "/Z7");
        }
        add(flags, "/Brepro");
        add(flags, "/utf-8");
    }
}

fn gnu_flags(family: Family, s: &Settings, flags: &mut Vec<String>) {
    if !s.no_defaults {
        if s.target_os != "windows" {
            add(flags, "-fPIC");
        }
        add(flags, "-ffunction-sections");
        add(flags, "-fdata-sections");
        add(flags, "-fvisibility=hidden");
        add(flags, "-fvisibility-inlines-hidden");
        add(
            flags,
            match (s.opt_level.as_str(), family) {
                ("0", _) => "-O0",
                ("1", _) => "-O1",
                ("2", _) => "-O2",
                ("s", _) | ("z", Family::Gnu) => "-Os",
                ("z", _) => "-Oz",
                _ => "-O3",
            },
        );
        if s.debug {
            add(flags, "-g");
        }
        if let (Some(version), "macos") = (&s.macos_min, s.target_os.as_str()) {
            flags.push(format!("-mmacosx-version-min={version}"));
        }
        flags.push(format!("-ffile-prefix-map={}=.", s.crate_dir));
        flags.push(format!("-ffile-prefix-map={}=out", s.out_dir));
    }
}

fn add(flags: &mut Vec<String>, flag: &str) {
    flags.push(flag.to_string());
}

/// The C++ runtime to link, if any: CXXSTDLIB (empty for none), else the platform's own.
/// On windows-gnu that is a static libstdc++: a proc macro linked to `libstdc++-6.dll`
/// fails to load wherever MinGW's `bin` is not on the DLL search path.
pub fn cxx_stdlib(var: Option<String>, target: &str) -> Option<String> {
    if let Some(value) = var {
        return if value.trim().is_empty() { None } else { Some(value) };
    }
    if target.ends_with("-msvc") {
        None
    } else if target.ends_with("-windows-gnu") {
        Some("static=stdc++".to_string())
    } else if contains_word(target, '-', "apple")
        || contains_word(target, '-', "freebsd")
        || contains_word(target, '-', "openbsd")
    {
        Some("c++".to_string())
    } else {
        Some("stdc++".to_string())
    }
}

/// Whether `word` is one of the `separator`-separated parts of `text`.
pub fn contains_word(text: &str, separator: char, word: &str) -> bool {
    for part in text.split(separator) {
        if part == word {
            return true;
        }
    }
    false
}
