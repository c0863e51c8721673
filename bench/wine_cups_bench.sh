#!/usr/bin/env bash
# Times one text job and one raster job through the Windows build under Wine and
# through the Linux build, in the same run, onto the same cups-pdf queue of a CUPS
# scheduler of the benchmark's own (scripts/cups.sh, in a temporary folder, stopped and
# removed after the run, so that a long job never holds up anybody else's queues), and
# splits each time into the program's share and the share of CUPS's filters and
# cups-pdf:
#   program   from the start of the queue run to its end (the job handed to CUPS);
#             under Wine this holds Wine's start, its GDI and the PostScript driver;
#             with the program's peak memory (the Wine process that runs kestrin.exe)
#   CUPS      from then until CUPS reports the job completed (cups-pdf has written it)
# Per page: the total divided by the pages cups-pdf wrote. Last, the run of each build
# on an empty spool folder (Wine's start with a warm wineserver, next to the Linux
# binary's).
#
#   bench/wine_cups_bench.sh LINUX_KESTRIN KESTRIN_EXE TEXT_JOB RASTER_JOB
#
# LINUX_KESTRIN is the Linux program with its backend modules (kestrin-*.so) beside
# it (build/src/spooler/kestrin); both are copied.
# TEXT_JOB and RASTER_JOB are the benchmark inputs (make-inputs.sh: text/large.txt or a
# slice of it, and a raster job made from its pages with kestrin-rasterenc). WINEPREFIX
# must name a prefix made by scripts/wine-prefix.sh, whose wineserver this keeps warm
# for the runs. Run as root (the scheduler needs it).
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/.." && pwd)
linux=${1:?usage: $0 LINUX_KESTRIN KESTRIN_EXE TEXT_JOB RASTER_JOB}
windows=${2:?}
text_job=${3:?}
raster_job=${4:?}
: "${WINEPREFIX:?WINEPREFIX must name a Wine prefix (scripts/wine-prefix.sh)}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
queue=KestrinPDF
work=$(mktemp -d)
scheduler=$(mktemp -d /tmp/kestrin-bench-cups-XXXXXX)
cleanup() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  "$root_dir/scripts/cups.sh" stop "$scheduler" || true
  rm -rf "$work"
}
trap cleanup EXIT
"$root_dir/scripts/cups.sh" start "$scheduler"
export CUPS_SERVER=$scheduler/cups.sock
wineserver -p </dev/null >/dev/null 2>&1 || true

now() { date +%s.%N; }

# The Linux program and its backend module into a folder.
install_linux() { cp "$linux" "$1/kestrin" && cp "$(dirname "$linux")"/kestrin-*.so "$1/"; }
latest_job() { lpstat -W all -o "$queue" 2>/dev/null | sed -n 's/^[^ ]*-\([0-9]*\) .*/\1/p' | sort -n | tail -1; }

# Waits until CUPS has finished job $1; prints the time it finished.
wait_completed() {
  while lpstat -W not-completed -o "$queue" 2>/dev/null | grep -q -- "-$1 "; do sleep 0.05; done
  now
}

# The pages of the cups-pdf file of job $1.
pages_of() {
  local pdf
  pdf=$(ls -t "$scheduler"/cups-pdf/*/*"-job_$1.pdf" 2>/dev/null | head -1)
  pdfinfo "$pdf" | sed -n 's/^Pages: *//p'
}

run_linux() {  # job file
  local root=$work/linux
  rm -rf "$root"
  mkdir -p "$root/bin/PRINT" "$root/config/quillon" "$root/runtime"
  chmod 700 "$root/runtime"
  install_linux "$root/bin"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n"Printer"="%s"\r\n"Copies"=dword:00000001\r\n' \
    "$queue" > "$root/config/quillon/user.reg"
  cp "$1" "$root/bin/PRINT/"
  env -u DISPLAY -u LPDEST -u PRINTER HOME="$root" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime" \
    QT_QPA_PLATFORM=offscreen LC_ALL=C /usr/bin/time -f %M -o "$work/peak" "$root/bin/kestrin" x
}

run_windows() {  # job file
  local root=$work/windows
  rm -rf "$root"
  mkdir -p "$root/PRINT"
  cp "$windows" "$root/kestrin.exe"
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n"Printer"="%s"\r\n"Copies"=dword:00000001\r\n' \
    "$queue" > "$work/settings.reg"
  env -u DISPLAY wine regedit /S "$work/settings.reg" </dev/null >/dev/null 2>&1
  cp "$1" "$root/PRINT/"
  env -u DISPLAY /usr/bin/time -f %M -o "$work/peak" wine "$root/kestrin.exe" x </dev/null
}

measure() {  # label build job-file
  local before start handed done job pages
  before=$(latest_job)
  start=$(now)
  "run_$2" "$3"
  handed=$(now)
  job=$(latest_job)
  [ "$job" != "$before" ] || { echo "$1: no CUPS job" >&2; return 1; }
  done=$(wait_completed "$job")
  pages=$(pages_of "$job")
  awk -v label="$1" -v s="$start" -v h="$handed" -v d="$done" -v p="$pages" -v peak="$(cat "$work/peak")" 'BEGIN {
    total = d - s; program = h - s; cups = d - h
    printf "%-30s %4d pages  total %7.2f s  %6.1f ms/page   program %6.2f s (%3.0f%%, peak %.1f MiB)   CUPS %6.2f s (%3.0f%%)\n",
           label, p, total, 1000 * total / p, program, 100 * program / total, peak / 1024, cups, 100 * cups / total }'
}

measure "text job, Linux build" linux "$text_job"
measure "text job, kestrin.exe / Wine" windows "$text_job"
measure "raster job, Linux build" linux "$raster_job"
measure "raster job, kestrin.exe / Wine" windows "$raster_job"

# What a run costs with nothing to print: each build on an empty spool folder (for
# kestrin.exe, Wine's start with the wineserver already running).
empty_run() {  # label command...
  local start
  start=$(now)
  "${@:2}" </dev/null
  awk -v label="$1" -v s="$start" -v e="$(now)" 'BEGIN { printf "%-30s %.3f s\n", label, e - s }'
}
mkdir -p "$work/empty/bin/PRINT" "$work/empty/runtime" "$work/empty-exe/PRINT"
chmod 700 "$work/empty/runtime"
install_linux "$work/empty/bin"
cp "$windows" "$work/empty-exe/kestrin.exe"
for _ in 1 2 3; do
  empty_run "empty run, Linux build" env -u DISPLAY HOME="$work/empty" XDG_CONFIG_HOME="$work/empty/config" \
    XDG_RUNTIME_DIR="$work/empty/runtime" QT_QPA_PLATFORM=offscreen "$work/empty/bin/kestrin" x
  empty_run "empty run, kestrin.exe / Wine" env -u DISPLAY wine "$work/empty-exe/kestrin.exe" x
done
