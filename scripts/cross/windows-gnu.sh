#!/usr/bin/env bash
# Windows with the GNU ABI (x86_64-pc-windows-gnu), through Debian's MinGW-w64 and wine:
#  - the engine's suites and torvane-expand, built by MinGW-w64 g++ and run under wine;
#  - the proc macro as rustc links it for that host (Debian's rustc 1.63 and its Windows
#    std), with the directives the build script prints there, loaded with LoadLibrary
#    from a directory without MinGW's DLLs;
#  - the engine as the build script compiles it there, in a DLL loaded with LoadLibrary,
#    expanding the fuzz corpus byte for byte as on x86_64 Linux;
#  - the examples crate built for windows-gnu, its demo and tests run under wine.
# Run from the repository root.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/cross/setup.sh windows-gnu
source scripts/cross/common.sh
target=x86_64-pc-windows-gnu
gcc=x86_64-w64-mingw32-gcc-posix
# A fresh prefix before any build: the first start of wine takes longer than CMake's
# test discovery waits. No MinGW directory is on its PATH.
export WINEDEBUG=-all WINEPREFIX=$b/wineprefix WINEPATH=
[ -d "$WINEPREFIX" ] || wineboot --init
/usr/bin/rustc --print target-libdir --target $target >/dev/null 2>&1 ||
  fail "Debian's rustc has no std for $target (libstd-rust-dev-windows)"

echo "== windows-gnu: the engine's suites under wine"
# Now and then, with many starting at once, wine fails to start a program (no output,
# 0 s); a test that fails for real fails every time.
suites mingw "$cross/toolchains/mingw-w64-x86_64.cmake" --repeat until-pass:3

echo "== windows-gnu: the proc macro as rustc links it, loaded with LoadLibrary"
out=$b/$target
build_script "$out" $target windows CXX=x86_64-w64-mingw32-g++-posix AR=x86_64-w64-mingw32-ar > "$out.txt"
cat "$out.txt"
libs=()
while read -r lib; do libs+=(-l "$lib"); done < <(sed -n 's/^cargo:rustc-link-lib=//p' "$out.txt")
OUT_DIR=$out /usr/bin/rustc --edition=2021 --crate-type=proc-macro --crate-name=torvane_impl \
  --extern proc_macro --target=$target -C linker=$gcc -L "native=$out" "${libs[@]}" --out-dir "$out" \
  torvane-impl/src/lib.rs
$gcc -DLOAD_DLL "$cross/abi/expand_corpus.c" -o "$out/expand_corpus.exe"
imports=$(x86_64-w64-mingw32-objdump -p "$out/torvane_impl.dll" | sed -n 's/^\tDLL Name: //p' | tr '\n' ' ')
echo "torvane_impl.dll imports: $imports"
(cd "$out" && wine ./expand_corpus.exe torvane_impl.dll | tr -d '\r') ||
  fail "torvane_impl.dll does not load without MinGW's DLLs on the search path"
echo "torvane_impl.dll loads"

echo "== windows-gnu: the engine in a DLL, on the corpus"
$gcc -shared -static -DHASH_EXPORT='__declspec(dllexport)' -I torvane-impl/core/include \
  "$cross/abi/hash_expand.c" -L"$out" -ltorvane_engine -lstdc++ -o "$out/engine.dll"
(cd "$out" && expansions wine ./expand_corpus.exe engine.dll) > "$out/expansions.txt"
same_as_native "windows-gnu DLL" "$out/expansions.txt"

echo "== windows-gnu: the examples crate with Debian's rustc 1.63, run under wine"
export CARGO_TARGET_X86_64_PC_WINDOWS_GNU_LINKER=$gcc CARGO_TARGET_X86_64_PC_WINDOWS_GNU_RUNNER=wine
win_cargo() { RUSTC=/usr/bin/rustc /usr/bin/cargo "$@" -p torvane-examples --target-dir target/windows-gnu; }
win_cargo test --target $target
win_cargo run -q --bin demo > "$b/demo-linux.txt"
win_cargo run -q --target $target --bin demo | tr -d '\r' > "$b/demo-windows.txt"
# The operating system's own error text differs; every other line is the same.
diff <(grep -v 'os error' "$b/demo-linux.txt") <(grep -v 'os error' "$b/demo-windows.txt") ||
  fail "the demo prints differently on Windows"
echo "demo: the same $(wc -l < "$b/demo-windows.txt") lines as on Linux but the OS's error text"
