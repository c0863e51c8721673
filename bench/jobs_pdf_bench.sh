#!/usr/bin/env bash
# Jobs through the real kestrin binary onto "Print to PDF", next to other tools on the
# same inputs in the same run.
#   usage: bench/jobs_pdf_bench.sh BUILD_DIR [INPUTS_DIR]
# BUILD_DIR holds a Release build (src/spooler/kestrin, tools/kestrin-rasterenc,
# tools/kestrin-benchinputs); INPUTS_DIR (default /tmp/bench-inputs) is what
# bench/make-inputs.sh writes, made first when it is missing.
#  - the 200,000-line report: kestrin to PDF; enscript (Courier 10, one-inch margins) to
#    PostScript, then ps2pdf to PDF. kestrin and enscript alternate REPEAT times
#    (default 3): medians of wall and CPU time, and their ratio.
#  - a 50-page raster job of the A4 600 dpi document pages (the pages in turn): time per
#    page, PDF bytes per page, peak memory; the same for 10 pages to show how memory
#    grows; then 10 pages each of the halftone and the random pages; with each, the
#    filters the images took. Next to the 50-page job the fax pipeline on the same
#    pages, REPEAT runs alternating with kestrin's: pnmtotiff -g4, tiffcp, tiff2pdf.
# SKIP_TEXT=1 measures the raster jobs only, SKIP_RASTER=1 the report only.
set -euo pipefail
build=$(cd "${1:?usage: jobs_pdf_bench.sh BUILD_DIR [INPUTS_DIR]}" && pwd)
inputs=${2:-/tmp/bench-inputs}
here=$(cd "$(dirname "$0")" && pwd)
"$here/install-deps.sh"
[ -s "$inputs/text/large.txt" ] || "$here/make-inputs.sh" "$inputs" "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure, median
# shellcheck source=bench/bench_runs.sh
. "$here/bench_runs.sh"
ratio() { awk "BEGIN {printf \"%.2f\", $1 / $2}"; }

# Runs kestrin on one job file; the PDF lands in $work/home/PDF.
run_kestrin() {
  rm -rf "$work/run" "$work/home"
  mkdir -p "$work/run/PRINT" "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"  # a runtime folder of its own only when private: no other run shares its lock
  cp "$build/src/spooler/kestrin" "$build"/src/spooler/kestrin-*.so "$work/run/"
  cp "$1" "$work/run/PRINT/$2"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" \
    CUPS_SERVER="$work/no-cups.sock" LC_ALL=C QT_QPA_PLATFORM=offscreen \
    measure "$work/run/kestrin" x
}

pages_of() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }

if [ "${SKIP_TEXT:-0}" = 0 ]; then
report=$inputs/text/large.txt
k_wall=() k_cpu=() e_wall=() e_cpu=()
for run in $(seq 1 "${REPEAT:-3}"); do
  read -r secs kib cpu < <(run_kestrin "$report" report.txt)
  k_wall+=("$secs") k_cpu+=("$cpu")
  read -r es ekib ecpu < <(measure enscript -B -f Courier10 --margins=72:72:72:72 -p "$work/report.ps" "$report")
  e_wall+=("$es") e_cpu+=("$ecpu")
done
pdf=$(ls "$work"/home/PDF/*.pdf)
pages=$(pages_of "$pdf")
secs=$(median "${k_wall[@]}") cpu=$(median "${k_cpu[@]}") es=$(median "${e_wall[@]}") ecpu=$(median "${e_cpu[@]}")
echo "text, kestrin to PDF:      ${secs} s (CPU ${cpu} s), ${pages} pages, $(awk "BEGIN {printf \"%.0f\", $pages / $secs}") pages/s, peak ${kib} KiB"
echo "text, enscript to PS:      ${es} s (CPU ${ecpu} s), peak ${ekib} KiB; kestrin/enscript wall $(ratio "$secs" "$es"), CPU $(ratio "$cpu" "$ecpu")"
read -r ps pkib pcpu < <(measure ps2pdf "$work/report.ps" "$work/report.pdf")
echo "text, then ps2pdf to PDF:  ${ps} s ($(awk "BEGIN {print $es + $ps}") s together), $(pages_of "$work/report.pdf") pages, peak ${pkib} KiB"
fi

# The fax pipeline: each page to a G4 TIFF (pnmtotiff), the pages into one TIFF
# (tiffcp), that to PDF (tiff2pdf). Prints what measure prints.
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

# Prints the figures of a raster job of `count` pages from the PBM pages in `kind`,
# taken in turn; with `peer` set, the fax pipeline's beside them.
raster_job() {  # kind count [peer]
  local sources=("$inputs/pages/$1"/p*.pbm) list=() walls=() cpus=() peer_walls=()
  for i in $(seq 0 $(($2 - 1))); do list+=("${sources[$((i % ${#sources[@]}))]}"); done
  "$build/tools/kestrin-rasterenc" "$work/job.bin" "${list[@]}"
  for run in $(seq 1 "${REPEAT:-3}"); do
    read -r secs kib cpu < <(run_kestrin "$work/job.bin" job.bin)
    walls+=("$secs") cpus+=("$cpu")
    if [ -n "${3:-}" ]; then
      read -r psecs pkib pcpu < <(peer_g4 "${list[@]}")
      peer_walls+=("$psecs")
    fi
  done
  secs=$(median "${walls[@]}") cpu=$(median "${cpus[@]}")
  pdf=$(ls "$work"/home/PDF/*.pdf)
  bytes=$(stat -c %s "$pdf")
  echo "raster, $2 $1 pages: $(awk "BEGIN {printf \"%.1f\", 1000 * $secs / $2}") ms/page" \
       "(CPU $(awk "BEGIN {printf \"%.1f\", 1000 * $cpu / $2}")), $(awk "BEGIN {printf \"%.1f\", $bytes / $2 / 1024}") KiB/page," \
       "peak ${kib} KiB, $(pages_of "$pdf") pages, filters:" \
       "$(pdfimages -list "$pdf" | awk 'NR > 2 {print $9}' | sort | uniq -c | awk '{printf "%s %s ", $1, $2}')"
  if [ -n "${3:-}" ]; then
    psecs=$(median "${peer_walls[@]}")
    echo "  the same through pnmtotiff -g4, tiffcp, tiff2pdf: $(awk "BEGIN {printf \"%.1f\", 1000 * $psecs / $2}") ms/page," \
         "$(awk "BEGIN {printf \"%.1f\", $(stat -c %s "$work/peer/all.pdf") / $2 / 1024}") KiB/page, peak ${pkib} KiB;" \
         "kestrin/pipeline time $(ratio "$secs" "$psecs")"
  fi
}

[ "${SKIP_RASTER:-0}" = 0 ] || exit 0
raster_job a4-600 10
raster_job a4-600 50 peer
raster_job a4-600-halftone 10
raster_job a4-600-random 10
