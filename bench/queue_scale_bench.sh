#!/usr/bin/env bash
# A backlog of small text jobs through the real kestrin binary onto "Print to PDF", one
# queue run per size, all sizes in one invocation so the figures compare.
#   usage: bench/queue_scale_bench.sh KESTRIN_BINARY [COUNT...]   (default 1000 3000 10000)
# Prints per size: the run's wall time, its ratio to the first size's time, the
# PDFs written and the jobs left (0 when every job printed).
set -euo pipefail
binary=$(realpath "${1:?usage: queue_scale_bench.sh KESTRIN_BINARY [COUNT...]}")
shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000 3000 10000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

first=
for count in "${counts[@]}"; do
  rm -rf "$work/run" "$work/home"
  mkdir -p "$work/run/PRINT" "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"
  cp "$binary" "$work/run/kestrin"
  # The printing backends the program loads from its own folder (none in builds from before).
  for module in "$(dirname "$binary")"/kestrin-*.so; do
    if [ -f "$module" ]; then cp "$module" "$work/run/"; fi
  done
  # Jobs one second apart in age, oldest first by name as well.
  "$(dirname "$0")/write_text_jobs.py" "$work/run/PRINT" "$count"
  start=$(date +%s.%N)
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.state" \
    XDG_RUNTIME_DIR="$work/runtime" CUPS_SERVER="$work/no-cups.sock" LC_ALL=C QT_QPA_PLATFORM=offscreen \
    "$work/run/kestrin" x
  end=$(date +%s.%N)
  secs=$(awk "BEGIN {printf \"%.2f\", $end - $start}")
  [ -n "$first" ] || first=$secs
  pdfs=$(find "$work/home/PDF" -name '*.pdf' | wc -l)
  left=$(find "$work/run/PRINT" -type f | wc -l)
  echo "$count jobs: ${secs} s, $(awk "BEGIN {printf \"%.1f\", $secs / $first}")x the first size, $pdfs PDFs, $left jobs left"
done
