#!/usr/bin/env bash
# The 200,000-line report and a 2,000,000-line one through one or more kestrin builds
# onto "Print to PDF", next to enscript (Courier 10, one-inch margins) to PostScript on
# the same files: wall and CPU time and peak memory. Whether a text job's memory follows
# the size of its file shows in the two reports' peaks.
#   usage: bench/text_reports_bench.sh BUILD [BUILD...]
# BUILD is a build folder (src/spooler/kestrin) or a folder holding kestrin and
# its modules (kestrin-*.so). The reports are INPUTS_DIR/text/large.txt (INPUTS_DIR default
# /tmp/bench-inputs, made by bench/make-inputs.sh when missing) and
# INPUTS_DIR/text/report-2m.txt, made by tools/kestrin-benchinputs --report when
# missing. REPEAT (default 5) runs of each, builds and enscript alternating; medians
# (peak memory: the largest).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
(($#)) || { echo "usage: bench/text_reports_bench.sh BUILD [BUILD...]" >&2; exit 2; }
"$here/install-deps.sh"
inputs=${INPUTS_DIR:-/tmp/bench-inputs}
generator=$1/tools/kestrin-benchinputs
[ -x "$generator" ] || generator=$here/../build/tools/kestrin-benchinputs
[ -s "$inputs/text/large.txt" ] || "$here/make-inputs.sh" "$inputs" "$(dirname "$(dirname "$generator")")"
[ -s "$inputs/text/report-2m.txt" ] || "$generator" --report 2000000 "$inputs/text/report-2m.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/bench_runs.sh
. "$here/bench_runs.sh"

enscript_run() { measure enscript -B -f Courier10 --margins=72:72:72:72 -p "$work/report.ps" "$1"; }

echo "| report | program | wall s | CPU s | peak KiB | wall / enscript |"
echo "|---|---|---|---|---|---|"
for report in large.txt report-2m.txt; do
  file=$inputs/text/$report
  declare -A walls=() cpus=() peaks=()
  names=("$@" enscript)
  for run in $(seq 1 "${REPEAT:-5}"); do
    for name in "${names[@]}"; do
      if [ "$name" = enscript ]; then
        read -r secs kib cpu < <(enscript_run "$file")
      else
        read -r secs kib cpu < <(run_text_job "$(kestrin_of "$name")" "$file")
      fi
      walls[$name]+="$secs " cpus[$name]+="$cpu "
      peaks[$name]=$(( kib > ${peaks[$name]:-0} ? kib : ${peaks[$name]:-0} ))
    done
  done
  # shellcheck disable=SC2086
  enscript_wall=$(median ${walls[enscript]})
  for name in "${names[@]}"; do
    # shellcheck disable=SC2086
    wall=$(median ${walls[$name]}) cpu=$(median ${cpus[$name]})
    echo "| $report | $name | $wall | $cpu | ${peaks[$name]} | $(awk "BEGIN {printf \"%.2f\", $wall / $enscript_wall}") |"
  done
  unset walls cpus peaks
done
echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
