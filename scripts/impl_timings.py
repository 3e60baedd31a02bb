#!/usr/bin/env python3
"""Clean-build timings of torvane-impl and torvane as a user's dependency, per unit.

usage: impl_timings.py [-r RUNS] [-c CPUS] [-w WORKDIR] CHECKOUT...

For each checkout (a directory holding `torvane/`) it makes a crate whose only code is
`use torvane as _;`, then times RUNS rounds of `cargo clean` + `cargo build --timings`
on CPUS (interleaved: round r builds every checkout before round r+1, so load elsewhere
hits all alike), as a registry dependency builds (dev profile, CARGO_INCREMENTAL=0).
Prints the median of each unit (build script compile, its run, the library) and of the
crate's sum, which is what the benchmark's "one clean build by crate" line reports.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import tempfile

parser = argparse.ArgumentParser()
parser.add_argument("-r", "--runs", type=int, default=5)
parser.add_argument("-c", "--cpus", default="12,13")
parser.add_argument("-w", "--work", default=os.path.join(tempfile.gettempdir(), "torvane-impl-timings"))
parser.add_argument("checkouts", nargs="+")
args = parser.parse_args()

env = dict(os.environ, CARGO_INCREMENTAL="0")
for key in ("RUSTFLAGS", "CARGO_TARGET_DIR", "CARGO_BUILD_RUSTFLAGS", "RUSTC_BOOTSTRAP"):
    env.pop(key, None)
env["CARGO_BUILD_JOBS"] = str(len(args.cpus.split(",")))


def crate_for(index, checkout):
    path = os.path.join(args.work, "dep%d" % index)
    os.makedirs(os.path.join(path, "src"), exist_ok=True)
    with open(os.path.join(path, "Cargo.toml"), "w") as f:
        f.write('[package]\nname = "dep"\nversion = "0.1.0"\nedition = "2021"\n[workspace]\n'
                '[dependencies]\ntorvane = { path = "%s" }\n' % os.path.abspath(os.path.join(checkout, "torvane")))
    with open(os.path.join(path, "src", "lib.rs"), "w") as f:
        f.write("use torvane as _;\n")
    subprocess.run(["cargo", "build", "-q"], cwd=path, env=env, check=True, stderr=subprocess.DEVNULL)
    return path


def one_build(path):
    subprocess.run(["cargo", "clean", "-q"], cwd=path, env=env, check=True)
    subprocess.run(["taskset", "-c", args.cpus, "cargo", "build", "-q", "--timings"], cwd=path, env=env, check=True,
                   stderr=subprocess.DEVNULL)
    html = open(os.path.join(path, "target", "cargo-timings", "cargo-timing.html")).read()
    units = json.loads(re.search(r"const UNIT_DATA = (\[.*?\]);", html, re.S).group(1))
    row = {}
    for unit in units:
        if unit["name"] not in ("torvane", "torvane-impl"):
            continue
        key = unit["name"] + (unit["target"] or " lib")
        row[key] = unit["duration"]
        row[unit["name"] + " sum"] = row.get(unit["name"] + " sum", 0) + unit["duration"]
        row["wall"] = max(row.get("wall", 0), unit["start"] + unit["duration"])
    return row


crates = [crate_for(i, c) for i, c in enumerate(args.checkouts)]
rows = [[] for _ in crates]
for r in range(args.runs):
    for i, path in enumerate(crates):
        rows[i].append(one_build(path))
keys = [k for k in rows[0][0]]
print("%-32s" % "median of %d (s)" % args.runs + "".join("%12s" % os.path.basename(os.path.abspath(c)) for c in args.checkouts))
for key in sorted(keys):
    print("%-32s" % key + "".join("%12.3f" % statistics.median(row[key] for row in rs) for rs in rows))
