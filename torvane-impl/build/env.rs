// What Cargo tells the build script, and the user's tool variables in their four forms.

use std::env;
use std::path::PathBuf;

pub struct Build {
    pub manifest_dir: PathBuf,
    pub out_dir: PathBuf,
    pub target: String,
    pub host: String,
}

impl Build {
    pub fn from_env() -> Result<Build, String> {
        Ok(Build {
            manifest_dir: PathBuf::from(cargo_set("CARGO_MANIFEST_DIR")?),
            out_dir: PathBuf::from(cargo_set("OUT_DIR")?),
            target: cargo_set("TARGET")?,
            host: cargo_set("HOST")?,
        })
    }

    /// The toolchain follows TARGET, which for a proc macro is the host.
    pub fn msvc(&self) -> bool {
        self.target.ends_with("-msvc")
    }

    pub fn var_names(&self, name: &str) -> [String; 4] {
        var_names(name, &self.target, &self.host)
    }

    /// The first form of the variable that is set and not blank.
    pub fn tool(&self, name: &str) -> Option<String> {
        match self.value(name) {
            Some(value) if !value.trim().is_empty() => Some(value),
            _ => None,
        }
    }

    /// The first form of the variable that is set, even to nothing.
    pub fn value(&self, name: &str) -> Option<String> {
        first_set(&self.var_names(name), get)
    }

    /// The words of every form that is set, least specific first so that the specific
    /// ones come last and win; `None` when no form is set.
    pub fn flags(&self, name: &str) -> Option<Vec<String>> {
        all_words(&self.var_names(name), get)
    }

    /// Each form of the variable that is set, as `NAME="value"`, least specific first
    /// (the order in which `flags` takes their words).
    pub fn settings(&self, name: &str) -> Vec<String> {
        let mut set = Vec::new();
        for key in self.var_names(name).iter().rev() {
            if let Some(value) = get(key) {
                set.push(format!("{key}={value:?}"));
            }
        }
        set
    }

    pub fn print_rerun_lines(&self) {
        // The engine's sources and headers; core/ also holds tests, benchmarks, fuzz
        // corpora and local build trees, none of which the library depends on. A change
        // of the build script itself rebuilds and so reruns it.
        println!("cargo:rerun-if-changed=core/src");
        println!("cargo:rerun-if-changed=core/include");
        for name in &["CXX", "CXXFLAGS", "AR", "ARFLAGS", "CXXSTDLIB"] {
            for key in &self.var_names(name) {
                println!("cargo:rerun-if-env-changed={key}");
            }
        }
        for key in &["CRATE_CC_NO_DEFAULTS", "RUSTC_WRAPPER", "MACOSX_DEPLOYMENT_TARGET"] {
            println!("cargo:rerun-if-env-changed={key}");
        }
        if self.msvc() {
            println!("cargo:rerun-if-env-changed=VCINSTALLDIR");
        }
    }
}

/// The names under which a tool variable is looked up, most specific first, as the
/// usual C/C++ build helpers do.
pub fn var_names(name: &str, target: &str, host: &str) -> [String; 4] {
    let kind = if target == host { "HOST" } else { "TARGET" };
    let mut underscored = String::new();
    for c in target.chars() {
        underscored.push(if c == '-' { '_' } else { c });
    }
    [
        format!("{name}_{target}"),
        format!("{name}_{underscored}"),
        format!("{kind}_{name}"),
        name.to_string(),
    ]
}

pub fn first_set(names: &[String], get: impl Fn(&str) -> Option<String>) -> Option<String> {
    for key in names {
        let value = get(key);
        if value.is_some() {
            return value;
        }
    }
    None
}

pub fn all_words(names: &[String], get: impl Fn(&str) -> Option<String>) -> Option<Vec<String>> {
    let mut words = None;
    for key in names.iter().rev() {
        if let Some(value) = get(key) {
            push_words(words.get_or_insert(Vec::new()), &value);
        }
    }
    words
}

/// Appends the whitespace-separated words of `text`.
pub fn push_words(words: &mut Vec<String>, text: &str) {
    for word in text.split_whitespace() {
        words.push(word.to_string());
    }
}

/// A variable of this process, `None` when unset or not Unicode.
pub fn get(name: &str) -> Option<String> {
    env::var(name).ok()
}

/// Whether a variable of this process is set, to anything.
pub fn is_set(name: &str) -> bool {
    env::var_os(name).is_some()
}

/// A Cargo-provided variable, empty when unset.
pub fn cargo_var(name: &str) -> String {
    get(name).unwrap_or_default()
}

fn cargo_set(name: &str) -> Result<String, String> {
    get(name).ok_or_else(|| format!("Cargo did not set {name}"))
}
