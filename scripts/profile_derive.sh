#!/usr/bin/env bash
# Counts the instructions spent inside the derive, by phase, per derive of a generated
# user crate: the bridge's encode, the engine, the bridge's decode (each including the
# compiler's token constructors it calls). Runs callgrind on rustc's `cargo check` of
# the crate, so the figures are free of machine noise.
#
# usage: scripts/profile_derive.sh [N]      (N error types, default 300)
# env:   BENCH_DIR   the shared benchmark holding gen.py (default ../shared/bench)
#        BENCH_WORK  scratch folder (default ${TMPDIR:-/tmp}/torvane-profile)
# Needs valgrind and python3.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-300}
bench=${BENCH_DIR:-$repo/../shared/bench}
work=${BENCH_WORK:-${TMPDIR:-/tmp}/torvane-profile}
crate=$work/torvane-$n
command -v valgrind >/dev/null || { echo "profile_derive.sh: needs valgrind" >&2; exit 1; }

TORVANE_DIR=$repo python3 "$bench/gen.py" "$n" "$crate" torvane
unset RUSTFLAGS CARGO_TARGET_DIR CARGO_BUILD_RUSTFLAGS || true
export CARGO_INCREMENTAL=0
(cd "$crate" && cargo check -q)

# Only the user crate's rustc runs under callgrind.
wrapper=$work/callgrind-rustc.sh
cat >"$wrapper" <<EOF
#!/bin/sh
case " \$* " in
  *" --crate-name errbench "*)
    exec valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "\$@" 2>/dev/null ;;
esac
exec "\$@"
EOF
chmod +x "$wrapper"
rm -f "$work/callgrind.out"
(cd "$crate" && touch src/*.rs && RUSTC_WORKSPACE_WRAPPER=$wrapper cargo check -q --lib)

callgrind_annotate --inclusive=yes --threshold=100 "$work/callgrind.out" >"$work/annotate.txt"
python3 - "$work/annotate.txt" "$n" <<'PY'
import re, sys
text, n = open(sys.argv[1]).read(), int(sys.argv[2])
def inclusive(name):
    # "  1,234 (5.6%)  file:function [object]"; the largest line for the name wins.
    best = 0
    for line in text.splitlines():
        m = re.match(r"\s*([\d,]+)\s.*?:(.*?)\s*\[", line)
        if m and m.group(2).strip() == name:
            best = max(best, int(m.group(1).replace(",", "")))
    return best
m = re.search(r"([\d,]+)\s+\(100.0%\)\s+PROGRAM TOTALS", text)
total = int(m.group(1).replace(",", "")) if m else 0
phases = [
    ("encode", inclusive("torvane_impl::bridge::Input::encode")),
    ("engine", inclusive("torvane_derive_error")),
    ("decode", inclusive("torvane_impl::bridge::decode")),
]
derive = inclusive("torvane_impl::derive_error")
print("instructions per derive (N=%d)" % n)
for name, ir in phases:
    print("  %-8s %10d" % (name, ir // n))
print("  %-8s %10d   (the whole derive, proc_macro entry included)" % ("derive", derive // n))
if total:
    print("rustc total %d, the derive %.1f %% of it" % (total, 100.0 * derive / total))
PY
