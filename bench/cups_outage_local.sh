#!/usr/bin/env bash
# An outage of the local test scheduler in the middle of a backlog: JOBS small text
# jobs wait in a spool folder whose stored printer is the scheduler's queue KestrinPDF;
# a host loop starts the program again after every failed run (as a host does on its
# next batch) while the scheduler is stopped for OUTAGE seconds and started again.
# Counted at the end, from what the scheduler and the folders hold:
#   printed   distinct jobs that CUPS completed (cups-pdf wrote them), and how many twice
#   to PDF    documents that went to "Print to PDF" ($HOME/PDF) instead
#   waiting   jobs still in the spool folder
#   lost      jobs neither printed by CUPS nor waiting (those to PDF included)
# The scheduler is one of the script's own (scripts/cups.sh, in a temporary folder,
# stopped and removed at the end); only its socket is used, no network.
#
#   bench/cups_outage_local.sh KESTRIN [JOBS] [OUTAGE] [AFTER]
#
# The scheduler stops AFTER seconds (default 1) after the host loop starts.
#
# KESTRIN is the program with its modules (kestrin-*.so) beside it; all are copied. Run as
# root (the scheduler needs it).
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/.." && pwd)
program=${1:?usage: $0 KESTRIN [JOBS] [OUTAGE] [AFTER]}
jobs=${2:-50}
outage=${3:-10}
after=${4:-1}
work=$(mktemp -d)
scheduler=$(mktemp -d /tmp/kestrin-outage-cups-XXXXXX)
cleanup() {
  "$root_dir/scripts/cups.sh" stop "$scheduler" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"$root_dir/scripts/cups.sh" start "$scheduler"
export CUPS_SERVER=$scheduler/cups.sock

mkdir -p "$work"/{app/PRINT,home,config/quillon,xdg,run,state}
chmod 700 "$work/run"
cp "$program" "$work/app/kestrin"
cp "$(dirname "$program")"/kestrin-*.so "$work/app/"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quillon\\Debug]\r\n"ExceptionLogging"=dword:00000001\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n"Printer"="KestrinPDF"\r\n"Copies"=dword:00000001\r\n\r\n' \
  > "$work/config/quillon/user.reg"
# Job i holds i lines, so its printed copy is known by its line count (cups-pdf's
# output keeps the lines, not the text). At most 50 jobs: one page each.
[ "$jobs" -le 50 ] || { echo "at most 50 jobs" >&2; exit 2; }
for i in $(seq 1 "$jobs"); do
  file=$work/app/PRINT/job$(printf %04d "$i").txt
  for k in $(seq 1 "$i"); do printf 'outage job %d line %d\r\n' "$i" "$k"; done > "$file"
  touch -d "@$((1700000000 + 2 * i))" "$file"
done

run_once() {
  env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/xdg" \
    XDG_RUNTIME_DIR="$work/run" XDG_STATE_HOME="$work/state" CUPS_SERVER="$CUPS_SERVER" LC_ALL=C \
    QT_QPA_PLATFORM=offscreen "$work/app/kestrin" x >/dev/null 2>&1
}

# The host: runs until the folder is empty, at most 2000 times, 0.2 s after a failure.
runs=0 failed=0
host() {
  while [ -n "$(ls -A "$work/app/PRINT")" ] && [ "$runs" -lt 2000 ]; do
    runs=$((runs + 1))
    if ! run_once; then failed=$((failed + 1)); sleep 0.2; fi
  done
  echo "$runs $failed" > "$work/host.out"
}
host &
host_pid=$!
sleep "$after"
kill -TERM "$(cat "$scheduler/cupsd.pid")"
while [ -S "$scheduler/cups.sock" ]; do sleep 0.05; done
stopped=$(date +%s.%N)
sleep "$outage"
"$root_dir/scripts/cups.sh" start "$scheduler" >/dev/null
started=$(date +%s.%N)
wait "$host_pid"

# Every job CUPS has completed, then its text as cups-pdf wrote it.
for _ in $(seq 1 1200); do
  lpstat -W not-completed -o 2>/dev/null | grep -q . || break
  sleep 0.1
done
printed=$(for pdf in "$scheduler"/cups-pdf/*/*.pdf; do
  [ -f "$pdf" ] && pdftotext -layout "$pdf" - 2>/dev/null | grep -c '[^[:space:]]' || true
done | sort -n)
distinct=$(printf '%s\n' "$printed" | sort -u | grep -c . || true)
total=$(printf '%s\n' "$printed" | grep -c . || true)
to_pdf=$( (ls "$work/home/PDF" 2>/dev/null || true) | wc -l)
waiting=$(ls -A "$work/app/PRINT" | wc -l)
read -r runs failed < "$work/host.out"
echo "jobs $jobs, scheduler stopped for $(echo "$started - $stopped" | bc) s"
echo "runs $runs (failed $failed)"
echo "printed $distinct distinct, $((total - distinct)) twice; to PDF $to_pdf; waiting $waiting;" \
  "lost $((jobs - distinct - waiting))"
grep -o 'Exception [A-Za-z]*' "$work/app/kestrin.log" 2>/dev/null | sort | uniq -c || true
