#!/usr/bin/env bash
# Every test suite: the engine's C++ unit tests, the Rust tests on stable (behaviour and
# compile-fail cases) and, where a nightly toolchain is installed, the same on nightly
# (which adds the `provide` tests), then the packaged crates built from their archives,
# clippy's pedantic lints on the runtime, the bridge and the build script, and the
# formatting of the tree. Fails when any suite fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
export CARGO_NET_OFFLINE=true

jobs=$(nproc 2>/dev/null || echo 2)
echo "== C++ engine: build and unit tests"
cmake -S torvane-impl/core -B build/core -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
ninja -C build/core -j"$jobs"
(cd build/core && ctest --output-on-failure -j"$jobs")

echo "== C++ engine: every product source in one translation unit (the build script's unity files),"
echo "   warning-free under the strict warnings users put in CXXFLAGS, with g++ and clang++"
unity=build/core/unity_check.cpp
(cd torvane-impl/core/src && find . -name '*.cpp' -not -path './lex/*' | sort |
  sed 's|^\./|#include "|; s|$|"|') > "$unity"
for cxx in g++ clang++; do
  if ! command -v "$cxx" >/dev/null; then
    echo "   $cxx: skipped, not installed"
    continue
  fi
  "$cxx" -std=c++20 -fsyntax-only -Werror -Wall -Wextra -Wshadow -Wconversion \
    -Itorvane-impl/core/src -Itorvane-impl/core/include "$unity"
done

echo "== C++ engine: the product sources include no heavy standard header"
heavy='vector|string|string_view|optional|algorithm|iterator|utility|memory|map|unordered_map|functional|iostream|sstream|regex'
if c++ -std=c++20 -E -H -Itorvane-impl/core/src -Itorvane-impl/core/include "$unity" -o /dev/null 2>&1 |
    grep -E "^\.+ .*/($heavy)\$"; then
  echo "error: the product build includes the standard headers above; use base/ instead" >&2
  exit 1
fi

echo "== README: its expansion of ReadError is the tool's tested sample output"
sample=torvane-impl/core/tools/samples/read_error.rustfmt.out
if [ "$(sed -n '/^\/\/ ReadError$/,/^```$/p' README.md | sed '$d')" != \
     "$(sed '/^\/\/ ConfigError$/,$d' "$sample")" ]; then
  echo "error: README.md's expansion of ReadError differs from $sample; scripts/bless.sh copies it over" >&2
  exit 1
fi

echo "== Rust (stable)"
cargo test --workspace

if rustup toolchain list 2>/dev/null | grep -q '^nightly'; then
  echo "== Rust (nightly)"
  cargo +nightly test --workspace --target-dir target/nightly
else
  echo "== Rust (nightly): skipped, no nightly toolchain installed"
fi

echo "== Packaging: what torvane-impl ships, and the archives built offline"
bash scripts/check-package.sh

echo "== Lints: clippy, pedantic included, on the runtime, the bridge and the build script"
# In a target directory of its own: the compile-fail and user-crate tests take the newest
# torvane library they find in target/debug.
cargo clippy -p torvane -p torvane-impl --all-targets --target-dir target/clippy -- \
  -W clippy::pedantic -D warnings

echo "== Style: every file as rustfmt and clang-format lay it out (scripts/format.sh formats)"
bash scripts/format.sh --check
