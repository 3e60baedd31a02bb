#!/usr/bin/env bash
# Installs what a fresh Debian/Ubuntu machine lacks for one job, and checks for Rust.
#   setup.sh demo   a C++ compiler: all that building a crate which uses torvane needs
#   setup.sh test   also CMake, Ninja, GoogleTest and Google Benchmark (the engine's suites)
#                   and clang-format (the style check)
#   setup.sh ci     also clang (fuzz targets, the clang++ build) and Debian's rustc and
#                   cargo (the minimum supported Rust version, beside rustup's toolchains)
# Installs only when run as root; otherwise says what to install.
set -euo pipefail

job="${1:-test}"
case "$job" in
  demo | test | ci) ;;
  *) echo "setup: unknown job '$job' (demo, test or ci)" >&2; exit 2 ;;
esac

need=()
command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 ||
  command -v clang++ >/dev/null 2>&1 || need+=(g++)
if [ "$job" != demo ]; then
  command -v cmake >/dev/null 2>&1 || need+=(cmake)
  command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
  command -v clang-format >/dev/null 2>&1 || need+=(clang-format)
fi
if [ "$job" = ci ]; then
  command -v clang++ >/dev/null 2>&1 || need+=(clang)
  [ -x /usr/bin/rustc ] || need+=(rustc)
  [ -x /usr/bin/cargo ] || need+=(cargo)
fi

if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "setup: missing ${need[*]}; install them (Debian/Ubuntu: sudo apt-get install ${need[*]})" >&2
    exit 1
  fi
  echo "setup: installing ${need[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

if ! command -v cargo >/dev/null 2>&1; then
  echo "setup: cargo not found; install Rust with rustup (stable; nightly for the provide tests)" >&2
  exit 1
fi
if [ "$job" != demo ] && ! { cargo fmt --version && cargo clippy --version; } >/dev/null 2>&1; then
  echo "setup: cargo fmt or cargo clippy not found; install them (rustup component add rustfmt clippy)" >&2
  exit 1
fi
