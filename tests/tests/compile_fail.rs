//! Compile-fail cases: each `ui/<case>.rs` must fail to compile, and its diagnostics must
//! be exactly those in `ui/<case>.stderr`, one line per diagnostic, `LINE:COL-LINE:COL:
//! LEVEL: MESSAGE` with the whole extent of the primary span (what rustc's caret line
//! underlines), without the closing summary lines.
//!
//! After an intended change, rewrite the expectation files with
//!
//!     TORVANE_BLESS=1 cargo test -p torvane-tests --test compile_fail
//!
//! and review the diff. Each case is compiled by rustc directly (`RUSTC`, else the rustc
//! beside the cargo running the test, else `rustc`) against the `torvane` library that
//! Cargo built for this test.

use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;

use torvane_tests::json::Json;
use torvane_tests::toolchain::{newest_library, rustc};

#[test]
fn compile_fail() {
    let ui = Path::new(env!("CARGO_MANIFEST_DIR")).join("ui");
    let cases = list_cases(&ui);
    let toolchain = Toolchain::locate();
    let bless = std::env::var_os("TORVANE_BLESS").is_some_and(|v| !v.is_empty() && v != "0");

    let outcomes = run_all(&cases, |case| toolchain.compile(&ui, case));
    let mut failures = Vec::new();
    for (case, outcome) in cases.iter().zip(outcomes) {
        let expected_path = ui.join(format!("{case}.stderr"));
        let actual = match outcome {
            Outcome::Failed(actual) => actual,
            Outcome::Compiled(warnings) => {
                failures.push(format!(
                    "ui/{case}.rs compiled, but it is a compile-fail case{}",
                    indent_block("its output", &warnings)
                ));
                continue;
            }
            Outcome::NotRun(why) => {
                failures.push(format!("ui/{case}.rs: {why}"));
                continue;
            }
        };
        if bless {
            if let Err(e) = fs::write(&expected_path, &actual) {
                failures.push(format!("cannot write {}: {e}", expected_path.display()));
            }
            continue;
        }
        match fs::read_to_string(&expected_path) {
            Ok(expected) if expected == actual => {}
            Ok(expected) => failures.push(format!(
                "ui/{case}.rs: diagnostics differ from ui/{case}.stderr (- expected, + actual):\n{}",
                diff(&expected, &actual)
            )),
            Err(_) => failures.push(format!(
                "ui/{case}.rs has no ui/{case}.stderr{}",
                indent_block("its diagnostics", &actual)
            )),
        }
    }
    for orphan in orphan_expectations(&ui, &cases) {
        failures.push(format!("ui/{orphan} belongs to no case"));
    }
    if !failures.is_empty() {
        panic!(
            "{} problem(s) with the {} compile-fail cases (TORVANE_BLESS=1 rewrites the \
             .stderr files):\n\n{}\n",
            failures.len(),
            cases.len(),
            failures.join("\n\n")
        );
    }
}

enum Outcome {
    /// The normalised diagnostics of a failed compile.
    Failed(String),
    /// The case compiled; its normalised warnings, if any.
    Compiled(String),
    NotRun(String),
}

/// The compiler and the libraries that the test binary was built with.
struct Toolchain {
    rustc: OsString,
    deps: PathBuf,
    torvane: PathBuf,
    out: PathBuf,
}

impl Toolchain {
    fn locate() -> Toolchain {
        let rustc = rustc();
        let version = Command::new(&rustc)
            .arg("--version")
            .output()
            .ok()
            .filter(|o| o.status.success())
            .map(|o| String::from_utf8_lossy(&o.stdout).trim().to_string())
            .unwrap_or_else(|| panic!("cannot run {rustc:?} --version; set RUSTC"));
        let exe = std::env::current_exe().expect("path of the test binary");
        let deps = exe.parent().expect("directory of the test binary").to_path_buf();
        let torvane =
            newest_library(&deps, "libtorvane-", ".rlib", &version).unwrap_or_else(|| {
                panic!("no libtorvane-*.rlib built by {version} in {}", deps.display())
            });
        let out = Path::new(env!("CARGO_TARGET_TMPDIR")).join("compile_fail");
        Toolchain { rustc, deps, torvane, out }
    }

    fn compile(&self, ui: &Path, case: &str) -> Outcome {
        let out = self.out.join(case);
        if let Err(e) = fs::create_dir_all(&out) {
            return Outcome::NotRun(format!("cannot create {}: {e}", out.display()));
        }
        let mut extern_arg = OsString::from("torvane=");
        extern_arg.push(&self.torvane);
        let mut deps_arg = OsString::from("dependency=");
        deps_arg.push(&self.deps);
        let file = format!("{case}.rs");
        let output = Command::new(&self.rustc)
            .current_dir(ui)
            .args(["--edition=2021", "--crate-type=lib", "--emit=metadata"])
            .args(["--error-format=json", "--color=never", "-A", "dead_code"])
            .arg(format!("--crate-name={}", case.replace('-', "_")))
            .arg("--extern")
            .arg(extern_arg)
            .arg("-L")
            .arg(deps_arg)
            .arg("--out-dir")
            .arg(&out)
            .arg(&file)
            .output();
        let output = match output {
            Ok(output) => output,
            Err(e) => return Outcome::NotRun(format!("cannot run {:?}: {e}", self.rustc)),
        };
        let diagnostics = normalise(&String::from_utf8_lossy(&output.stderr), &file);
        if output.status.success() {
            Outcome::Compiled(diagnostics)
        } else {
            Outcome::Failed(diagnostics)
        }
    }
}

fn list_cases(ui: &Path) -> Vec<String> {
    let mut cases: Vec<String> = fs::read_dir(ui)
        .unwrap_or_else(|e| panic!("cannot list {}: {e}", ui.display()))
        .filter_map(Result::ok)
        .filter_map(|entry| entry.file_name().to_str()?.strip_suffix(".rs").map(str::to_string))
        .collect();
    cases.sort();
    cases
}

fn orphan_expectations(ui: &Path, cases: &[String]) -> Vec<String> {
    let mut orphans: Vec<String> = fs::read_dir(ui)
        .into_iter()
        .flatten()
        .filter_map(Result::ok)
        .filter_map(|entry| entry.file_name().to_str().map(str::to_string))
        .filter(|name| {
            name.strip_suffix(".stderr").is_some_and(|case| !cases.iter().any(|c| c == case))
        })
        .collect();
    orphans.sort();
    orphans
}

/// One line per diagnostic from rustc's JSON output: the primary span's extent, without
/// the case's file name (`LINE:COL-LINE:COL: ...`), then the level with the error code,
/// the message and the primary span's label, as rustc's short format writes them;
/// rustc's closing summary lines are left out, and lines that are not JSON kept as they
/// are.
fn normalise(stderr: &str, file: &str) -> String {
    let mut out = String::new();
    for line in stderr.lines() {
        let line = line.trim_end();
        if line.is_empty() {
            continue;
        }
        let Some(diagnostic) = Json::parse(line) else {
            out.push_str(line);
            out.push('\n');
            continue;
        };
        let message = diagnostic.get("message").and_then(Json::as_str).unwrap_or("");
        let level = diagnostic.get("level").and_then(Json::as_str).unwrap_or("");
        if is_summary(level, message) {
            continue;
        }
        let primary = diagnostic.get("spans").and_then(Json::as_array).and_then(|spans| {
            spans.iter().find(|s| matches!(s.get("is_primary"), Some(Json::Bool(true))))
        });
        let code = diagnostic.get("code").and_then(|c| c.get("code")).and_then(Json::as_str);
        if let Some(span) = primary {
            out.push_str(&span_extent(span, file));
            out.push_str(": ");
        }
        out.push_str(level);
        if let Some(code) = code {
            out.push_str(&format!("[{code}]"));
        }
        out.push_str(&format!(": {message}"));
        if let Some(label) = primary.and_then(|s| s.get("label")).and_then(Json::as_str) {
            out.push_str(&format!(": {label}"));
        }
        out.push('\n');
    }
    out
}

/// `LINE:COL-LINE:COL`, preceded by `FILE:` when the span is in another file.
fn span_extent(span: &Json, file: &str) -> String {
    let number = |key: &str| span.get(key).and_then(Json::as_u64).unwrap_or(0);
    let name = span.get("file_name").and_then(Json::as_str).unwrap_or("");
    let prefix = if name == file { String::new() } else { format!("{name}:") };
    format!(
        "{prefix}{}:{}-{}:{}",
        number("line_start"),
        number("column_start"),
        number("line_end"),
        number("column_end")
    )
}

fn is_summary(level: &str, message: &str) -> bool {
    message.starts_with("aborting due to")
        || (level == "warning" && message.ends_with(" emitted"))
        || message.starts_with("For more information about")
        || message.starts_with("Some errors have detailed explanations")
}

/// Runs `f` on every case on a few threads, keeping the cases' order.
fn run_all<F>(cases: &[String], f: F) -> Vec<Outcome>
where
    F: Fn(&str) -> Outcome + Sync,
{
    let results: Mutex<Vec<Option<Outcome>>> = Mutex::new((0..cases.len()).map(|_| None).collect());
    let next = AtomicUsize::new(0);
    let threads = thread::available_parallelism().map_or(1, |n| n.get()).min(4).min(cases.len());
    thread::scope(|scope| {
        for _ in 0..threads {
            scope.spawn(|| loop {
                let i = next.fetch_add(1, Ordering::SeqCst);
                let Some(case) = cases.get(i) else { return };
                let outcome = f(case);
                results.lock().unwrap()[i] = Some(outcome);
            });
        }
    });
    results
        .into_inner()
        .unwrap()
        .into_iter()
        .map(|o| o.unwrap_or_else(|| Outcome::NotRun("not run".into())))
        .collect()
}

fn indent_block(title: &str, text: &str) -> String {
    if text.is_empty() {
        return String::new();
    }
    let body: Vec<String> = text.lines().map(|l| format!("    {l}")).collect();
    format!("; {title}:\n{}", body.join("\n"))
}

/// A line diff from the longest common subsequence; expectation files are short.
fn diff(expected: &str, actual: &str) -> String {
    let a: Vec<&str> = expected.lines().collect();
    let b: Vec<&str> = actual.lines().collect();
    let mut lcs = vec![vec![0usize; b.len() + 1]; a.len() + 1];
    for i in (0..a.len()).rev() {
        for j in (0..b.len()).rev() {
            lcs[i][j] =
                if a[i] == b[j] { lcs[i + 1][j + 1] + 1 } else { lcs[i + 1][j].max(lcs[i][j + 1]) };
        }
    }
    let (mut i, mut j) = (0, 0);
    let mut out = Vec::new();
    while i < a.len() || j < b.len() {
        if i < a.len() && j < b.len() && a[i] == b[j] {
            out.push(format!("      {}", a[i]));
            i += 1;
            j += 1;
        } else if i < a.len() && (j == b.len() || lcs[i + 1][j] >= lcs[i][j + 1]) {
            out.push(format!("    - {}", a[i]));
            i += 1;
        } else {
            out.push(format!("    + {}", b[j]));
            j += 1;
        }
    }
    if expected.ends_with('\n') != actual.ends_with('\n') || (a.is_empty() && b.is_empty()) {
        out.push("    (the files differ in their final newline or blank lines)".into());
    }
    out.join("\n")
}
