// The MSVC toolchain for `*-msvc` targets, found the way Visual Studio's own tools find
// it: a Developer Prompt's environment when the build runs in one (VCINSTALLDIR is set),
// else the newest installation with the C++ tools that vswhere.exe reports, whose
// `VC\Auxiliary\Build\vcvarsall.bat <arch>` sets up the environment that is then
// captured with `set` and given to cl.exe and lib.exe.
//
// A proc macro is built for the host, so an MSVC target means a Windows host: the
// discovery is compiled only there, which keeps it out of every other host's build. A
// run for an MSVC target elsewhere (by hand, as the tests do) says so, and builds only
// with a CXX the user sets, clang-cl say.
//
// Tested on every host (the tests compile the pure parts): parsing vswhere's and `set`'s
// output, the architecture mapping, the vcvarsall script, the PATH search and the filter
// of cl.exe's echo of the file name. Not tested, since nothing here runs on Windows:
// running vswhere.exe, vcvarsall.bat, cl.exe and lib.exe themselves.

use std::path::Path;
#[cfg(windows)]
use std::{
    env,
    path::PathBuf,
    process::{Command, Stdio},
};

/// What to install or run, for the end of a failure message.
pub const INSTALL_HINT: &str =
    "  install the \"Desktop development with C++\" workload of Visual Studio or of its Build\n\
     \x20 Tools (https://visualstudio.microsoft.com/downloads/), or run cargo from a Developer\n\
     \x20 Command Prompt, or set CXX to cl.exe or clang-cl; for MinGW's g++, build for the\n\
     \x20 `*-pc-windows-gnu` target instead.";

/// The environment cl.exe and lib.exe need: empty when this process already has it,
/// else the one vcvarsall.bat sets up; or the message saying what to install or run.
#[cfg(windows)]
pub fn environment(target: &str, out_dir: &Path) -> Result<Vec<(String, String)>, String> {
    if env::var_os("VCINSTALLDIR").is_some() {
        return Ok(Vec::new());
    }
    let arch = match vcvars_arch(target) {
        Some(arch) => arch,
        None => {
            return Err(missing(target, "this architecture has no known Visual Studio toolset"))
        }
    };
    let install = match find_installation(arch.component) {
        Some(install) => install,
        None => return Err(missing(target, "no Visual Studio C++ toolset was found")),
    };
    let script = out_dir.join("torvane_vcvars.bat");
    super::write_if_changed(&script, &vcvars_script(&install, arch.name))?;
    match Command::new(&script).stdin(Stdio::null()).stderr(Stdio::null()).output() {
        Ok(output) if output.status.success() => {
            Ok(parse_set(&String::from_utf8_lossy(&output.stdout)))
        }
        _ => Err(missing(
            target,
            &format!("setting up Visual Studio in {} failed ({})", install, script.display()),
        )),
    }
}

/// Off Windows there is no Visual Studio to set up.
#[cfg(not(windows))]
pub fn environment(target: &str, _out_dir: &Path) -> Result<Vec<(String, String)>, String> {
    Err(missing(
        target,
        "Visual Studio is looked for only on a Windows host; set CXX to an MSVC-style compiler",
    ))
}

fn missing(target: &str, what: &str) -> String {
    format!("torvane-impl needs a C++20 compiler to build its engine for {target}: {what}.\n{INSTALL_HINT}")
}

#[cfg(any(windows, test))]
pub struct Arch {
    /// vcvarsall.bat's argument.
    pub name: &'static str,
    /// The Visual Studio component holding that architecture's compiler.
    pub component: &'static str,
}

/// The architecture of a target triple, as vcvarsall.bat names it. A proc macro's
/// target is the host, so no cross-compiling argument (`x64_arm64`) is needed.
#[cfg(any(windows, test))]
pub fn vcvars_arch(target: &str) -> Option<Arch> {
    let x86 = "Microsoft.VisualStudio.Component.VC.Tools.x86.x64";
    let arm64 = "Microsoft.VisualStudio.Component.VC.Tools.ARM64";
    match target.split('-').next()? {
        "x86_64" => Some(Arch { name: "x64", component: x86 }),
        "i686" | "i586" => Some(Arch { name: "x86", component: x86 }),
        "aarch64" | "arm64ec" => Some(Arch { name: "arm64", component: arm64 }),
        _ => None,
    }
}

#[cfg(windows)]
fn find_installation(component: &str) -> Option<String> {
    let root = match env::var_os("ProgramFiles(x86)") {
        Some(root) => root,
        None => env::var_os("ProgramFiles")?,
    };
    let vswhere =
        PathBuf::from(root).join("Microsoft Visual Studio").join("Installer").join("vswhere.exe");
    let mut cmd = Command::new(vswhere);
    for arg in &[
        "-latest",
        "-products",
        "*",
        "-requires",
        component,
        "-property",
        "installationPath",
        "-utf8",
        "-nologo",
    ] {
        cmd.arg(arg);
    }
    let output = cmd.stdin(Stdio::null()).stderr(Stdio::null()).output().ok()?;
    if !output.status.success() {
        return None;
    }
    parse_vswhere(&String::from_utf8_lossy(&output.stdout))
}

/// The installation path vswhere printed: its first non-empty line.
#[cfg(any(windows, test))]
pub fn parse_vswhere(stdout: &str) -> Option<String> {
    Some(super::first_nonblank_line(stdout)?.trim().to_string())
}

/// A batch file that sets up the environment quietly and prints it.
#[cfg(any(windows, test))]
pub fn vcvars_script(install: &str, arch: &str) -> String {
    let install = install.trim_end_matches('\\');
    format!(
        "@call \"{install}\\VC\\Auxiliary\\Build\\vcvarsall.bat\" {arch} >nul 2>&1\r\n\
         @if errorlevel 1 exit /b 1\r\n\
         @set\r\n"
    )
}

/// The variables `set` printed, one `NAME=VALUE` a line.
#[cfg(any(windows, test))]
pub fn parse_set(stdout: &str) -> Vec<(String, String)> {
    let mut vars = Vec::new();
    for line in stdout.lines() {
        match line.trim_end_matches('\r').split_once('=') {
            Some((name, value)) if !name.is_empty() => {
                vars.push((name.to_string(), value.to_string()))
            }
            _ => {}
        }
    }
    vars
}

/// `name` in the PATH of `vars` (Windows variable names ignore case), or of this process
/// when `vars` has none, as a full path.
#[cfg(any(windows, test))]
pub fn find_tool(vars: &[(String, String)], name: &str) -> Option<String> {
    for (key, value) in vars {
        if same_ignoring_case(key, "PATH") {
            return search_path(value, name, is_file);
        }
    }
    search_path(&std::env::var("PATH").ok()?, name, is_file)
}

/// Off Windows there is no Visual Studio tool to find.
#[cfg(not(any(windows, test)))]
pub fn find_tool(_vars: &[(String, String)], _name: &str) -> Option<String> {
    None
}

#[cfg(any(windows, test))]
fn is_file(path: &Path) -> bool {
    path.is_file()
}

#[cfg(any(windows, test))]
pub fn search_path(path: &str, name: &str, exists: impl Fn(&Path) -> bool) -> Option<String> {
    for dir in path.split(';') {
        let dir = dir.trim().trim_matches('"').trim_end_matches('\\');
        let candidate = format!("{dir}\\{name}");
        if !dir.is_empty() && exists(Path::new(&candidate)) {
            return Some(candidate);
        }
    }
    None
}

/// Whether a line of cl.exe's output is its echo of the source file's name.
pub fn is_echo(line: &str, source_name: &str) -> bool {
    !source_name.is_empty() && same_ignoring_case(line.trim(), source_name)
}

/// ASCII case-insensitive equality, by hand: the standard one is generic machinery this
/// crate would compile.
fn same_ignoring_case(a: &str, b: &str) -> bool {
    let (a, b) = (a.as_bytes(), b.as_bytes());
    if a.len() != b.len() {
        return false;
    }
    for i in 0..a.len() {
        if a[i].to_ascii_lowercase() != b[i].to_ascii_lowercase() {
            return false;
        }
    }
    true
}
