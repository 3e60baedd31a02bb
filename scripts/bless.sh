#!/usr/bin/env bash
# Regenerates every expectation from what the code does now, after a reviewed change to
# the generated code, a diagnostic or the wire format:
#   - the engine's golden files (torvane-impl/core/tests/golden/),
#   - the torvane-expand samples (torvane-impl/core/tools/samples/*.out),
#   - the README's expansion of ReadError (copied from the read_error sample),
#   - the compile-fail expectations (tests/ui/*.stderr),
#   - the fuzz wire seeds (fuzz/corpus/wire/NAME.bin from fuzz/corpus/source/NAME.rs).
# Then it shows what changed. Review that diff before committing it: it must change only
# where the change was meant to. Fails when a step could not run, or when a test that is
# not an expectation fails (the expectations are still rewritten).
#   scripts/bless.sh [BUILD_DIR]     (default build/core, as scripts/test.sh uses)
set -euo pipefail
cd "$(dirname "$0")/.."
export CARGO_NET_OFFLINE=true
build=${1:-build/core}
core=torvane-impl/core
jobs=$(nproc 2>/dev/null || echo 2)
failed=()

echo "== bless: build the engine's tests and torvane-expand ($build)"
cmake -S "$core" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
ninja -C "$build" -j"$jobs" torvane_tests torvane-expand

echo "== bless: golden files and the other expected texts of the unit tests"
TORVANE_BLESS=1 "$build/torvane_tests" --gtest_brief=1 || failed+=("C++ unit tests")

echo "== bless: torvane-expand samples"
command -v rustfmt >/dev/null 2>&1 ||
  echo "bless: no rustfmt on PATH; the *.rustfmt.out samples stay as they are" >&2
(cd "$build" && TORVANE_BLESS=1 ctest -R '^expand_sample\.' --output-on-failure) ||
  failed+=("torvane-expand samples")

echo "== bless: README.md's expansion of ReadError"
sample=$core/tools/samples/read_error.rustfmt.out
readme_block=$(mktemp)
# The part for ReadError, without the blank lines that end it (as test.sh compares it).
printf '%s\n' "$(sed '/^\/\/ ConfigError$/,$d' "$sample")" > "$readme_block"
# Replace the lines from `// ReadError` up to the closing fence with the sample's part.
awk -v block="$readme_block" '
  /^\/\/ ReadError$/ && !done { while ((getline line < block) > 0) print line; skip = 1; next }
  skip && /^```$/ { skip = 0; done = 1 }
  !skip { print }
' README.md > README.md.new
mv README.md.new README.md
rm -f "$readme_block"

echo "== bless: compile-fail expectations"
TORVANE_BLESS=1 cargo test -q -p torvane-tests --test compile_fail || failed+=("compile-fail cases")

echo "== bless: fuzz wire seeds"
for source in "$core"/fuzz/corpus/source/*.rs; do
  name=$(basename "$source" .rs)
  # Items with compile errors exit 1 and still write their buffer.
  "$build/torvane-expand" --no-rustfmt "$source" --emit-wire "$core/fuzz/corpus/wire/$name.bin" \
    >/dev/null 2>&1 || [ $? = 1 ] || failed+=("wire seed $name")
done

echo "== bless: what changed"
git status --short -- "$core/tests/golden" "$core/tools/samples" README.md tests/ui \
  "$core/fuzz/corpus/wire"
if [ ${#failed[@]} -gt 0 ]; then
  printf 'bless: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
