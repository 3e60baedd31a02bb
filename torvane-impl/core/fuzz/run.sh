#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a while on a copy of its
# seed corpus; fails on any finding.
#   fuzz/run.sh [BUILD_DIR]      (default: build-fuzz; FUZZ_SECONDS per target, default 30)
# The wire seeds are the input buffers of the source seeds, made with
#   torvane-expand fuzz/corpus/source/NAME.rs --emit-wire fuzz/corpus/wire/NAME.bin
set -eu

here=$(cd "$(dirname "$0")" && pwd)
core=$(dirname "$here")
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-4}

CC=clang CXX=clang++ cmake -S "$core" -B "$build" -G Ninja -DTORVANE_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" -j "$jobs" fuzz_source fuzz_wire

status=0
for target in source wire; do
  work="$build/corpus-$target"
  rm -rf "$work"
  mkdir -p "$work"
  cp "$here/corpus/$target"/* "$work"/
  echo "== fuzz_$target: $seconds s"
  log="$build/fuzz_$target.log"
  if "$build/fuzz_$target" -max_len=65536 -timeout=10 -max_total_time="$seconds" \
      -print_final_stats=1 -artifact_prefix="$build/fuzz_$target-" "$work" >"$log" 2>&1; then
    echo "fuzz_$target: $(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}') inputs, no finding"
  else
    tail -n 40 "$log" >&2
    echo "fuzz_$target: finding saved under $build/fuzz_$target-*" >&2
    status=1
  fi
done
exit $status
