#!/usr/bin/env bash
# The main job: builds the example user crate and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
CARGO_NET_OFFLINE=true cargo run -q -p torvane-examples --bin demo
