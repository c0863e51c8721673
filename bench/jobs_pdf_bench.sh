#!/usr/bin/env bash
# Jobs through the real kestrin binary onto "Print to PDF", next to other tools on the
# same inputs in the same run.
#   usage: bench/jobs_pdf_bench.sh BUILD_DIR [INPUTS_DIR]
# BUILD_DIR holds a Release build (src/spooler/kestrin, tools/kestrin-rasterenc);
# INPUTS_DIR is what /work/shared/bench/make-inputs.sh wrote (default /tmp/bench-inputs).
#  - the 200,000-line report: kestrin to PDF; enscript (Courier 10, one-inch margins) to
#    PostScript, then ps2pdf to PDF.
#  - a 50-page raster job of the A4 600 dpi pages (the pages in turn): time per
#    page, PDF bytes per page, peak memory, the filters chosen; the same for 10 pages to
#    show how memory grows. Next to it the fax pipeline on the same pages: pnmtotiff -g4,
#    tiffcp, tiff2pdf (Debian: netpbm, libtiff-tools). REPEAT alternating runs (default 3),
#    medians.
# SKIP_TEXT=1 measures the raster job only.
set -euo pipefail
build=$(cd "${1:?usage: jobs_pdf_bench.sh BUILD_DIR [INPUTS_DIR]}" && pwd)
inputs=${2:-/tmp/bench-inputs}
# The tools compared against, installed when missing (as root, Debian).
for tool in pnmtotiff:netpbm tiffcp:libtiff-tools tiff2pdf:libtiff-tools enscript:enscript ps2pdf:ghostscript; do
  command -v "${tool%%:*}" >/dev/null || apt-get install -y "${tool#*:}" >/dev/null
done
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

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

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

shopt -s nullglob
sources=()
for f in "$inputs"/pages/a4-600/p*.pbm; do
  [ -e "${f%.pbm}.mvg" ] || sources+=("$f")  # a page still being drawn is left out
done
# The peer: each page to a G4 TIFF (pnmtotiff), the pages into one TIFF (tiffcp), that
# to PDF (tiff2pdf). Prints "<seconds> <peak KiB>".
peer_g4() {
  rm -rf "$work/peer"; mkdir -p "$work/peer"
  cat > "$work/peer/run.sh" <<'PEER'
set -e
out=$1; shift
n=0
for page in "$@"; do n=$((n + 1)); pnmtotiff -g4 "$page" > "$out/p$(printf %03d $n).tif"; done
tiffcp "$out"/p*.tif "$out/all.tif"
tiff2pdf -o "$out/all.pdf" "$out/all.tif"
PEER
  measure bash "$work/peer/run.sh" "$work/peer" "$@"
}

for count in 10 50; do
  list=()
  for i in $(seq 0 $((count - 1))); do list+=("${sources[$((i % ${#sources[@]}))]}"); done
  "$build/tools/kestrin-rasterenc" "$work/job.bin" "${list[@]}"
  # Alternating runs, medians: the machine is shared.
  kestrin_times=() peer_times=()
  for run in $(seq 1 "${REPEAT:-3}"); do
    read -r secs kib < <(run_kestrin "$work/job.bin" job.bin)
    kestrin_times+=("$secs")
    if [ "$count" = 50 ]; then
      read -r psecs pkib < <(peer_g4 "${list[@]}")
      peer_times+=("$psecs")
    fi
  done
  pdf=$(ls "$work"/home/PDF/*.pdf)
  bytes=$(stat -c %s "$pdf")
  secs=$(median "${kestrin_times[@]}")
  echo "raster, ${count} A4 600 dpi pages: $(awk "BEGIN {printf \"%.1f\", 1000 * $secs / $count}") ms/page," \
       "$(awk "BEGIN {printf \"%.1f\", $bytes / $count / 1024}") KiB/page, peak ${kib} KiB, $(pages_of "$pdf") pages" \
       "($(pdfimages -list "$pdf" | awk 'NR > 2 {print $9}' | sort | uniq -c | tr -s ' ' | paste -sd,))"
  if [ "$count" = 50 ]; then
    psecs=$(median "${peer_times[@]}")
    pbytes=$(stat -c %s "$work/peer/all.pdf")
    echo "raster, the same through pnmtotiff -g4, tiffcp, tiff2pdf: $(awk "BEGIN {printf \"%.1f\", 1000 * $psecs / $count}") ms/page," \
         "$(awk "BEGIN {printf \"%.1f\", $pbytes / $count / 1024}") KiB/page, peak ${pkib} KiB;" \
         "kestrin/peer time $(awk "BEGIN {printf \"%.3f\", $secs / $psecs}")"
  fi
done
