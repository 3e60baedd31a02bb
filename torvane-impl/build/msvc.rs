// The MSVC toolchain for `*-msvc` targets, found the way Visual Studio's own tools find
// it: a Developer Prompt's environment when the build runs in one (VCINSTALLDIR is set),
// else the newest installation with the C++ tools that vswhere.exe reports, whose
// `VC\Auxiliary\Build\vcvarsall.bat <arch>` sets up the environment that is then
// captured with `set` and given to cl.exe and lib.exe.
//
// Tested on Linux (this path is chosen from TARGET at run time, so it compiles
// everywhere): parsing vswhere's and `set`'s output, the architecture mapping, the
// vcvarsall script, the PATH search and the filter of cl.exe's echo of the file name.
// Not tested, since nothing here runs on Windows: running vswhere.exe, vcvarsall.bat,
// cl.exe and lib.exe themselves.

use std::env;
use std::path::{Path, PathBuf};
use std::process::{Command, Stdio};

/// The environment cl.exe and lib.exe need: empty when this process already has it,
/// else the one vcvarsall.bat sets up; or the message saying what to install or run.
pub fn environment(target: &str, out_dir: &Path) -> Result<Vec<(String, String)>, String> {
    if env::var_os("VCINSTALLDIR").is_some() {
        return Ok(Vec::new());
    }
    let missing = |what: &str| {
        format!("torvane-impl needs a C++20 compiler to build its engine for {target}: {what}.\n{}", install_hint())
    };
    let arch = vcvars_arch(target).ok_or_else(|| missing("this architecture has no known Visual Studio toolset"))?;
    let install = find_installation(arch.component).ok_or_else(|| missing("no Visual Studio C++ toolset was found"))?;
    let script = out_dir.join("torvane_vcvars.bat");
    super::write_if_changed(&script, &vcvars_script(&install, arch.name))?;
    let output = Command::new(&script).stdin(Stdio::null()).stderr(Stdio::null()).output();
    match output {
        Ok(output) if output.status.success() => Ok(parse_set(&String::from_utf8_lossy(&output.stdout))),
        _ => Err(missing(&format!("setting up Visual Studio in {install} failed ({})", script.display()))),
    }
}

/// What to install or run, for the end of a failure message.
pub fn install_hint() -> String {
    "  install the \"Desktop development with C++\" workload of Visual Studio or of its Build\n\
     \x20 Tools (https://visualstudio.microsoft.com/downloads/), or run cargo from a Developer\n\
     \x20 Command Prompt, or set CXX to cl.exe or clang-cl; for MinGW's g++, build for the\n\
     \x20 `*-pc-windows-gnu` target instead."
        .to_string()
}

pub struct Arch {
    /// vcvarsall.bat's argument.
    pub name: &'static str,
    /// The Visual Studio component holding that architecture's compiler.
    pub component: &'static str,
}

/// The architecture of a target triple, as vcvarsall.bat names it. A proc macro's
/// target is the host, so no cross-compiling argument (`x64_arm64`) is needed.
pub fn vcvars_arch(target: &str) -> Option<Arch> {
    let x86 = "Microsoft.VisualStudio.Component.VC.Tools.x86.x64";
    match target.split('-').next()? {
        "x86_64" => Some(Arch { name: "x64", component: x86 }),
        "i686" | "i586" => Some(Arch { name: "x86", component: x86 }),
        "aarch64" | "arm64ec" => {
            Some(Arch { name: "arm64", component: "Microsoft.VisualStudio.Component.VC.Tools.ARM64" })
        }
        _ => None,
    }
}

fn find_installation(component: &str) -> Option<String> {
    let root = env::var_os("ProgramFiles(x86)").or_else(|| env::var_os("ProgramFiles"))?;
    let vswhere = PathBuf::from(root).join("Microsoft Visual Studio").join("Installer").join("vswhere.exe");
    let output = Command::new(vswhere)
        .args(["-latest", "-products", "*", "-requires", component, "-property", "installationPath"])
        .args(["-utf8", "-nologo"])
        .stdin(Stdio::null())
        .stderr(Stdio::null())
        .output()
        .ok()?;
    if !output.status.success() {
        return None;
    }
    parse_vswhere(&String::from_utf8_lossy(&output.stdout))
}

/// The installation path vswhere printed: its first non-empty line.
pub fn parse_vswhere(stdout: &str) -> Option<String> {
    stdout.lines().map(str::trim).find(|line| !line.is_empty()).map(str::to_string)
}

/// A batch file that sets up the environment quietly and prints it.
pub fn vcvars_script(install: &str, arch: &str) -> String {
    let install = install.trim_end_matches('\\');
    format!(
        "@call \"{install}\\VC\\Auxiliary\\Build\\vcvarsall.bat\" {arch} >nul 2>&1\r\n\
         @if errorlevel 1 exit /b 1\r\n\
         @set\r\n"
    )
}

/// The variables `set` printed, one `NAME=VALUE` a line.
pub fn parse_set(stdout: &str) -> Vec<(String, String)> {
    let mut vars = Vec::new();
    for line in stdout.lines() {
        match line.trim_end_matches('\r').split_once('=') {
            Some((name, value)) if !name.is_empty() => vars.push((name.to_string(), value.to_string())),
            _ => {}
        }
    }
    vars
}

/// `name` in the PATH of `vars` (Windows variable names ignore case), or of this process
/// when `vars` has none, as a full path.
pub fn find_tool(vars: &[(String, String)], name: &str) -> Option<String> {
    let path = vars.iter().find(|(key, _)| key.eq_ignore_ascii_case("PATH")).map(|(_, v)| v.clone());
    let path = path.or_else(|| env::var("PATH").ok())?;
    search_path(&path, name, |candidate| candidate.is_file())
}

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
    !source_name.is_empty() && line.trim().eq_ignore_ascii_case(source_name)
}
