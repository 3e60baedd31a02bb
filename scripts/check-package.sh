#!/usr/bin/env bash
# Packages torvane-impl and torvane as they would be published, and checks that
#  - torvane-impl ships only what its build compiles (no lexer, tests, benchmark, fuzz
#    targets or tools);
#  - each archive builds on its own, offline (`cargo package` verifies torvane against
#    the torvane-impl archive through a local registry);
#  - a user crate built against the two unpacked archives derives and runs.
# Leaves the user crate in target/package-check/user, so that other toolchains can build
# it too (`cargo run --offline --manifest-path target/package-check/user/Cargo.toml`).
set -euo pipefail
cd "$(dirname "$0")/.."
export CARGO_NET_OFFLINE=true

shipped=$(cargo package -p torvane-impl --list --allow-dirty 2>/dev/null)
unwanted=$(grep -E '^core/' <<<"$shipped" | grep -vE '^core/(src|include)/' || true)
unwanted+=$(grep -E '^core/src/lex/' <<<"$shipped" || true)
if [ -n "$unwanted" ]; then
  echo "check-package: torvane-impl ships files its build does not compile:" >&2
  echo "$unwanted" >&2
  exit 1
fi

cargo package -p torvane-impl -p torvane --allow-dirty --quiet 2>&1 |
  { grep -v -e '^warning: manifest has no' -e '^  |$' -e '^  = note: see' || true; }

dir=target/package-check
rm -rf "$dir"
mkdir -p "$dir/user/src"
for name in torvane-impl torvane; do
  tar -xzf "target/package/$name-0.1.0.crate" -C "$dir"
done
cat >"$dir/user/Cargo.toml" <<'TOML'
[package]
name = "torvane-package-user"
version = "0.0.0"
edition = "2021"
publish = false

[workspace]

[dependencies]
torvane = { path = "../torvane-0.1.0" }

[patch.crates-io]
torvane-impl = { path = "../torvane-impl-0.1.0" }
TOML
cat >"$dir/user/src/main.rs" <<'RUST'
#[derive(Debug, torvane::Error)]
pub enum Error {
    #[error("cannot parse {input:?}")]
    Parse { input: String, source: std::num::ParseIntError },
}

fn main() {
    let input = "x1".to_string();
    let source = input.parse::<u8>().unwrap_err();
    let error = Error::Parse { input, source };
    let cause = std::error::Error::source(&error).map(ToString::to_string);
    println!("{error}: {}", cause.unwrap_or_default());
}
RUST
expected='cannot parse "x1": invalid digit found in string'
actual=$(cargo run -q --manifest-path "$dir/user/Cargo.toml")
if [ "$actual" != "$expected" ]; then
  echo "check-package: the user crate printed '$actual', expected '$expected'" >&2
  exit 1
fi
echo "check-package: ok ($(wc -l <<<"$shipped") files in torvane-impl)"
