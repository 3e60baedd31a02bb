#!/usr/bin/env bash
# Linux on another architecture under qemu-user: aarch64 (Graviton, Raspberry Pi) or
# big-endian s390x.
#   linux-emulated.sh aarch64|s390x [SUITE...]
#  - the engine's suites and torvane-expand, built by Debian's cross g++;
#  - the engine as the build script compiles it there, on the fuzz corpus, byte for byte
#    as on x86_64 Linux;
#  - for each Debian SUITE (default bookworm, whose rustc 1.63 is the declared minimum):
#    that suite's own rustc and cargo for the architecture, run under qemu through
#    binfmt_misc, build, run and test the examples crate, loading the proc macro they
#    build (its engine compiled by the cross g++); then the behaviour tests that compile
#    on 1.63 (bookworm), or all of the workspace's but doc tests and compile-fail cases
#    (newer suites: rustdoc cannot find rustc under emulation, and rustc's wording
#    differs between versions). Needs root for binfmt_misc.
# Run from the repository root.
set -euo pipefail
arch=${1:?usage: linux-emulated.sh aarch64|s390x [SUITE...]}
shift
suites_wanted=("${@:-bookworm}")
cd "$(dirname "$0")/../.."
bash scripts/cross/setup.sh "$arch"
source scripts/cross/common.sh
case "$arch" in
  aarch64) deb=arm64 magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
           mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff' ;;
  s390x)   deb=s390x magic='\x7fELF\x02\x02\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x16'
           mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff' ;;
  *) fail "unknown architecture $arch" ;;
esac
# The target's loader and libraries, for qemu (also while building: test discovery runs
# the test executable).
export QEMU_LD_PREFIX=/usr/$arch-linux-gnu

echo "== $arch: the engine's suites under qemu"
export TORVANE_CROSS_ARCH=$arch
suites "$arch" "$cross/toolchains/linux-emulated.cmake"

echo "== $arch: the product engine on the corpus"
out=$b/$arch-unknown-linux-gnu
build_script "$out" "$arch-unknown-linux-gnu" linux CXX="$arch-linux-gnu-g++" AR="$arch-linux-gnu-ar" > "$out.txt"
"$arch-linux-gnu-gcc" -I torvane-impl/core/include "$cross/abi/expand_corpus.c" "$cross/abi/hash_expand.c" \
  -L"$out" -ltorvane_engine -lstdc++ -o "$out/expand_corpus"
expansions "qemu-$arch" "$out/expand_corpus" > "$out/expansions.txt"
same_as_native "$arch" "$out/expansions.txt"

for suite in "${suites_wanted[@]}"; do
  echo "== $arch: Debian $suite's own rustc under qemu builds and tests the examples crate"
  e=$b/rust-$arch-$suite
  root=$e/root apt=$e/apt
  # Debian's rustc and cargo for the architecture with everything they depend on, in an
  # apt state of their own (the system's stays untouched), unpacked into the root.
  if [ ! -x "$root/usr/bin/cargo" ]; then
    rm -rf "$e" && mkdir -p "$apt/sources.list.d" "$apt/state/lists/partial" "$apt/cache/archives/partial" "$root"
    : > "$apt/state/status"
    sed "s|^Types: deb|Types: deb\nArchitectures: $deb|; s|^Suites: bookworm bookworm-updates|Suites: $suite $suite-updates|;
         s|^Suites: bookworm-security|Suites: $suite-security|" /etc/apt/sources.list.d/debian.sources \
      > "$apt/sources.list.d/debian.sources"
    cat > "$apt/apt.conf" <<CONF
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::State "$apt/state";
Dir::State::status "$apt/state/status";
Dir::Cache "$apt/cache";
APT::Architecture "$deb";
APT::Architectures { "$deb"; };
CONF
    APT_CONFIG=$apt/apt.conf apt-get update -qq
    APT_CONFIG=$apt/apt.conf apt-get install -y -qq --download-only rustc cargo >/dev/null ||
      fail "$arch: Debian $suite's rustc and cargo for $deb cannot be had"
    for d in "$apt"/cache/archives/*.deb; do dpkg-deb -x "$d" "$root"; done
    rm -f "$apt"/cache/archives/*.deb  # unpacked; a rerun finds the root
    [ -e "$root/lib" ] || ln -s usr/lib "$root/lib"  # merged /usr
  fi
  # binfmt_misc runs the architecture's programs (rustc, the build script, the tests)
  # under qemu, with that root as their /: an interpreter script keeps that true for
  # programs started with an empty environment.
  printf '#!/bin/sh\nexec qemu-%s -L %s "$@"\n' "$arch" "$root" > "$e/qemu"
  chmod +x "$e/qemu"
  binfmt_rule "torvane-$arch" ":torvane-$arch:M::$magic:$mask:$e/qemu:"
  # Newer rustc takes its sysroot from where its library seems to be, which under qemu
  # is the guest's /usr: name it. The build-script tests link with `cc`.
  mkdir -p "$e/bin"
  for tool in rustc rustdoc; do
    printf '#!/bin/sh\nexec %s/usr/bin/%s --sysroot %s/usr "$@"\n' "$root" "$tool" "$root" > "$e/bin/$tool"
  done
  printf '#!/bin/sh\nexec %s-linux-gnu-gcc --sysroot=%s "$@"\n' "$arch" "$root" > "$e/bin/cc"
  chmod +x "$e/bin"/*
  triple=$(echo "$arch-unknown-linux-gnu" | tr 'a-z-' 'A-Z_')
  (
    export PATH="$e/bin:$PATH" RUSTC=$e/bin/rustc RUSTDOC=$e/bin/rustdoc CARGO_HOME=$e/cargo-home
    export CXX=$arch-linux-gnu-g++ AR=$arch-linux-gnu-ar
    export "CARGO_TARGET_${triple}_LINKER=$arch-linux-gnu-gcc"
    export "CARGO_TARGET_${triple}_RUSTFLAGS=-C link-arg=--sysroot=$root"
    unset QEMU_LD_PREFIX
    cargo=("$root/usr/bin/cargo")
    "$RUSTC" -vV | sed -n '1p;/^host/p'
    "${cargo[@]}" build -p torvane-examples --target-dir "$e/target"
    "${cargo[@]}" run -q -p torvane-examples --bin demo --target-dir "$e/target" > "$e/demo.txt"
    "${cargo[@]}" test -p torvane-examples --target-dir "$e/target"
    if [ "$suite" = bookworm ]; then
      "${cargo[@]}" test -p torvane-tests --target-dir "$e/target" \
        --test bridge --test deep --test enums --test format_strings --test private_traits
    else
      # One test thread: qemu-user's fork from a many-threaded process can leave the child
      # waiting forever on a lock another thread held (seen once in five runs, in the
      # build-script tests, which start processes); run one by one they take 19 s.
      "${cargo[@]}" test --workspace --lib --bins --tests --target-dir "$e/target" -- \
        --skip compile_fail --test-threads=1
    fi
  )
  cargo run -q -p torvane-examples --bin demo --target-dir target > "$b/demo-native.txt"
  diff -u "$b/demo-native.txt" "$e/demo.txt" || fail "$arch: the demo prints differently"
  echo "$arch, rustc of $suite: the demo prints exactly what it prints on x86_64"
done
