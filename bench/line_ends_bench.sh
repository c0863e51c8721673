#!/usr/bin/env bash
# Text jobs of the same report lines ended by CR LF, by LF alone and by CR alone, through
# one or more kestrin builds onto "Print to PDF": the time of each, which should not
# depend on the kind of line end (a splitter that looks for the next LF in the whole
# rest of the text at every lone CR takes time that grows with the square of the file).
#   usage: bench/line_ends_bench.sh BUILD [BUILD...]
# BUILD is a build folder (src/spooler/kestrin) or a folder holding kestrin and
# its modules (kestrin-*.so). LINES (default "200000 400000 800000 1600000") are the report
# lengths, made by tools/kestrin-benchinputs --report (GENERATOR, default that of the
# first build folder, else build/tools); REPEAT (default 3) runs of each, the builds
# alternating; medians of wall time and, in brackets, CPU time. A run is stopped after
# LIMIT seconds (default 300) and shown as ">LIMIT".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
(($#)) || { echo "usage: bench/line_ends_bench.sh BUILD [BUILD...]" >&2; exit 2; }
"$here/install-deps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/bench_runs.sh
. "$here/bench_runs.sh"
generator=${GENERATOR:-$1/tools/kestrin-benchinputs}
[ -x "$generator" ] || generator=$here/../build/tools/kestrin-benchinputs
limit=${LIMIT:-300}

timed_run() {  # kestrin job -> "wall CPU" seconds, or ">limit >limit"
  local out secs kib cpu
  if out=$(timeout "$limit" bash -c "$(declare -f measure run_text_job); work='$work'; run_text_job '$1' '$2'"); then
    read -r secs kib cpu <<<"$out"
    echo "$secs $cpu"
  else
    echo ">$limit >$limit"
  fi
}

printf '%-9s' lines
for build in "$@"; do for end in crlf lf cr; do printf ' %20s' "$(basename "$build"):$end"; done; done
echo
for lines in ${LINES:-200000 400000 800000 1600000}; do
  "$generator" --report "$lines" "$work/crlf.txt"
  tr -d '\r' <"$work/crlf.txt" >"$work/lf.txt"
  tr '\n' '\r' <"$work/lf.txt" >"$work/cr.txt"
  declare -A walls=() cpus=()
  for run in $(seq 1 "${REPEAT:-3}"); do
    for build in "$@"; do
      for end in crlf lf cr; do
        read -r secs cpu < <(timed_run "$(kestrin_of "$build")" "$work/$end.txt")
        walls[$build:$end]+="$secs " cpus[$build:$end]+="$cpu "
      done
    done
  done
  printf '%-9s' "$lines"
  for build in "$@"; do
    for end in crlf lf cr; do
      # shellcheck disable=SC2086
      if [[ ${walls[$build:$end]} == *">"* ]]; then
        printf ' %20s' ">$limit s"
      else
        printf ' %20s' "$(median ${walls[$build:$end]}) s ($(median ${cpus[$build:$end]}))"
      fi
    done
  done
  echo
  unset walls cpus
done
