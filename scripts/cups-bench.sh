#!/usr/bin/env bash
# Times queue runs of the built kestrin binary ("kestrin x"), each in a fresh
# sandbox, median of RUNS runs (default 10), in milliseconds:
#   empty spool folder, no CUPS scheduler reachable
#   empty spool folder, CUPS reachable
#   one one-page text job onto KestrinLetter, until the CUPS job is queued
#   one one-page raster job onto KestrinLetter, until the CUPS job is queued
# The program exits once CUPS has taken the job, so a run's time is the time from the
# start to the queued job. Needs the queues of scripts/cups.sh for the last three.
#   scripts/cups-bench.sh [path/to/kestrin]
set -euo pipefail
binary=${1:-$(dirname "$0")/../build/src/spooler/kestrin}
runs=${RUNS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 1000 x 704 raster page, every third pixel column black.
python3 - "$work/page.ras" <<'EOF'
import sys
w, h = 1000, 704
black, white = bytes([0xFF] * (h // 8)), bytes(h // 8)
header = bytes([(w - 1) & 255, (w - 1) >> 8, (h - 1) & 255, (h - 1) >> 8])
open(sys.argv[1], "wb").write(header + b"".join(black if x % 3 == 0 else white for x in range(w)))
EOF

one_run() {  # job-file-or-empty cups_server-or-empty
  local root=$work/run
  rm -rf "$root"
  mkdir -p "$root/bin/PRINT" "$root/config/quillon" "$root/runtime"
  chmod 700 "$root/runtime"
  cp "$binary" "$root/bin/kestrin"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n"Printer"="KestrinLetter"\r\n"Copies"=dword:00000001\r\n' \
    > "$root/config/quillon/user.reg"
  [ -n "$1" ] && cp "$1" "$root/bin/PRINT/"
  local server=(); [ -n "$2" ] && server=(CUPS_SERVER="$2")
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
