#!/usr/bin/env bash
# Jobs through the real kestrin binary onto "Print to PDF", next to other tools on the
# same inputs in the same run.
#   usage: bench/jobs_pdf_bench.sh BUILD_DIR [INPUTS_DIR]
# BUILD_DIR holds a Release build (src/spooler/kestrin, tools/kestrin-rasterenc,
# tools/kestrin-benchinputs); INPUTS_DIR (default /tmp/bench-inputs) is what
# bench/make-inputs.sh writes, made first when it is missing.
#  - the 200,000-line report: kestrin to PDF; enscript (Courier 10, one-inch margins) to
#    PostScript, then ps2pdf to PDF.
#  - a 50-page raster job of the A4 600 dpi document pages (the pages in turn): time per
#    page, PDF bytes per page, peak memory; the same for 10 pages to show how memory
#    grows; then 10 pages each of the halftone and the random pages.
# SKIP_TEXT=1 measures the raster jobs only.
set -euo pipefail
build=$(cd "${1:?usage: jobs_pdf_bench.sh BUILD_DIR [INPUTS_DIR]}" && pwd)
inputs=${2:-/tmp/bench-inputs}
here=$(cd "$(dirname "$0")" && pwd)
"$here/install-deps.sh"
[ -s "$inputs/text/large.txt" ] || "$here/make-inputs.sh" "$inputs" "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command under /usr/bin/time; prints "<seconds> <peak KiB>".
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1
  cat "$work/time"
}

# Runs kestrin on one job file; the PDF lands in $work/home/PDF.
run_kestrin() {
  rm -rf "$work/run" "$work/home"
  mkdir -p "$work/run/PRINT" "$work/home" "$work/runtime"
  cp "$build/src/spooler/kestrin" "$work/run/"
  cp "$1" "$work/run/PRINT/$2"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" \
    CUPS_SERVER="$work/no-cups.sock" LC_ALL=C QT_QPA_PLATFORM=offscreen \
    measure "$work/run/kestrin" x
}

pages_of() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }

if [ "${SKIP_TEXT:-0}" = 0 ]; then
report=$inputs/text/large.txt
read -r secs kib < <(run_kestrin "$report" report.txt)
pdf=$(ls "$work"/home/PDF/*.pdf)
pages=$(pages_of "$pdf")
echo "text, kestrin to PDF:      ${secs} s, ${pages} pages, $(awk "BEGIN {printf \"%.0f\", $pages / $secs}") pages/s, peak ${kib} KiB"
read -r es ekib < <(measure enscript -B -f Courier10 --margins=72:72:72:72 -p "$work/report.ps" "$report")
read -r ps pkib < <(measure ps2pdf "$work/report.ps" "$work/report.pdf")
echo "text, enscript to PS:      ${es} s, peak ${ekib} KiB"
echo "text, then ps2pdf to PDF:  ${ps} s ($(awk "BEGIN {print $es + $ps}") s together), $(pages_of "$work/report.pdf") pages, peak ${pkib} KiB"

fi

# Prints the figures of a raster job of `count` pages from the PBM pages in `kind`,
# taken in turn.
raster_job() {  # kind count
  local sources=("$inputs/pages/$1"/p*.pbm) list=()
  for i in $(seq 0 $(($2 - 1))); do list+=("${sources[$((i % ${#sources[@]}))]}"); done
  "$build/tools/kestrin-rasterenc" "$work/job.bin" "${list[@]}"
  read -r secs kib < <(run_kestrin "$work/job.bin" job.bin)
  pdf=$(ls "$work"/home/PDF/*.pdf)
  bytes=$(stat -c %s "$pdf")
  echo "raster, $2 $1 pages: $(awk "BEGIN {printf \"%.0f\", 1000 * $secs / $2}") ms/page," \
       "$(awk "BEGIN {printf \"%.1f\", $bytes / $2 / 1024}") KiB/page, peak ${kib} KiB, $(pages_of "$pdf") pages"
}

raster_job a4-600 10
raster_job a4-600 50
raster_job a4-600-halftone 10
raster_job a4-600-random 10
