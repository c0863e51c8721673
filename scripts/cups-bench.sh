#!/usr/bin/env bash
# Times queue runs of the built kestrin binary ("kestrin x"), each in a fresh
# sandbox, median of RUNS runs (default 10), in milliseconds:
#   empty spool folder, no CUPS scheduler reachable
#   empty spool folder, CUPS reachable
#   one one-page text job onto KestrinLetter, until the CUPS job is queued
#   one one-page raster job (a 1200 x 800 label of the benchmark inputs) onto
#   KestrinLetter, until the CUPS job is queued
# The program exits once CUPS has taken the job, so a run's time is the time from the
# start to the queued job. The scheduler is the one CUPS_SERVER names; without it, and
# as root, this starts a test scheduler of its own (scripts/cups.sh) for the runs and
# stops it afterwards.
#   scripts/cups-bench.sh [path/to/build]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
binary=$build/src/spooler/kestrin
runs=${RUNS:-10}
work=$(mktemp -d)
cups_folder=
cleanup() {
  if [ -n "$cups_folder" ]; then "$here/cups.sh" stop "$cups_folder" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${CUPS_SERVER:-}" ]; then
  cups_folder=$(mktemp -d /tmp/kestrin-cups-XXXXXX)
  "$here/cups.sh" start "$cups_folder"
  export CUPS_SERVER=$cups_folder/cups.sock
fi

inputs=${KESTRIN_BENCH_INPUTS:-/tmp/bench-inputs}
[ -s "$inputs/pages/label-300/p01.pbm" ] || "$here/../bench/make-inputs.sh" "$inputs" "$build"
"$build/tools/kestrin-rasterenc" "$work/page.ras" "$inputs/pages/label-300/p01.pbm"

one_run() {  # job-file-or-empty cups_server-or-empty
  local root=$work/run
  rm -rf "$root"
  mkdir -p "$root/bin/PRINT" "$root/config/quillon" "$root/runtime"
  chmod 700 "$root/runtime"
  cp "$binary" "$root/bin/kestrin"
  # The printing backends the program loads from its own folder (none in builds from before).
  for module in "$(dirname "$binary")"/kestrin-*.so; do
    if [ -f "$module" ]; then cp "$module" "$root/bin/"; fi
  done
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n"Printer"="KestrinLetter"\r\n"Copies"=dword:00000001\r\n' \
    > "$root/config/quillon/user.reg"
  [ -n "$1" ] && cp "$1" "$root/bin/PRINT/"
  local server=(CUPS_SERVER="${2:-$CUPS_SERVER}")
  local start end
  start=$(date +%s%N)
  env -u DISPLAY -u LPDEST -u PRINTER HOME="$root" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime" \
    QT_QPA_PLATFORM=offscreen LC_ALL=C "${server[@]}" "$root/bin/kestrin" x
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

measure() {  # label job-file-or-empty cups_server-or-empty
  local times
  times=$(for _ in $(seq 1 "$runs"); do one_run "$2" "$3"; done)
  printf '%-48s %6s ms (median of %d)\n' "$1" "$(echo "$times" | median)" "$runs"
}

printf 'Hello\r\n' > "$work/note.txt"
measure "empty spool folder, no CUPS reachable" "" "$work/no-cups.sock"
measure "empty spool folder, CUPS reachable" "" ""
measure "one-page text job, to queued on KestrinLetter" "$work/note.txt" ""
measure "one-page raster job, to queued on KestrinLetter" "$work/page.ras" ""
