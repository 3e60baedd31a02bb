#!/usr/bin/env bash
# The main job: builds the example user crate and runs it. Needs Rust and a C++ compiler.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh demo
CARGO_NET_OFFLINE=true cargo run -q -p torvane-examples --bin demo
