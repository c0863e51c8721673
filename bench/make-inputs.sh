#!/usr/bin/env bash
# Writes the benchmark inputs (what they are: tools/benchinputs.cpp, bench/README.md).
#   usage: bench/make-inputs.sh [OUTDIR] [BUILD_DIR]
# OUTDIR defaults to /tmp/bench-inputs, where the benchmarks look unless
# KESTRIN_BENCH_INPUTS says otherwise; BUILD_DIR (default build/) holds the built
# tools/kestrin-benchinputs. Pages already there are kept, so a second run is quick.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-/tmp/bench-inputs}
build=${2:-$here/../build}
generator=$build/tools/kestrin-benchinputs
[ -x "$generator" ] || cmake --build "$build" --target kestrin-benchinputs >/dev/null
"$generator" "$out"
