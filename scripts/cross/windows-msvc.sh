#!/usr/bin/env bash
# Windows with the MSVC ABI, as far as clang-cl tells without Visual Studio: the product
# engine compiled by the build script with clang-cl in MSVC mode (its MSVC flags, and
# /W4 /WX) for x86_64, i686 and aarch64 Windows, archived by llvm-lib, against stand-in
# headers (stdlib/) for the absent SDK; for x86_64 also with __clang__ and
# __BYTE_ORDER__ undefined, the branches cl.exe takes; both x86_64 libraries in a DLL
# loaded under wine on the corpus, with a check of C++ exceptions. Then the build
# script's Visual Studio discovery, compiled as for Windows (--cfg windows), run end to
# end against stand-ins for cl.exe and lib.exe (which wrap clang-cl and llvm-lib),
# vswhere.exe and vcvarsall.bat (binfmt_misc runs the script's .bat file; needs root).
# Run from the repository root.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/cross/setup.sh windows-msvc
source scripts/cross/common.sh
clang_cl=$(command -v clang-cl || command -v clang-cl-14) || fail "no clang-cl (Debian's clang)"

# clang-cl on Linux takes an absolute path for an option when it starts like one
# (/work... is /wo), and the build script names its sources by OUT_DIR's path: so the
# output goes under /tmp, which no option resembles.
outs=$(mktemp -d /tmp/torvane-msvc.XXXXXX)
at_exit 'rm -rf "$outs"' 

build() { # name target extra-flags
  local out=$outs/$1
  build_script "$out" "$2" windows CXX="$clang_cl --target=$2 -imsvc $cross/stdlib" \
    CXXFLAGS="/W4 /WX $3" AR=llvm-lib > "$out.txt" ||
    fail "$1: the build script failed"
  ! grep -q 'cargo:warning' "$out.txt" || fail "$1: diagnostics: $(cat "$out.txt")"
  ! grep -q 'cargo:rustc-link-lib=\(static=\)\?\(stdc++\|c++\)$' "$out.txt" || fail "$1: links a GNU C++ runtime"
  echo "$1: $(llvm-lib /list "$out/torvane_engine.lib" | wc -l) objects, no diagnostics"
}
echo "== windows-msvc: the product engine compiled by clang-cl"
for target in x86_64-pc-windows-msvc i686-pc-windows-msvc aarch64-pc-windows-msvc; do
  build "$target" "$target" ""
done
build x86_64-pc-windows-msvc-as-cl x86_64-pc-windows-msvc "-U__clang__ -U__BYTE_ORDER__"

echo "== windows-msvc: the x86_64 engine in a DLL under wine, on the corpus"
# Linked by lld-link against wine's ucrtbase.dll and vcruntime140.dll and a stand-in for
# the runtime's static parts (msvc/); the DLL also checks C++ exceptions.
export WINEDEBUG=-all WINEPREFIX=$b/wineprefix WINEPATH=
[ -d "$WINEPREFIX" ] || wineboot --init
for variant in x86_64-pc-windows-msvc x86_64-pc-windows-msvc-as-cl; do
  out=$outs/$variant
  cl() { "$clang_cl" --target=x86_64-pc-windows-msvc /nologo /MD /O2 /W4 /WX \
    -imsvc "$cross/stdlib" /I torvane-impl/core/src /I torvane-impl/core/include "$@"; }
  # Sources by relative path: clang-cl would take /work/... for an option.
  cl /std:c++20 /EHsc /c scripts/cross/msvc/crt_standin.cpp /Fo"$out/crt_standin.obj"
  cl /std:c++20 /EHsc /c scripts/cross/msvc/self_check.cpp /Fo"$out/self_check.obj"
  cl /TC /c "-DHASH_EXPORT=__declspec(dllexport)" scripts/cross/abi/hash_expand.c /Fo"$out/hash_expand.obj"
  for dll in ucrtbase vcruntime140; do
    llvm-dlltool -m i386:x86-64 -d "$cross/msvc/$dll.def" -l "$out/$dll.lib"
  done
  lld-link /nologo /DLL /NOENTRY /NODEFAULTLIB /OUT:"$out/engine.dll" "$out"/{hash_expand,self_check,crt_standin}.obj \
    "$out/torvane_engine.lib" "$out/ucrtbase.lib" "$out/vcruntime140.lib"
  x86_64-w64-mingw32-gcc-posix -DLOAD_DLL "$cross/abi/expand_corpus.c" -o "$out/expand_corpus.exe"
  (cd "$out" && expansions wine ./expand_corpus.exe engine.dll) > "$out/expansions.txt"
  same_as_native "$variant DLL (exceptions caught)" "$out/expansions.txt"
done

echo "== windows-msvc: the build script's Visual Studio discovery, against stand-ins"
d=$outs/discovery
vc=$d/vc  # PATH entries are joined to names with a backslash: "$vc\cl.exe" is a file in $d
mkdir -p "$d/pf/Microsoft Visual Studio/Installer" "$d/empty"
build_script_exe=$d/build-script
# Since rustc 1.80 `--cfg windows` needs the lint allowed; older ones know no such lint.
rustc --edition=2021 --crate-name=build_script_main --cfg windows -A unknown_lints \
  -A explicit_builtin_cfgs_in_flags -o "$build_script_exe" torvane-impl/build/main.rs
# cl.exe echoes the source's name; the stand-in also notes its arguments and VSLANG.
cat > "$vc\\cl.exe" <<STANDIN
#!/bin/sh
echo "\$*" VSLANG=\$VSLANG >> "$d/cl.log"
for a; do case \$a in *.cpp) echo "\${a##*/}" ;; esac; done
exec "$clang_cl" --target=x86_64-pc-windows-msvc -imsvc "$cross/stdlib" "\$@"
STANDIN
printf '#!/bin/sh\nexec llvm-lib "$@"\n' > "$vc\\lib.exe"
# vswhere.exe prints the installation path with CRLF, when asked exactly as rustup's
# Visual Studio users' tools ask.
cat > "$d/pf/Microsoft Visual Studio/Installer/vswhere.exe" <<'STANDIN'
#!/bin/sh
[ "$*" = "-latest -products * -requires Microsoft.VisualStudio.Component.VC.Tools.x86.x64 -property installationPath -utf8 -nologo" ] || exit 3
printf 'C:\\Program Files\\Microsoft Visual Studio\\2022\\BuildTools\r\n'
STANDIN
# cmd.exe running the script's .bat: it must call that installation's vcvarsall.bat for
# x64 and print the environment with `set`.
cat > "$d/cmd" <<STANDIN
#!/bin/sh
grep -qF '@call "C:\\Program Files\\Microsoft Visual Studio\\2022\\BuildTools\\VC\\Auxiliary\\Build\\vcvarsall.bat" x64' "\$1" || exit 1
printf 'INCLUDE=C:\\VS\\include\r\nPath=$vc;C:\\Windows\\system32\r\nVSCMD_VER=17.0\r\n'
STANDIN
chmod +x "$vc\\cl.exe" "$vc\\lib.exe" "$d/pf/Microsoft Visual Studio/Installer/vswhere.exe" "$d/cmd"
binfmt_rule torvane-bat ":torvane-bat:E::bat::$d/cmd:"

discover() { # name expected-line [VAR=value...]
  local name=$1 expected=$2 out=$d/$1
  shift 2
  mkdir -p "$out"
  # The script writes its .bat with the mode of a file already there: executable.
  install -m 755 /dev/null "$out/torvane_vcvars.bat"
  : > "$d/cl.log"
  build_script "$out" x86_64-pc-windows-msvc windows "$@" > "$out.txt" 2> "$out.err" || true
  grep -qF -- "$expected" "$out.txt" "$out.err" || fail "discovery, $name: no '$expected' in: $(cat "$out.txt" "$out.err")"
}
discover prompt cargo:rustc-link-lib=static=torvane_engine VCINSTALLDIR='C:\VS\VC\' \
  PATH="$vc;/usr/bin:/bin" CARGO_CFG_TARGET_FEATURE=crt-static OPT_LEVEL=2
grep -q '/MT /O2 .*VSLANG=1033' "$d/cl.log" || fail "discovery, prompt: cl.exe ran as $(cat "$d/cl.log")"
! grep -q cargo:warning "$d/prompt.txt" || fail "discovery, prompt: cl.exe's echo shows: $(cat "$d/prompt.txt")"
echo "Developer Prompt: cl.exe and lib.exe found on PATH, /MT /O2, VSLANG=1033, the echo filtered"
discover vswhere cargo:rustc-link-lib=static=torvane_engine "ProgramFiles(x86)=$d/pf"
grep -q 'VSLANG=1033' "$d/cl.log" || fail "discovery, vswhere: cl.exe did not run"
echo "vswhere: the installation found, vcvarsall.bat run for x64, cl.exe found on its Path"
discover none "no Visual Studio C++ toolset was found" "ProgramFiles(x86)=$d/empty"
echo "nothing installed: the build script says so and what to install"
