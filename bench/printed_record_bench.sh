#!/usr/bin/env bash
# The record of printed jobs whose files cannot be deleted, through the real kestrin
# binary onto "Print to PDF". Needs root: each run sees its PRINT folder read-only
# through a bind mount in a mount namespace of its own, so nothing outlives it.
#   usage: bench/printed_record_bench.sh KESTRIN_BINARY [ROUNDS]   (default 3)
# 1. Two environments: one user (one HOME) with two installations, each run with its
#    own XDG_RUNTIME_DIR (desktop and cron), 20 undeletable jobs each, both started
#    together; then one more run of each. Per round: the record's entries and the
#    jobs kept from printing again out of 40.
# 2. 1,000 undeletable jobs against 1,000 deletable ones: one run each, wall time.
set -euo pipefail
binary=$(realpath "${1:?usage: printed_record_bench.sh KESTRIN_BINARY [ROUNDS]}")
rounds=${2:-3}
[ "$(id -u)" = 0 ] || { echo "needs root (read-only bind mounts)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

install() {  # FOLDER: the program and its module in FOLDER/app, jobs in FOLDER/app/PRINT
  mkdir -p "$1/app/PRINT" "$1/runtime"
  chmod 700 "$1/runtime"
  cp "$binary" "$1/app/kestrin"
  for module in "$(dirname "$binary")"/kestrin-*.so; do
    if [ -f "$module" ]; then cp "$module" "$1/app/"; fi
  done
}

jobs() {  # FOLDER COUNT: COUNT text jobs, a minute old and older
  python3 "$(dirname "$0")/write_text_jobs.py" "$1" "$2"
}

run() {  # INSTALLATION READONLY: one queue run of the user whose home is $work/home
  local folder=$1 spool=$1/app/PRINT
  local mounts=":"
  if [ "$2" = ro ]; then mounts="mount --bind '$spool' '$spool' && mount -o remount,bind,ro '$spool'"; fi
  unshare -m --propagation private sh -c "$mounts && exec env HOME='$work/home' XDG_RUNTIME_DIR='$folder/runtime' \
    CUPS_SERVER='$work/no-cups.sock' LC_ALL=C QT_QPA_PLATFORM=offscreen '$folder/app/kestrin' x"
}

pdfs() { find "$work/home/PDF" -name '*.pdf' 2>/dev/null | wc -l; }

entries() {  # what the record holds, in either of its layouts
  local state=$work/home/.local/state/quillon
  if [ -d "$state/printed" ]; then find "$state/printed" -mindepth 1 | wc -l
  elif [ -f "$state/kestrin-printed" ]; then wc -l <"$state/kestrin-printed"
  else echo 0; fi
}

echo "two environments, 20 undeletable jobs each, started together:"
for round in $(seq "$rounds"); do
  rm -rf "$work/home" "$work/desk" "$work/cron" "$work/gate"
  mkdir -p "$work/home"
  for where in desk cron; do install "$work/$where"; jobs "$work/$where/app/PRINT" 20; done
  mkfifo "$work/gate"
  for where in desk cron; do (read -r _ <"$work/gate" || true; run "$work/$where" ro) & done
  sleep 0.5
  : >"$work/gate"
  wait
  first=$(pdfs)
  kept=$(entries)
  for where in desk cron; do run "$work/$where" ro; done
  again=$(($(pdfs) - first))
  echo "  round $round: $first printed, record holds $kept of 40, $((40 - again)) of 40 not printed again"
done

echo "1,000 jobs, one run:"
for kind in deletable undeletable; do
  rm -rf "$work/home" "$work/one"
  mkdir -p "$work/home"
  install "$work/one"
  jobs "$work/one/app/PRINT" 1000
  mode=rw
  [ "$kind" = undeletable ] && mode=ro
  start=$(date +%s.%N)
  run "$work/one" "$mode"
  end=$(date +%s.%N)
  echo "  $kind: $(awk "BEGIN {printf \"%.2f\", $end - $start}") s, $(pdfs) PDFs, record holds $(entries)"
done
