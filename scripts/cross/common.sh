# Shared by the cross jobs; sourced from the repository root.
set -euo pipefail
cross=$(pwd)/scripts/cross
b=$(pwd)/build/cross
mkdir -p "$b"
jobs=$(nproc 2>/dev/null || echo 2)
corpus=$(pwd)/torvane-impl/core/fuzz/corpus/wire
export CARGO_NET_OFFLINE=true

# Stops the job with a message: a job that cannot run fails, it never passes silently.
fail() {
  echo "cross: $*" >&2
  exit 1
}

# Runs a shell command when the job ends, before those registered earlier.
exit_commands=()
at_exit() {
  exit_commands=("$1" "${exit_commands[@]}")
  trap 'for c in "${exit_commands[@]}"; do eval "$c"; done' EXIT
}

# Registers a binfmt_misc rule (`:NAME:...`, see the kernel's binfmt-misc.rst) for the
# rest of the job; needs root.
binfmt_rule() { # name rule
  local dir=/proc/sys/fs/binfmt_misc
  if [ ! -e $dir/register ]; then
    mount -t binfmt_misc binfmt_misc $dir 2>/dev/null || fail "binfmt_misc cannot be mounted here (it needs root)"
    at_exit "umount $dir"
  fi
  [ ! -e "$dir/$1" ] || echo -1 > "$dir/$1"
  echo "$2" > $dir/register
  at_exit "[ ! -e '$dir/$1' ] || echo -1 > '$dir/$1'"
}

# GoogleTest from Debian's sources, built once per toolchain file.
gtest() { # name toolchain
  [ -f "$b/gtest-$1/lib/cmake/GTest/GTestConfig.cmake" ] && return
  cmake -S /usr/src/googletest -B "$b/gtest-$1-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$2" -DCMAKE_INSTALL_PREFIX="$b/gtest-$1" >/dev/null
  ninja -C "$b/gtest-$1-build" -j"$jobs" install >/dev/null
}

# The engine's CMake build, which must give no warning, and all its tests (ctest runs
# the executables through the toolchain's emulator).
suites() { # name toolchain [ctest args]
  local name=$1 toolchain=$2
  shift 2
  gtest "$name" "$toolchain"
  cmake -S torvane-impl/core -B "$b/core-$name" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGTest_DIR="$b/gtest-$name/lib/cmake/GTest" >/dev/null
  ninja -C "$b/core-$name" -j"$jobs" | tee "$b/core-$name.log"
  ! grep -q 'warning:' "$b/core-$name.log" || fail "$name: the engine's build gave warnings"
  (cd "$b/core-$name" && ctest --output-on-failure -j"$jobs" "$@")
}

# The build script, compiled for this machine, run as Cargo would run it for a proc
# macro on another host: its directives (but the rerun lines) on stdout, the engine in OUT.
build_script() { # out target target_os [VAR=value...]
  local out=$1 target=$2 os=$3
  shift 3
  [ -z "$(find torvane-impl/build -newer "$b/build-script" 2>/dev/null)" ] && [ -x "$b/build-script" ] ||
    rustc --edition=2021 --crate-name=build_script_main -o "$b/build-script" torvane-impl/build/main.rs
  mkdir -p "$out"
  env -i PATH="$PATH" CARGO_MANIFEST_DIR="$(pwd)/torvane-impl" OUT_DIR="$out" TARGET="$target" \
    HOST="$target" OPT_LEVEL=0 DEBUG=false NUM_JOBS="$jobs" CARGO_CFG_TARGET_OS="$os" "$@" \
    "${build_script_exe:-$b/build-script}" | grep -v '^cargo:rerun'
}

# What the engine makes of every corpus buffer (name, output length and hash), by the
# given command and the files; Windows' line ends dropped.
expansions() {
  "$@" "$corpus"/*.bin | tr -d '\r' | sed 's|^.*[/\\]||'
}

# The same on this machine, from the engine as the build script compiles it for Linux.
reference() {
  [ -s "$b/native.txt" ] && return
  build_script "$b/native" x86_64-unknown-linux-gnu linux CXX=g++ >/dev/null
  gcc -I torvane-impl/core/include "$cross/abi/expand_corpus.c" "$cross/abi/hash_expand.c" \
    -L"$b/native" -ltorvane_engine -lstdc++ -o "$b/native/expand_corpus"
  expansions "$b/native/expand_corpus" > "$b/native.txt"
}

# Fails unless the expansions listed in `file` are those of this machine.
same_as_native() { # what file
  reference
  diff -u "$b/native.txt" "$2" || fail "$1: expansions differ from x86_64 Linux"
  echo "$1: all $(wc -l < "$2") corpus buffers expand byte for byte as on x86_64 Linux"
}
