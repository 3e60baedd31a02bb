#!/usr/bin/env bash
# Formats the tree: the Rust code with rustfmt (rustfmt.toml), the engine's C++ with
# clang-format (.clang-format).
#   scripts/format.sh           rewrite the files in place
#   scripts/format.sh --check   change nothing; list the files that are not formatted and
#                               fail when there are any
# Left as written: inputs whose exact text is what a test checks (the compile-fail cases
# in tests/ui, whose line and column numbers the .stderr files hold; the torvane-expand
# samples; the fuzz seed corpus; the benchmark corpus) and the C++ tables (.def, .inc),
# laid out as the lists they are.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
  "") ;;
  --check) check=true ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "format: $clang_format not found (Debian/Ubuntu: apt-get install clang-format)" >&2
  exit 1
fi

# Rust files outside every package's module tree, which cargo fmt does not reach.
loose_rust=(tests/fixtures/*.rs)
core=torvane-impl/core
mapfile -t cxx < <(find "$core"/{bench,fuzz,include,src,tests,tools} \( -name '*.cpp' -o -name '*.h' \) |
  LC_ALL=C sort)

# Adds to `unformatted` the files a check lists; a check that fails without listing any
# could not run.
unformatted=()
collect() {
  local listed
  if ! listed=$("$@"); then
    [ -n "$listed" ] || { echo "format: $1 failed" >&2; exit 1; }
  fi
  [ -z "$listed" ] || unformatted+=("$listed")
}
unformatted_cxx() {
  local file
  for file in "${cxx[@]}"; do
    "$clang_format" "$file" | cmp -s - "$file" || echo "$file"
  done
}

if $check; then
  collect cargo fmt --all --check -- -l
  collect rustfmt --edition 2021 --check -l "${loose_rust[@]}"
  collect unformatted_cxx
  if [ ${#unformatted[@]} -gt 0 ]; then
    printf '%s\n' "${unformatted[@]}"
    echo "format: the files above are not formatted; scripts/format.sh formats them" >&2
    exit 1
  fi
else
  cargo fmt --all
  rustfmt --edition 2021 "${loose_rust[@]}"
  "$clang_format" -i "${cxx[@]}"
fi
