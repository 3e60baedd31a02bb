#!/usr/bin/env bash
# Formats the tree: the Rust code with rustfmt (rustfmt.toml), the engine's C++ with
# clang-format (.clang-format).
#   scripts/format.sh           rewrite the files in place
#   scripts/format.sh --check   change nothing; fail and show the diff when a file is not
#                               formatted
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

status=0
if $check; then
  cargo fmt --all --check || status=1
  rustfmt --edition 2021 --check "${loose_rust[@]}" || status=1
  "$clang_format" --dry-run --Werror "${cxx[@]}" || status=1
  [ "$status" = 0 ] || echo "format: run scripts/format.sh to format the files above" >&2
else
  cargo fmt --all
  rustfmt --edition 2021 "${loose_rust[@]}"
  "$clang_format" -i "${cxx[@]}"
fi
exit "$status"
