#!/usr/bin/env bash
# The print server goes away while the workstations print through it, and comes back:
# no job may be lost (deleted unprinted, or printed to "Print to PDF" on the
# workstation, where nobody reads it) and none printed twice.
#
#   site_outage_test.sh KESTRIN [WORKSTATIONS JOBS OUTAGE_SECONDS]
#
# Defaults 3 workstations x 10 jobs, the server stopped for 5 s (the suite's size;
# bench/site_outage_bench.sh runs 20 x 50 and 10 s). Each workstation's host works as
# a host does: it writes a job into the spool folder and starts Kestrin, job after job,
# and once it has written all it starts Kestrin again while jobs are waiting (the
# next batch), at most once a second for a bounded time. The server is stopped once a
# third of the jobs are written. In the end every job's text must be in exactly one
# document the printers received. Prints a summary line "outage: ..." with the counts.
# Root only; skips otherwise.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
source "$here/site.sh"
kestrin=${1:?usage: $0 KESTRIN [WORKSTATIONS JOBS OUTAGE_SECONDS]}
workstations=${2:-3}
jobs=${3:-10}
outage=${4:-5}
reason=$(site_missing)
[ -z "$reason" ] || site_skip "$reason"

folder=$(mktemp -d /tmp/kestrin-site-XXXXXX)
site_begin "$folder" "$workstations" || exit 1
for ((i = 1; i <= workstations; i++)); do
  site_install_kestrin "$i" "$kestrin"
  # A printer that is not the server's default: a run that falls back shows.
  site_store_settings "$i" "$SITE_LETTER" 1
done

label() { printf 'WS%02d JOB%03d' "$1" "$2"; }

# One workstation's host: jobs one by one, then the next batches until none waits.
host() {
  local i=$1 spool n runs=0 failed=0
  spool=$(site_app "$i")/PRINT
  for ((n = 1; n <= jobs; n++)); do
    printf '%s\r\n' "$(label "$i" "$n")" >"$spool/job$(printf %03d "$n").txt"
    # Oldest first by last write time; one job a second apart, in the past.
    touch -d "@$((1700000000 + n))" "$spool/job$(printf %03d "$n").txt"
    site_kestrin "$i" 60 || failed=$((failed + 1))
    runs=$((runs + 1))
    echo "$n" >"$folder/ws$i/written"
  done
  local deadline=$((SECONDS + 120))
  while [ -n "$(ls "$spool")" ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 1
    site_kestrin "$i" 60 || failed=$((failed + 1))
    runs=$((runs + 1))
  done
  echo "$runs $failed" >"$folder/ws$i/host"
}

start=$SECONDS
pids=()
for ((i = 1; i <= workstations; i++)); do
  host "$i" &
  pids+=($!)
done
# The outage: once the hosts have written about a third of the jobs.
third=$((workstations * jobs / 3))
for ((t = 0; t < 3000; t++)); do
  written=$(cat "$folder"/ws*/written 2>/dev/null | awk '{ n += $1 } END { print n + 0 }')
  [ "$written" -ge "$third" ] && break
  sleep 0.1
done
echo "stopping the print server for $outage s ($((SECONDS - start)) s into the run)"
site_stop_server
sleep "$outage"
site_start_server || exit 1
echo "the print server is back"
for pid in "${pids[@]}"; do wait "$pid"; done
# The printers take about a job a second each (the server waits for each to finish).
expect_true "the server passed every job on" site_settle $((60 + 3 * workstations * jobs))
elapsed=$((SECONDS - start))

# Every received document's text, one job label a line.
received=$folder/received.txt
for queue in "$SITE_A4" "$SITE_LETTER"; do
  while read -r doc; do
    [ -n "$doc" ] && pdftotext "$doc" - 2>/dev/null | grep -o 'WS[0-9]* JOB[0-9]*'
  done < <(site_received "$queue")
done >"$received"
once=0 lost=0 twice=0 to_pdf=0 waiting=0 runs=0 failed=0
for ((i = 1; i <= workstations; i++)); do
  for ((n = 1; n <= jobs; n++)); do
    count=$(grep -cx "$(label "$i" "$n")" "$received")
    if [ "$count" -eq 1 ]; then once=$((once + 1)); elif [ "$count" -eq 0 ]; then lost=$((lost + 1)); else
      twice=$((twice + 1))
      echo "printed $count times: $(label "$i" "$n")"
    fi
  done
  to_pdf=$((to_pdf + $(find "$folder/ws$i/home" -name '*.pdf' 2>/dev/null | wc -l)))
  waiting=$((waiting + $(ls "$(site_app "$i")/PRINT" | wc -l)))
  read -r r f <"$folder/ws$i/host" || true
  runs=$((runs + ${r:-0}))
  failed=$((failed + ${f:-0}))
done
echo "outage: $workstations workstations x $jobs jobs, server stopped $outage s: printed once $once," \
  "lost $lost (of them in \"Print to PDF\" $to_pdf, still waiting $waiting), printed more than once $twice;" \
  "$runs runs, $failed failed; $elapsed s"
expect_eq "jobs lost" 0 "$lost"
expect_eq "jobs printed more than once" 0 "$twice"
expect_eq "jobs printed to \"Print to PDF\"" 0 "$to_pdf"
expect_eq "jobs printed once" $((workstations * jobs)) "$once"
site_checks_done
