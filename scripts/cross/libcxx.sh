#!/usr/bin/env bash
# libc++, the standard library of macOS, with clang++ on Linux: the engine's suites and
# every Rust test with the engine on libc++ (CXXSTDLIB=c++); then the product engine as
# the build script compiles it for arm64 and x86_64 macOS, against stand-in headers
# (stdlib/), with warnings as errors. Run from the repository root.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/cross/setup.sh libcxx
source scripts/cross/common.sh

echo "== libc++: the engine's suites"
suites libcxx "$cross/toolchains/libcxx.cmake"

echo "== libc++: the Rust workspace with the engine on libc++"
CXX=clang++ CXXFLAGS=-stdlib=libc++ CXXSTDLIB=c++ cargo test --workspace --target-dir target/libcxx

echo "== macOS: the product engine compiled for Apple targets"
for target in arm64-apple-macos11 x86_64-apple-macos10.12; do
  rust_target=${target/arm64/aarch64}
  rust_target=${rust_target%-macos*}-darwin
  out=$b/$rust_target
  build_script "$out" "$rust_target" macos \
    CXX="clang++ --target=$target -nostdlibinc -nostdinc++ -isystem $cross/stdlib" \
    CXXFLAGS="-Wall -Wextra -Werror" AR=llvm-ar MACOSX_DEPLOYMENT_TARGET="${target#*-macos}" > "$out.txt"
  grep -qx 'cargo:rustc-link-lib=c++' "$out.txt" || fail "$rust_target: no libc++ link line"
  ! grep -q 'cargo:warning' "$out.txt" || fail "$rust_target: warnings: $(cat "$out.txt")"
  # 64-bit Mach-O objects for the CPU (magic, then cputype; little-endian).
  case $target in arm64*) header='cf fa ed fe 0c 00 00 01' ;; *) header='cf fa ed fe 07 00 00 01' ;; esac
  for o in "$out"/engine/*.o; do
    [ "$(od -An -tx1 -N8 "$o" | xargs)" = "$header" ] || fail "$rust_target: $o is no Mach-O object for $target"
  done
  echo "$rust_target: $(ls "$out"/engine/*.o | wc -l) Mach-O objects, no diagnostics"
done
