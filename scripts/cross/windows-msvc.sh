#!/usr/bin/env bash
# Windows with the MSVC ABI, as far as clang-cl tells without Visual Studio: the product
# engine compiled by the build script with clang-cl in MSVC mode (its MSVC flags, and
# /W4 /WX) for x86_64, i686 and aarch64 Windows, archived by llvm-lib, against stand-in
# headers (stdlib/) for the absent SDK; for x86_64 also with __clang__ and
# __BYTE_ORDER__ undefined, the branches cl.exe takes. Run from the repository root.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/cross/setup.sh windows-msvc
source scripts/cross/common.sh
clang_cl=$(command -v clang-cl || command -v clang-cl-14) || fail "no clang-cl (Debian's clang)"

# clang-cl on Linux takes an absolute path for an option when it starts like one
# (/work... is /wo), and the build script names its sources by OUT_DIR's path: so the
# output goes under /tmp, which no option resembles.
outs=$(mktemp -d /tmp/torvane-msvc.XXXXXX)
trap 'rm -rf "$outs"' EXIT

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
