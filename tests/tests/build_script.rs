//! The build script of torvane-impl: its pure functions, case by case, and whole runs of
//! the script (compiled here from its sources) against a scratch OUT_DIR. Cargo runs no
//! tests of a build script, so its modules are compiled into this test as well.

#[allow(dead_code)]
#[path = "../../torvane-impl/build/main.rs"]
mod build_script;

use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::OnceLock;

use build_script::compiler::{self, Family};
use build_script::{archive, constants, env, flags, jobs, msvc, unity};

fn strings(words: &[&str]) -> Vec<String> {
    words.iter().map(|w| w.to_string()).collect()
}

fn lookup<'a>(vars: &'a [(&'a str, &'a str)]) -> impl Fn(&str) -> Option<String> + 'a {
    move |key| vars.iter().find(|(k, _)| *k == key).map(|(_, v)| v.to_string())
}

#[test]
fn variable_forms() {
    assert_eq!(
        env::var_names("CXX", "x86_64-unknown-linux-gnu", "x86_64-unknown-linux-gnu"),
        ["CXX_x86_64-unknown-linux-gnu", "CXX_x86_64_unknown_linux_gnu", "HOST_CXX", "CXX"]
    );
    assert_eq!(
        env::var_names("AR", "aarch64-apple-darwin", "x86_64-apple-darwin"),
        ["AR_aarch64-apple-darwin", "AR_aarch64_apple_darwin", "TARGET_AR", "AR"]
    );

    let names = env::var_names("CXX", "t-a", "t-a");
    // (variables set, first set form, words of all forms)
    let cases: &[(&[(&str, &str)], Option<&str>, Option<&[&str]>)] = &[
        (&[], None, None),
        (&[("CXX", "g++")], Some("g++"), Some(&["g++"])),
        (&[("CXX", "g++"), ("HOST_CXX", "clang++")], Some("clang++"), Some(&["g++", "clang++"])),
        (
            &[("CXX", "a"), ("CXX_t_a", "b"), ("CXX_t-a", "c d")],
            Some("c d"),
            Some(&["a", "b", "c", "d"]),
        ),
        // Set to nothing is set: an empty CXXSTDLIB means "link no C++ runtime".
        (&[("CXX", "g++"), ("HOST_CXX", "")], Some(""), Some(&["g++"])),
        (&[("CXX", "  -O2\t-g ")], Some("  -O2\t-g "), Some(&["-O2", "-g"])),
    ];
    for (vars, first, words) in cases {
        assert_eq!(env::first_set(&names, lookup(vars)).as_deref(), *first, "{vars:?}");
        assert_eq!(env::all_words(&names, lookup(vars)), words.map(strings), "{vars:?}");
    }
}

#[test]
fn compiler_candidates_and_wrappers() {
    let defaults = ["clang++", "c++", "g++"];
    assert_eq!(compiler::candidates(None, &defaults), [["clang++"], ["c++"], ["g++"]]);
    assert_eq!(
        compiler::candidates(Some(" ccache  g++ -m64 "), &defaults),
        [strings(&["ccache", "g++", "-m64"])]
    );

    // (words of CXX, RUSTC_WRAPPER, commands to try in order)
    let cases: &[(&[&str], Option<&str>, &[&[&str]])] = &[
        (&["g++"], None, &[&["g++"]]),
        (&["ccache", "g++", "-m64"], None, &[&["ccache", "g++", "-m64"]]),
        (&["/usr/bin/sccache", "clang++"], Some("sccache"), &[&["/usr/bin/sccache", "clang++"]]),
        (
            &["C:\\tools\\ccache.exe", "cl.exe"],
            Some("sccache"),
            &[&["C:\\tools\\ccache.exe", "cl.exe"]],
        ),
        // A wrapper alone is the compiler.
        (&["ccache"], None, &[&["ccache"]]),
        // RUSTC_WRAPPER: only caches that also take C++, and the plain compiler after it.
        (
            &["g++", "-m32"],
            Some("/opt/sccache"),
            &[&["/opt/sccache", "g++", "-m32"], &["g++", "-m32"]],
        ),
        (
            &["g++"],
            Some("C:\\bin\\buildcache.exe"),
            &[&["C:\\bin\\buildcache.exe", "g++"], &["g++"]],
        ),
        (&["g++"], Some("ccache"), &[&["g++"]]),
        (&["g++"], Some("/usr/bin/my-rustc-wrapper"), &[&["g++"]]),
        (&[], Some("sccache"), &[]),
    ];
    for (words, rustc_wrapper, expected) in cases {
        let expected: Vec<Vec<String>> = expected.iter().map(|w| strings(w)).collect();
        assert_eq!(
            compiler::attempts(strings(words), *rustc_wrapper),
            expected,
            "{words:?} {rustc_wrapper:?}"
        );
    }
}

#[test]
fn compiler_family() {
    let cases = [
        ("# 1 \"detect.cpp\"\n\ntorvane_family gnu\n", Some(Family::Gnu)),
        ("torvane_family clang\r\n", Some(Family::Clang)),
        ("#line 1 \"detect.cpp\"\n  torvane_family msvc  \n", Some(Family::Msvc)),
        ("int x;\n", None),
        ("torvane_family other\n", None),
        ("", None),
    ];
    for (output, family) in cases {
        assert_eq!(compiler::parse_family(output), family, "{output:?}");
    }
}

#[test]
fn no_compiler_message_says_what_was_tried_and_what_to_install() {
    let vars = strings(&["CXX_t", "CXX_t", "HOST_CXX", "CXX"]);
    let tried = strings(&["`clang++`: not found", "`c++`: not found"]);
    let unix = compiler::no_compiler_message(&vars, false, &tried, false);
    for part in [
        "consulted: CXX_t, CXX_t, HOST_CXX, CXX (none set)",
        "tried `clang++`: not found",
        "apt install g++",
        "xcode-select --install",
    ] {
        assert!(unix.contains(part), "{part:?} missing from:\n{unix}");
    }
    let windows = compiler::no_compiler_message(&vars, true, &tried[..1], true);
    assert!(windows.contains("consulted: CXX_t, CXX_t, HOST_CXX, CXX\n"), "{windows}");
    assert!(
        windows.contains("Desktop development with C++") && !windows.contains("apt install"),
        "{windows}"
    );
}

fn settings() -> flags::Settings {
    flags::Settings {
        opt_level: "0".into(),
        debug: false,
        debug_assertions: true,
        no_defaults: false,
        target_os: "linux".into(),
        crt_static: false,
        macos_min: Some("11.0".into()),
        crate_dir: "/crate".into(),
        out_dir: "/out".into(),
        include_dirs: ["/crate/core/src".into(), "/crate/core/include".into()],
        user: None,
    }
}

#[test]
fn compile_flags() {
    let gnu_defaults =
        "-fPIC -ffunction-sections -fdata-sections -fvisibility=hidden -fvisibility-inlines-hidden";
    let gnu_tail = "-ffile-prefix-map=/crate=. -ffile-prefix-map=/out=out -I/crate/core/src -I/crate/core/include";
    // What the engine cannot build without comes after everything else.
    let gnu_required = "-std=c++20 -fexceptions -fno-lto";
    let msvc_includes = "/I/crate/core/src /I/crate/core/include";
    let msvc_required = "/std:c++20 /EHsc";
    let cases: Vec<(Family, fn(&mut flags::Settings), String)> = vec![
        (Family::Gnu, |_| {}, format!("{gnu_defaults} -O0 {gnu_tail} -Wall -Wextra {gnu_required}")),
        (Family::Clang, |s| {
            s.opt_level = "z".into();
            s.debug = true;
        }, format!("{gnu_defaults} -Oz -g {gnu_tail} -Wall -Wextra {gnu_required}")),
        (Family::Gnu, |s| s.opt_level = "z".into(), format!("{gnu_defaults} -Os {gnu_tail} -Wall -Wextra {gnu_required}")),
        (Family::Gnu, |s| s.opt_level = "3".into(), format!("{gnu_defaults} -O3 {gnu_tail} -Wall -Wextra {gnu_required}")),
        // The user's flags come after the defaults, so they win, and replace the warnings;
        // they cannot undo the language standard, exceptions or object code.
        (Family::Gnu, |s| s.user = Some(strings(&["-O2", "-w"])), format!("{gnu_defaults} -O0 {gnu_tail} -O2 -w {gnu_required}")),
        (Family::Gnu, |s| s.user = Some(Vec::new()), format!("{gnu_defaults} -O0 {gnu_tail} {gnu_required}")),
        (Family::Gnu, |s| s.target_os = "windows".into(), format!("{} -O0 {gnu_tail} -Wall -Wextra {gnu_required}", &gnu_defaults[6..])),
        (Family::Clang, |s| s.target_os = "macos".into(), format!("{gnu_defaults} -O0 -mmacosx-version-min=11.0 {gnu_tail} -Wall -Wextra {gnu_required}")),
        // CRATE_CC_NO_DEFAULTS keeps only what the engine needs.
        (Family::Gnu, |s| {
            s.no_defaults = true;
            s.user = Some(strings(&["-O1"]));
        }, format!("-I/crate/core/src -I/crate/core/include -O1 {gnu_required}")),
        (Family::Gnu, |s| s.no_defaults = true, format!("-I/crate/core/src -I/crate/core/include {gnu_required}")),
        (Family::Msvc, |s| s.debug = true, format!("/nologo /MD /Od /Z7 /Brepro /utf-8 {msvc_includes} {msvc_required}")),
        (Family::Msvc, |s| {
            s.crt_static = true;
            s.opt_level = "s".into();
        }, format!("/nologo /MT /O1 /Brepro /utf-8 {msvc_includes} {msvc_required}")),
        (Family::Msvc, |s| {
            s.opt_level = "2".into();
            s.user = Some(strings(&["/W4"]));
        }, format!("/nologo /MD /O2 /Brepro /utf-8 {msvc_includes} /W4 {msvc_required}")),
        (Family::Clang, |s| s.user = Some(strings(&["-std=gnu++17", "-flto=thin", "-fno-exceptions"])),
            format!("{gnu_defaults} -O0 {gnu_tail} -std=gnu++17 -flto=thin -fno-exceptions {gnu_required}")),
        (Family::Msvc, |s| s.user = Some(strings(&["/std:c++17"])),
            format!("/nologo /MD /Od /Brepro /utf-8 {msvc_includes} /std:c++17 {msvc_required}")),
        (Family::Msvc, |s| s.no_defaults = true, format!("/nologo {msvc_includes} {msvc_required}")),
        // Without debug assertions, the engine's checks do not say where they are.
        (Family::Clang, |s| s.debug_assertions = false, format!("{gnu_defaults} -O0 -ffile-prefix-map=/crate=. -ffile-prefix-map=/out=out -DNDEBUG -I/crate/core/src -I/crate/core/include -Wall -Wextra {gnu_required}")),
        (Family::Msvc, |s| {
            s.debug_assertions = false;
            s.no_defaults = true;
        }, format!("/nologo /DNDEBUG {msvc_includes} {msvc_required}")),
    ];
    for (family, change, expected) in cases {
        let mut s = settings();
        change(&mut s);
        assert_eq!(flags::flags_for(family, &s).join(" "), expected, "{family:?}");
    }
}

#[test]
fn cxx_runtime() {
    let cases = [
        (Some(""), "x86_64-unknown-linux-gnu", None),
        (Some("c++_shared"), "x86_64-unknown-linux-gnu", Some("c++_shared")),
        (None, "x86_64-unknown-linux-gnu", Some("stdc++")),
        // Static on windows-gnu, so that the proc macro loads without MinGW's DLLs.
        (None, "x86_64-pc-windows-gnu", Some("static=stdc++")),
        (None, "i686-pc-windows-gnu", Some("static=stdc++")),
        (Some("stdc++"), "x86_64-pc-windows-gnu", Some("stdc++")),
        (None, "x86_64-pc-windows-msvc", None),
        (None, "aarch64-apple-darwin", Some("c++")),
        (None, "x86_64-unknown-freebsd", Some("c++")),
        (None, "x86_64-unknown-openbsd", Some("c++")),
    ];
    for (var, target, expected) in cases {
        assert_eq!(
            flags::cxx_stdlib(var.map(str::to_string), target).as_deref(),
            expected,
            "{var:?} {target}"
        );
    }
}

#[test]
fn decimal_numbers() {
    let cases = [
        ("0", Some(0)),
        ("0081", Some(81)),
        ("4294967295", Some(u32::MAX)),
        ("4294967296", None),
        ("99999999999", None),
        ("", None),
        ("+1", None),
        ("-1", None),
        (" 1", None),
        ("1a", None),
        ("٣", None),
    ];
    for (text, expected) in cases {
        assert_eq!(constants::parse_decimal(text), expected, "{text:?}");
    }
}

#[test]
fn jobserver_auth() {
    use jobs::Auth;
    let cases = [
        ("-j --jobserver-fds=3,4 --jobserver-auth=3,4", Some(Auth::Fds(3, 4))),
        ("--jobserver-fds=5,6", Some(Auth::Fds(5, 6))),
        ("-j4 --jobserver-auth=fifo:/tmp/GMfifo123", Some(Auth::Fifo("/tmp/GMfifo123".into()))),
        // The last one counts, as make passes it on.
        ("--jobserver-auth=3,4 --jobserver-auth=fifo:/tmp/f", Some(Auth::Fifo("/tmp/f".into()))),
        ("--jobserver-auth=fifo:/tmp/f --jobserver-auth=7,8", Some(Auth::Fds(7, 8))),
        ("-j4", None),
        ("--jobserver-auth=3", None),
        ("--jobserver-auth=a,b", None),
        ("--jobserver-auth=-1,-1", None),
        ("", None),
    ];
    for (flags, expected) in cases {
        assert_eq!(jobs::parse_auth(flags), expected, "{flags:?}");
    }
}

#[test]
fn jobs_run_all_and_stop_after_a_failure() {
    // Without a jobserver and NUM_JOBS, one command runs at a time. No other test of
    // this binary reads these variables.
    for name in ["CARGO_MAKEFLAGS", "MAKEFLAGS", "MFLAGS", "NUM_JOBS"] {
        std::env::remove_var(name);
    }
    let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join("build_script_jobs");
    std::fs::create_dir_all(&dir).unwrap();
    let sh = |script: &str, log: &str| {
        let mut cmd = Command::new("sh");
        cmd.args(["-c", script]);
        (cmd, dir.join(log))
    };
    let outcomes =
        jobs::run_all(vec![sh("echo one; echo two >&2", "a.log"), sh("exit 0", "b.log")]);
    assert_eq!(outcomes, [Some(Ok(())), Some(Ok(()))]);
    assert_eq!(std::fs::read_to_string(dir.join("a.log")).unwrap(), "one\ntwo\n");

    // Nothing starts after a failure.
    let outcomes = jobs::run_all(vec![sh("exit 3", "c.log"), sh("exit 0", "d.log")]);
    assert_eq!(outcomes, [Some(Err("exit status: 3".into())), None]);
    let mut missing = Command::new(dir.join("no-such-program"));
    missing.arg("x");
    let outcomes = jobs::run_all(vec![(missing, dir.join("e.log"))]);
    assert!(
        matches!(&outcomes[0], Some(Err(why)) if why.starts_with("could not run it")),
        "{outcomes:?}"
    );
    // Exit status 127 without output is how a missing program shows under qemu-user; with
    // output it is the program's own failure.
    let outcomes = jobs::run_all(vec![sh("exit 127", "f.log")]);
    assert_eq!(
        outcomes,
        [Some(Err("could not run it: not found (exit status 127, no output)".into()))]
    );
    let outcomes = jobs::run_all(vec![sh("echo failed >&2; exit 127", "g.log")]);
    assert_eq!(outcomes, [Some(Err("exit status: 127".into()))]);
}

#[test]
fn unity_partition() {
    let files = |sizes: &[u64]| -> Vec<(String, u64)> {
        sizes.iter().enumerate().map(|(i, &size)| (format!("f{i}.cpp"), size)).collect()
    };
    let cases: &[(&[u64], usize, &[&[&str]])] = &[
        (&[10, 10, 10, 10], 2, &[&["f0.cpp", "f1.cpp"], &["f2.cpp", "f3.cpp"]]),
        (&[30, 5, 5, 5, 5], 2, &[&["f0.cpp"], &["f1.cpp", "f2.cpp", "f3.cpp", "f4.cpp"]]),
        (&[5, 5, 5, 30], 2, &[&["f0.cpp", "f1.cpp", "f2.cpp"], &["f3.cpp"]]),
        (&[100, 1], 2, &[&["f0.cpp"], &["f1.cpp"]]),
        (&[7], 2, &[&["f0.cpp"]]),
        (&[0, 0, 0], 2, &[&["f0.cpp", "f1.cpp", "f2.cpp"]]),
        (&[1, 1, 1], 1, &[&["f0.cpp", "f1.cpp", "f2.cpp"]]),
        (
            &[1, 1, 1, 1, 1, 1],
            3,
            &[&["f0.cpp", "f1.cpp"], &["f2.cpp", "f3.cpp"], &["f4.cpp", "f5.cpp"]],
        ),
        // Runs no middle byte falls in are left out.
        (&[50, 50], 3, &[&["f0.cpp"], &["f1.cpp"]]),
        (&[100, 1], 3, &[&["f0.cpp"], &["f1.cpp"]]),
        (&[], 2, &[]),
    ];
    for (sizes, count, expected) in cases {
        let expected: Vec<Vec<String>> = expected.iter().map(|run| strings(run)).collect();
        assert_eq!(unity::partition(&files(sizes), *count), expected, "{sizes:?} into {count}");
    }

    // The engine's files are sorted by path, whatever order the directory lists them in.
    let sorts: &[(&[&str], &[&str])] = &[
        (&["b.cpp", "a.cpp", "c.cpp"], &["a.cpp", "b.cpp", "c.cpp"]),
        (&["d/x.cpp", "c.cpp", "b/y.cpp", "a.cpp"], &["a.cpp", "b/y.cpp", "c.cpp", "d/x.cpp"]),
        (&["base/z.cpp", "base/a.cpp", "base.cpp"], &["base.cpp", "base/a.cpp", "base/z.cpp"]),
        (&["a.cpp"], &["a.cpp"]),
        (&[], &[]),
    ];
    for (listed, sorted) in sorts {
        let mut files: Vec<(String, u64)> =
            listed.iter().map(|name| (name.to_string(), 0)).collect();
        unity::sort_by_name(&mut files);
        assert_eq!(
            files.iter().map(|(name, _)| name.as_str()).collect::<Vec<_>>(),
            *sorted,
            "{listed:?}"
        );
    }
    assert_eq!(
        unity::unity_text(&strings(&["base/arena.cpp", "entry.cpp"])),
        "// Generated by torvane-impl's build script.\n#include \"base/arena.cpp\"\n#include \"entry.cpp\"\n"
    );
}

#[test]
fn archiver_arguments() {
    let objects = strings(&["/o/unity_0.o", "/o/unity_1.o"]);
    let args = |operation, library| archive::ar_args(operation, library, &objects);
    assert_eq!(
        args(Some("crsD"), "/o/libx.a"),
        ["crsD", "/o/libx.a", "/o/unity_0.o", "/o/unity_1.o"]
    );
    assert_eq!(
        args(None, "C:\\o\\x.lib"),
        ["/NOLOGO", "/OUT:C:\\o\\x.lib", "/o/unity_0.o", "/o/unity_1.o"]
    );
    assert_eq!(archive::library_name("torvane_engine", false), "libtorvane_engine.a");
    assert_eq!(archive::library_name("torvane_engine", true), "torvane_engine.lib");
}

#[test]
fn objects_linked_without_an_archive_only_where_rustc_and_the_linker_can() {
    let linux = "x86_64-unknown-linux-gnu";
    // (target, family, AR set, rustc minor, objects linked as they are)
    let cases = [
        (linux, Family::Clang, false, Some(95), true),
        ("aarch64-unknown-linux-musl", Family::Gnu, false, Some(67), true),
        ("aarch64-linux-android", Family::Clang, false, Some(95), true),
        ("x86_64-unknown-freebsd", Family::Clang, false, Some(95), false),
        (linux, Family::Gnu, false, Some(66), false),
        (linux, Family::Gnu, false, None, false),
        (linux, Family::Gnu, true, Some(95), false),
        ("x86_64-apple-darwin", Family::Clang, false, Some(95), false),
        ("x86_64-pc-windows-gnu", Family::Gnu, false, Some(95), false),
        ("x86_64-pc-windows-msvc", Family::Msvc, false, Some(95), false),
    ];
    for (target, family, ar_set, minor, expected) in cases {
        let case = format!("{target} {family:?} AR set: {ar_set} rustc 1.{minor:?}");
        assert_eq!(archive::links_objects(target, family, ar_set, minor), expected, "{case}");
    }
    let unit = |i: usize| unity::Unit {
        source: PathBuf::from(format!("/o/engine/unity_{i}.cpp")),
        object: PathBuf::from(format!("/o/engine/unity_{i}.o")),
        log: PathBuf::from(format!("/o/engine/unity_{i}.log")),
        files: Vec::new(),
    };
    let units = [unit(0), unit(1)];
    let directives =
        |objects| archive::link_directives(Path::new("/o"), "torvane_engine", &units, objects);
    assert_eq!(
        directives(true),
        [
            "cargo:rustc-link-search=native=/o/engine",
            "cargo:rustc-link-lib=static:+verbatim=unity_0.o",
            "cargo:rustc-link-lib=static:+verbatim=unity_1.o",
        ]
    );
    assert_eq!(
        directives(false),
        ["cargo:rustc-link-search=native=/o", "cargo:rustc-link-lib=static=torvane_engine"]
    );
}

#[test]
fn msvc_architectures() {
    let x64 = "Microsoft.VisualStudio.Component.VC.Tools.x86.x64";
    let cases = [
        ("x86_64-pc-windows-msvc", Some(("x64", x64))),
        ("i686-pc-windows-msvc", Some(("x86", x64))),
        ("i586-pc-windows-msvc", Some(("x86", x64))),
        (
            "aarch64-pc-windows-msvc",
            Some(("arm64", "Microsoft.VisualStudio.Component.VC.Tools.ARM64")),
        ),
        ("thumbv7a-pc-windows-msvc", None),
        ("", None),
    ];
    for (target, expected) in cases {
        assert_eq!(msvc::vcvars_arch(target).map(|a| (a.name, a.component)), expected, "{target}");
    }
}

#[test]
fn msvc_tool_output() {
    let vswhere = [
        (
            "C:\\Program Files\\Microsoft Visual Studio\\2022\\Community\r\n",
            Some("C:\\Program Files\\Microsoft Visual Studio\\2022\\Community"),
        ),
        ("\r\n\r\nD:\\VS\\BuildTools\r\nE:\\Other\r\n", Some("D:\\VS\\BuildTools")),
        ("", None),
        ("  \r\n", None),
    ];
    for (stdout, expected) in vswhere {
        assert_eq!(msvc::parse_vswhere(stdout).as_deref(), expected, "{stdout:?}");
    }

    let set = "ALLUSERSPROFILE=C:\\ProgramData\r\nINCLUDE=C:\\VS\\include;C:\\Kits\\ucrt\r\n\
               Path=C:\\VS\\bin\\Hostx64\\x64;C:\\Windows\r\nWEIRD=a=b\r\n\r\nno equals sign\r\n=C:=C:\\\r\n";
    let expected = [
        ("ALLUSERSPROFILE", "C:\\ProgramData"),
        ("INCLUDE", "C:\\VS\\include;C:\\Kits\\ucrt"),
        ("Path", "C:\\VS\\bin\\Hostx64\\x64;C:\\Windows"),
        ("WEIRD", "a=b"),
    ];
    let expected: Vec<(String, String)> =
        expected.iter().map(|(k, v)| (k.to_string(), v.to_string())).collect();
    assert_eq!(msvc::parse_set(set), expected);

    assert_eq!(
        msvc::vcvars_script("C:\\Program Files\\VS\\", "x64"),
        "@call \"C:\\Program Files\\VS\\VC\\Auxiliary\\Build\\vcvarsall.bat\" x64 >nul 2>&1\r\n\
         @if errorlevel 1 exit /b 1\r\n@set\r\n"
    );
}

#[test]
fn msvc_path_search_and_echo_filter() {
    let exists =
        |p: &Path| p == Path::new("C:\\VS\\bin\\cl.exe") || p == Path::new("D:\\sdk\\lib.exe");
    let cases = [
        ("C:\\Windows;C:\\VS\\bin;D:\\sdk", "cl.exe", Some("C:\\VS\\bin\\cl.exe")),
        ("C:\\Windows;\"C:\\VS\\bin\\\";D:\\sdk", "cl.exe", Some("C:\\VS\\bin\\cl.exe")),
        (";;D:\\sdk\\;", "lib.exe", Some("D:\\sdk\\lib.exe")),
        ("C:\\Windows", "cl.exe", None),
        ("", "cl.exe", None),
    ];
    for (path, name, expected) in cases {
        assert_eq!(msvc::search_path(path, name, exists).as_deref(), expected, "{path:?}");
    }
    let vars = vec![("PATH".to_string(), String::new()), ("Path".to_string(), String::new())];
    assert_eq!(msvc::find_tool(&vars, "cl.exe"), None);

    let cases = [
        ("unity_0.cpp", "unity_0.cpp", true),
        ("unity_0.cpp\r", "unity_0.cpp", true),
        ("UNITY_0.CPP", "unity_0.cpp", true),
        ("unity_0.cpp(12): warning C4100: 'x': unreferenced parameter", "unity_0.cpp", false),
        ("unity_1.cpp", "unity_0.cpp", false),
        ("", "", false),
    ];
    for (line, source, echo) in cases {
        assert_eq!(msvc::is_echo(line, source), echo, "{line:?}");
    }
}

#[test]
fn wire_tag_constants() {
    let ok = "// tags\nTORVANE_WIRE_TAG(Ident, 1)\n  TORVANE_WIRE_TAG(PunctJoint, 12)  \n#define X\nTORVANE_WIRE_TAG( Last , 255 )\n";
    assert_eq!(
        constants::wire_tags(ok).unwrap(),
        "// Generated by the build script from wire_tags.def.\npub const IDENT: u8 = 1;\npub const PUNCT_JOINT: u8 = 12;\n\
         pub const LAST: u8 = 255;\n"
    );
    let errors = [
        (
            "TORVANE_WIRE_TAG(Ident, 1)\nTORVANE_WIRE_TAG(Ident, 2)",
            "2: duplicate tag `TORVANE_WIRE_TAG(Ident, 2)`",
        ),
        (
            "TORVANE_WIRE_TAG(Ident, 1)\nTORVANE_WIRE_TAG(Other, 1)",
            "2: duplicate tag `TORVANE_WIRE_TAG(Other, 1)`",
        ),
        ("TORVANE_WIRE_TAG(Ident, 256)", "1: cannot read `TORVANE_WIRE_TAG(Ident, 256)`"),
        ("TORVANE_WIRE_TAG(Bad-Name, 1)", "1: cannot read `TORVANE_WIRE_TAG(Bad-Name, 1)`"),
        ("TORVANE_WIRE_TAG(Ident)", "1: cannot read `TORVANE_WIRE_TAG(Ident)`"),
        ("TORVANE_WIRE_TAG(, 1)", "1: cannot read `TORVANE_WIRE_TAG(, 1)`"),
        ("TORVANE_WIRE_TAG(Ident, -1)", "1: cannot read `TORVANE_WIRE_TAG(Ident, -1)`"),
        (
            "TORVANE_WIRE_TAG(Ident, 0)\n  TORVANE_WIRE_TAG(Last, 255)\nTORVANE_WIRE_TAG(Ident, x)",
            "3: cannot read `TORVANE_WIRE_TAG(Ident, x)`",
        ),
        ("// nothing", " defines no TORVANE_WIRE_TAG"),
    ];
    for (def, error) in errors {
        assert_eq!(constants::wire_tags(def).unwrap_err(), error, "{def:?}");
    }
}

#[test]
fn abi_flag_constants() {
    let header = "/* flags */\n#define TORVANE_FLAG_RESOLVED_AT_CALL_SITE 2147483648u\n\
                  #define TORVANE_TORVANE_H_\n#define TORVANE_FLAG_SMALL 4U\n  #define  TORVANE_FLAG_PLAIN\t7\n\
                  #define TORVANE_FLAG_BOTH 9uU // unsigned\n#include <stdint.h>\n#define\n";
    assert_eq!(
        constants::abi_flags(header).unwrap(),
        "// Generated by the build script from torvane.h.\npub const RESOLVED_AT_CALL_SITE: u32 = 2147483648;\n\
         pub const SMALL: u32 = 4;\npub const PLAIN: u32 = 7;\npub const BOTH: u32 = 9;\n"
    );
    let errors = [
        ("#define TORVANE_FLAG_X 1ull", "1: cannot read `#define TORVANE_FLAG_X 1ull`"),
        ("#define TORVANE_FLAG_X", "1: cannot read `#define TORVANE_FLAG_X`"),
    ];
    for (header, error) in errors {
        assert_eq!(constants::abi_flags(header).unwrap_err(), error, "{header:?}");
    }
}

// Whole runs of the script.

/// The build script, compiled once from its sources.
fn script() -> &'static Path {
    static SCRIPT: OnceLock<PathBuf> = OnceLock::new();
    SCRIPT.get_or_init(|| {
        let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join("build_script");
        std::fs::create_dir_all(&dir).unwrap();
        let exe = dir.join("torvane-impl-build-script");
        let rustc = std::env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
        let main = Path::new(env!("CARGO_MANIFEST_DIR")).join("../torvane-impl/build/main.rs");
        let status = Command::new(rustc)
            .args(["--edition=2021", "--crate-name=build_script_main", "-o"])
            .arg(&exe)
            .arg(main)
            .status()
            .unwrap();
        assert!(status.success(), "the build script does not compile");
        exe
    })
}

struct Run {
    ok: bool,
    stdout: String,
    stderr: String,
}

/// Runs the script as Cargo would for `target`, with only the given tool variables.
fn run_script(name: &str, target: &str, vars: &[(&str, &str)]) -> (Run, PathBuf) {
    let out = Path::new(env!("CARGO_TARGET_TMPDIR")).join("build_script").join(name);
    let _ = std::fs::remove_dir_all(&out);
    std::fs::create_dir_all(&out).unwrap();
    let mut cmd = Command::new(script());
    cmd.env_clear()
        .env("PATH", std::env::var_os("PATH").unwrap_or_default())
        .env("CARGO_MANIFEST_DIR", Path::new(env!("CARGO_MANIFEST_DIR")).join("../torvane-impl"))
        .env("OUT_DIR", &out)
        .env("TARGET", target)
        .env("HOST", target)
        .env("NUM_JOBS", "2")
        .env("OPT_LEVEL", "0")
        .env("DEBUG", "false")
        .envs(vars.iter().copied());
    let output = cmd.output().unwrap();
    let run = Run {
        ok: output.status.success(),
        stdout: String::from_utf8_lossy(&output.stdout).into_owned(),
        stderr: String::from_utf8_lossy(&output.stderr).into_owned(),
    };
    (run, out)
}

fn installed(program: &str) -> bool {
    Command::new(program).arg("--version").output().map_or(false, |o| o.status.success())
}

#[test]
fn script_builds_the_engine_with_the_chosen_compiler() {
    let target = "x86_64-unknown-linux-gnu";
    let Some(cxx) = ["g++", "clang++"].into_iter().find(|c| installed(c)) else {
        eprintln!("skipped: neither g++ nor clang++ is installed");
        return;
    };
    let new_rustc = fake_rustc("rustc-1.95", "rustc 1.95.0 (59807616e 2026-04-14)");
    let old_rustc = fake_rustc("rustc-1.66", "rustc 1.66.0 (d5a82bbd2 2023-02-07)");
    let (new_rustc, old_rustc) = (new_rustc.to_str().unwrap(), old_rustc.to_str().unwrap());
    // (name, further variables, whether the objects are linked without an archive)
    let cases = [
        ("builds", vec![("RUSTC", new_rustc)], true),
        ("builds_with_ar", vec![("RUSTC", new_rustc), ("AR", "ar")], false),
        ("builds_for_old_rustc", vec![("RUSTC", old_rustc)], false),
    ];
    for (name, mut vars, objects) in cases {
        // A RUSTC_WRAPPER cache that is not installed does not hide the compiler.
        vars.push(("HOST_CXX", cxx));
        vars.push(("RUSTC_WRAPPER", "/nonexistent/sccache"));
        let (run, out) = run_script(name, target, &vars);
        assert!(run.ok, "{name}: {}", run.stderr);
        assert!(out.join("wire_tags.rs").is_file(), "{name}");
        assert_eq!(out.join("libtorvane_engine.a").is_file(), !objects, "{name}");
        let mut lines = vec![
            "cargo:rustc-link-lib=stdc++".to_string(),
            "cargo:rerun-if-env-changed=CXX_x86_64_unknown_linux_gnu".to_string(),
            "cargo:rerun-if-changed=core/src".to_string(),
        ];
        if objects {
            lines.push(format!("cargo:rustc-link-search=native={}", out.join("engine").display()));
            for unit in 0..unity::UNITS {
                lines.push(format!("cargo:rustc-link-lib=static:+verbatim=unity_{unit}.o"));
            }
        } else {
            lines.push(format!("cargo:rustc-link-search=native={}", out.display()));
            lines.push("cargo:rustc-link-lib=static=torvane_engine".to_string());
        }
        for line in lines {
            assert!(
                run.stdout.lines().any(|l| l == line),
                "{name}: {line:?} missing from:\n{}",
                run.stdout
            );
        }
        assert!(!run.stdout.contains("cargo:warning"), "{name}: {}", run.stdout);
        if !objects {
            let members =
                Command::new("ar").arg("tv").arg(out.join("libtorvane_engine.a")).output().unwrap();
            let members = String::from_utf8_lossy(&members.stdout);
            assert_eq!(members.lines().count(), unity::UNITS, "{name}: {members}");
            // Deterministic: no dates, owners or absolute paths.
            assert!(
                members.lines().all(|l| l.starts_with("rw-r--r-- 0/0 ") && l.contains(" 1970 ")),
                "{name}: {members}"
            );
        }
        let object = std::fs::read(out.join("engine/unity_0.o")).unwrap();
        let needle = out.to_string_lossy();
        assert!(
            !object.windows(needle.len()).any(|w| w == needle.as_bytes()),
            "{name}: unity_0.o names OUT_DIR"
        );
    }
}

/// A rustc that only tells its version, as `rustc --version` does.
fn fake_rustc(name: &str, version: &str) -> PathBuf {
    let path = Path::new(env!("CARGO_TARGET_TMPDIR")).join("build_script").join(name);
    std::fs::create_dir_all(path.parent().unwrap()).unwrap();
    std::fs::write(&path, format!("#!/bin/sh\necho '{version}'\n")).unwrap();
    Command::new("chmod").arg("+x").arg(&path).status().unwrap();
    path
}

#[test]
fn script_prefers_clang_without_cxx() {
    if !installed("clang++") || !installed("g++") {
        eprintln!("skipped: needs both g++ and clang++");
        return;
    }
    let (run, out) = run_script("default", "x86_64-unknown-linux-gnu", &[]);
    assert!(run.ok, "{}", run.stderr);
    let object = std::fs::read(out.join("engine/unity_0.o")).unwrap();
    let clang = b"clang version";
    assert!(object.windows(clang.len()).any(|w| w == clang), "unity_0.o was not built by clang++");
}

#[test]
fn script_failures_name_the_problem() {
    let linux = "x86_64-unknown-linux-gnu";
    let msvc = "x86_64-pc-windows-msvc";
    let gnu = ["g++", "clang++"].into_iter().find(|c| installed(c));
    // A compiler that exits with status 127 and prints nothing, as a missing one does
    // under qemu-user.
    let silent_127 = Path::new(env!("CARGO_TARGET_TMPDIR")).join("build_script_exit_127.sh");
    std::fs::write(&silent_127, "exit 127\n").unwrap();
    let silent_127 = format!("sh {}", silent_127.display());
    // (name, target, variables, parts of the message, parts it must not have)
    let mut cases: Vec<(&str, &str, Vec<(&str, &str)>, Vec<String>, Vec<&str>)> = vec![
        ("missing", linux, vec![("CXX", "/nonexistent/g++")], vec![
            "consulted: CXX_x86_64-unknown-linux-gnu, CXX_x86_64_unknown_linux_gnu, HOST_CXX, CXX\n".into(),
            "tried `/nonexistent/g++`: not found".into(),
            "apt install g++".into(),
        ], vec![]),
        ("exit_127", linux, vec![("CXX", &silent_127)], vec![format!("tried `{silent_127}`: not found\n")], vec![]),
        // Visual Studio is looked for on Windows hosts alone, where MSVC targets build.
        ("no_msvc", msvc, vec![], vec![
            if cfg!(windows) {
                "for x86_64-pc-windows-msvc: no Visual Studio C++ toolset was found.\n".into()
            } else {
                "for x86_64-pc-windows-msvc: Visual Studio is looked for only on a Windows host; set CXX \
                 to an MSVC-style compiler.\n".into()
            },
            "\"Desktop development with C++\"".into(),
            "Developer\n  Command Prompt".into(),
        ], vec![]),
    ];
    let old_cxx = old_compiler();
    if let Some(gnu) = gnu {
        // A compiler with C++20 that the user's flags break: the flags and where they came
        // from, and no talk of C++20 compilers.
        cases.push(("flags", linux, vec![("CXX", gnu), ("HOST_CXXFLAGS", "-Werror"), ("CXXFLAGS", "-Wpadded -DTORVANE_NO")], vec![
            "the C++ compiler failed on the torvane engine".into(),
            "command: ".into(),
            "-I".into(),
            " -Wpadded -DTORVANE_NO -Werror -std=c++20 -fexceptions -fno-lto\n".into(),
            "CXXFLAGS came from the environment (CXXFLAGS=\"-Wpadded -DTORVANE_NO\", HOST_CXXFLAGS=\"-Werror\"); \
             the engine's defaults come before them, `-std=c++20 -fexceptions -fno-lto` after them.\n".into(),
            format!("`{gnu}` compiles C++20 with `-std=c++20 -fexceptions -fno-lto` alone, so the failure likely comes from CXXFLAGS."),
        ], vec!["needs a C++20 compiler"]));
        // A compiler without C++20 (g++ made to compile C++17 whatever it is asked for).
        cases.push(("no_cxx20", linux, vec![("CXX", old_cxx.to_str().unwrap())], vec![
            "the C++ compiler failed on the torvane engine".into(),
            "CXXFLAGS: not set in the environment.\n".into(),
            format!("`{}` does not compile C++20 with `-std=c++20 -fexceptions -fno-lto` alone: torvane-impl needs \
                     a C++20 compiler (g++ 10, clang++ 12, Visual Studio 2019 16.11 or newer); set CXX", old_cxx.display()),
        ], vec!["likely comes from CXXFLAGS"]));
        // Never a GNU compiler for an MSVC target.
        cases.push(("mixed_abi", msvc, vec![("CXX", gnu)], vec![
            format!("tried `{gnu}`: it builds for the GNU ABI, not the MSVC ABI of x86_64-pc-windows-msvc\n"),
            "Developer\n  Command Prompt".into(),
        ], vec![]));
    }
    for (name, target, vars, parts, absent) in cases {
        let (run, _) = run_script(name, target, &vars);
        assert!(!run.ok, "{name}: succeeded");
        assert!(run.stdout.is_empty(), "{name}: printed directives:\n{}", run.stdout);
        assert!(run.stderr.starts_with("error: "), "{name}:\n{}", run.stderr);
        for part in parts {
            assert!(run.stderr.contains(&part), "{name}: {part:?} missing from:\n{}", run.stderr);
        }
        for part in absent {
            assert!(!run.stderr.contains(part), "{name}: {part:?} in:\n{}", run.stderr);
        }
    }
}

/// A compiler without C++20: g++, whatever standard it is asked for, compiles C++17.
fn old_compiler() -> PathBuf {
    let path = Path::new(env!("CARGO_TARGET_TMPDIR")).join("build_script").join("g++-cxx17");
    std::fs::create_dir_all(path.parent().unwrap()).unwrap();
    let script =
        "#!/bin/sh\nfor arg; do\n  shift\n  case \"$arg\" in -std=*) arg=-std=c++17 ;; esac\n  \
                  set -- \"$@\" \"$arg\"\ndone\nexec g++ \"$@\"\n";
    std::fs::write(&path, script).unwrap();
    Command::new("chmod").arg("+x").arg(&path).status().unwrap();
    path
}

#[test]
fn script_puts_what_the_engine_needs_after_user_cxxflags() {
    // Global LTO, an older standard, strict warnings as errors: each builds machine code
    // (ELF, no GCC LTO sections) without a warning.
    let user_flags =
        ["-O2 -flto", "-std=c++17", "-std=gnu++17", "-Werror -Wall -Wextra -Wshadow -Wconversion"];
    let compilers: Vec<&str> = ["g++", "clang++"].into_iter().filter(|c| installed(c)).collect();
    if compilers.is_empty() {
        eprintln!("skipped: neither g++ nor clang++ is installed");
    }
    for cxx in compilers {
        for cxxflags in user_flags {
            let (run, out) = run_script(
                &format!("cxxflags_{cxx}"),
                "x86_64-unknown-linux-gnu",
                &[("CXX", cxx), ("CXXFLAGS", cxxflags)],
            );
            let case = format!("CXX={cxx} CXXFLAGS={cxxflags:?}");
            assert!(run.ok, "{case}:\n{}", run.stderr);
            assert!(!run.stdout.contains("cargo:warning"), "{case}:\n{}", run.stdout);
            for unit in 0..unity::UNITS {
                let object = std::fs::read(out.join(format!("engine/unity_{unit}.o"))).unwrap();
                let lto = b".gnu.lto_";
                assert!(
                    object.starts_with(b"\x7fELF"),
                    "{case}: unity_{unit}.o is not an ELF object"
                );
                assert!(
                    !object.windows(lto.len()).any(|w| w == lto),
                    "{case}: unity_{unit}.o holds LTO bytecode"
                );
            }
        }
    }
}
