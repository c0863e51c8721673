#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan, leak detection on) and runs each
# one for SECONDS seconds, one target after the other (default 60), starting from the
# seed corpus in fuzz/corpus/<target>/. New inputs found go to a working corpus in the
# build folder, so the repository keeps only the small seeds. Prints the executions,
# the working corpus size and the outcome of every target; exits 1 when any target
# found a fault (its reproducer is then in build-fuzz/fuzz-work/<target>/).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 600 raster
#
# KESTRIN_FUZZ_RUNS=N ends each target after N executions instead (SECONDS still caps).
set -euo pipefail

seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRIN_FUZZ_BUILD:-$root/build-fuzz}

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in "$root"/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
fi

mkdir -p "$build"
if ! { CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DKESTRIN_FUZZ=ON -DKESTRIN_BUILD_TESTS=OFF \
         -DKESTRIN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"; } >"$build/fuzz-build.log" 2>&1; then
  echo "building the fuzz targets failed, see $build/fuzz-build.log" >&2
  exit 2
fi

failed=0
printf '%-10s %12s %8s %s\n' target executions corpus outcome
for name in "${targets[@]}"; do
  work="$build/fuzz-work/$name"
  mkdir -p "$work/corpus"
  log="$work/last-run.log"
  outcome=clean
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
      ${KESTRIN_FUZZ_RUNS:+-runs=$KESTRIN_FUZZ_RUNS} -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$root/fuzz/corpus/$name" \
      >"$log" 2>&1 || { outcome="FAULT, see $log"; failed=1; }
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  corpus=$(find "$work/corpus" -type f | wc -l)
  printf '%-10s %12s %8s %s\n' "$name" "${executions:-?}" "$corpus" "$outcome"
done
exit $failed
