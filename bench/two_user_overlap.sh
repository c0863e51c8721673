#!/usr/bin/env bash
# Two users' queue runs started together on one installation whose folder the second
# user may only pass through (mode 0711) while PRINT is open to both (mode 0777): root
# and uid 65534, each with its own home, runtime folder and "Print to PDF" output.
# Counts the jobs printed twice (PDFs written by both users beyond the jobs dropped).
#   usage: bench/two_user_overlap.sh KESTRIN_BINARY [JOBS] [ROUNDS]   (default 200 3; as root)
set -euo pipefail
binary=$(realpath "${1:?usage: two_user_overlap.sh KESTRIN_BINARY [JOBS] [ROUNDS]}")
jobs=${2:-200}
rounds=${3:-3}
[ "$(id -u)" -eq 0 ] || { echo "needs root: plays two users" >&2; exit 2; }
other=65534
work=$(mktemp -d /tmp/kestrin-overlap.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

for round in $(seq 1 "$rounds"); do
  rm -rf "$work/app" "$work/root" "$work/other"
  mkdir -p "$work/app/PRINT" "$work/root/run" "$work/other/run"
  cp "$binary" "$work/app/kestrin"
  for module in "$(dirname "$binary")"/kestrin-*.so; do
    if [ -f "$module" ]; then cp "$module" "$work/app/"; fi
  done
  chmod 711 "$work/app"
  chmod 777 "$work/app/PRINT"
  chmod 700 "$work/root/run" "$work/other/run"
  chown -R "$other:$other" "$work/other"
  "$(dirname "$0")/write_text_jobs.py" "$work/app/PRINT" "$jobs"
  # Runs the queue as the owner of $1 (a home), with that home's folders.
  run_as() {
    local home=$1 user=$2
    setpriv --reuid="$user" --regid="$user" --clear-groups env -i PATH=/usr/bin:/bin HOME="$home" \
      XDG_CONFIG_HOME="$home/.config" XDG_STATE_HOME="$home/.state" XDG_RUNTIME_DIR="$home/run" \
      CUPS_SERVER="$work/no-cups.sock" LC_ALL=C QT_QPA_PLATFORM=offscreen "$work/app/kestrin" x
  }
  start=$(date +%s.%N)
  run_as "$work/root" 0 & first=$!
  run_as "$work/other" "$other" & second=$!
  set +e
  wait "$first"; first_exit=$?
  wait "$second"; second_exit=$?
  set -e
  end=$(date +%s.%N)
  pdfs() { if [ -d "$1/PDF" ]; then find "$1/PDF" -name '*.pdf' | wc -l; else echo 0; fi; }
  root_pdfs=$(pdfs "$work/root")
  other_pdfs=$(pdfs "$work/other")
  left=$(find "$work/app/PRINT" -type f -name 'job*' | wc -l)
  echo "round $round: $(awk "BEGIN {printf \"%.2f\", $end - $start}") s; root $root_pdfs PDFs (exit $first_exit)," \
    "uid $other $other_pdfs PDFs (exit $second_exit); printed twice: $((root_pdfs + other_pdfs + left - jobs));" \
    "jobs left: $left"
done
