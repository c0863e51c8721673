#!/usr/bin/env bash
# Load on the site's print server (tests/e2e/site): WORKSTATIONS workstations at once,
# each with TEXT small text jobs and RASTER raster jobs in its spool folder, all
# printed through the one server onto its two network printers. Two rounds in the
# same run, from the same workstations, on the same server (restarted between them,
# so each round has its own peak memory):
#   kestrin  one queue run on each workstation prints its jobs;
#   lp       each workstation submits the same text files, and each raster job's page
#            as the PBM image it was made from, one `lp` a file.
# For each round: how long the submitting took, how long until the printers had every
# job (jobs per second through the server), whether every job arrived exactly once
# (text jobs by the label they carry, raster jobs by their picture's width), and the
# server's peak memory (cupsd's VmHWM).
#
#   bench/site_load_bench.sh [KESTRIN [WORKSTATIONS TEXT RASTER]]     (root)
#
# KESTRIN defaults to build/src/spooler/kestrin (kestrin-rasterenc beside build/tools);
# 20 workstations x 100 text jobs and x 10 raster jobs.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/site/checks.sh"
source "$root/tests/e2e/site/site.sh"
kestrin=${1:-$root/build/src/spooler/kestrin}
workstations=${2:-20}
text_jobs=${3:-100}
raster_jobs=${4:-10}
rasterenc=$root/build/tools/kestrin-rasterenc
reason=$(site_missing)
[ -z "$reason" ] || site_skip "$reason"
[ -x "$rasterenc" ] || { echo "no $rasterenc (cmake --build build --target kestrin-rasterenc)" >&2; exit 1; }

folder=$(mktemp -d /tmp/kestrin-site-load-XXXXXX)
site_begin "$folder" "$workstations" || exit 1
jobs_total=$((workstations * (text_jobs + raster_jobs)))

# Odd workstations print on the A4 printer, even ones on the Letter printer.
queue_of() { if (($1 % 2)); then echo "$SITE_A4"; else echo "$SITE_LETTER"; fi; }
text_label() { printf 'WS%02d TEXT%03d' "$1" "$2"; }
# A raster job's picture: 100 pixels high, its width tells the job (unique per job).
raster_width() { echo $((200 + $1 * raster_jobs + $2)); }

# The jobs of workstation I into folder $2 (text) with PBM pages in $3.
write_jobs() {
  local i=$1 spool=$2 pages=$3 n width
  mkdir -p "$spool" "$pages"
  for ((n = 1; n <= text_jobs; n++)); do
    printf '%s\r\nA small report of a few lines.\r\nTotal 42\r\n' "$(text_label "$i" "$n")" >"$spool/t$(printf %03d "$n").txt"
  done
  for ((n = 0; n < raster_jobs; n++)); do
    width=$(raster_width "$i" "$n")
    { printf 'P1\n%d 100\n' "$width"; head -c $((width * 100)) /dev/zero | tr '\0' '1'; } >"$pages/r$n.pbm"
    "$rasterenc" "$spool/r$(printf %03d "$n").ras" "$pages/r$n.pbm"
  done
}

# What the printers received since the last clear: "ok" when each job arrived once,
# else the counts.
check_received() {
  local kind=$1 docs=$folder/docs.txt labels=$folder/labels.txt widths=$folder/widths.txt
  { site_received "$SITE_A4"; site_received "$SITE_LETTER"; } >"$docs"
  : >"$labels"
  : >"$widths"
  local unreadable=0 width
  while read -r doc; do
    if pdftotext "$doc" - 2>/dev/null | grep -o 'WS[0-9]* TEXT[0-9]*' >>"$labels"; then continue; fi
    width=$(pdfimages -list "$doc" 2>/dev/null | awk 'NR > 2 { print $4; exit }')
    if [ -n "$width" ]; then echo "$width" >>"$widths"; else unreadable=$((unreadable + 1)); fi
  done <"$docs"
  local once=0 missing=0 twice=0 i n count
  for ((i = 1; i <= workstations; i++)); do
    for ((n = 1; n <= text_jobs; n++)); do
      count=$(grep -cx "$(text_label "$i" "$n")" "$labels")
      case $count in 1) once=$((once + 1)) ;; 0) missing=$((missing + 1)) ;; *) twice=$((twice + 1)) ;; esac
    done
  done
  local raster_docs
  raster_docs=$(grep -c . "$widths")
  local unique_widths
  unique_widths=$(sort -u "$widths" | grep -c .)
  echo "$kind: documents $(grep -c . "$docs") of $jobs_total; text jobs once $once, missing $missing," \
    "more than once $twice; raster documents $raster_docs ($unique_widths different pictures);" \
    "documents with neither a label nor a picture $unreadable"
}

peak_memory() { awk '/^VmHWM:/ { print $2, $3 }' "/proc/$site_server_pid/status" 2>/dev/null; }

# Waits until the server has no job left and the printers hold $1 documents (at most
# 30 minutes); prints the seconds since $2.
drain() {
  local want=$1 since=$2 n have
  for ((n = 0; n < 18000; n++)); do
    have=$({ site_received "$SITE_A4"; site_received "$SITE_LETTER"; } | wc -l)
    if [ "$have" -ge "$want" ] && [ -z "$(site_server lpstat -o 2>/dev/null)" ]; then break; fi
    sleep 0.1
  done
  echo $((($(date +%s%N) - since) / 1000000))
}

rate() { awk -v n="$1" -v ms="$2" 'BEGIN { printf "%.1f", n * 1000 / ms }'; }

report() {  # name submit_ms drain_ms
  echo "$1: $jobs_total jobs from $workstations workstations: submitted in $(awk -v ms="$2" 'BEGIN { printf "%.1f", ms / 1000 }') s" \
    "($(rate "$jobs_total" "$2") jobs/s)," \
    "all at the printers after $(awk -v ms="$3" 'BEGIN { printf "%.1f", ms / 1000 }') s:" \
    "$(rate "$jobs_total" "$3") jobs/s through the server; cupsd peak memory $(peak_memory)"
}

echo "== preparing $workstations workstations x ($text_jobs text + $raster_jobs raster) jobs"
for ((i = 1; i <= workstations; i++)); do
  site_install_kestrin "$i" "$kestrin"
  site_store_settings "$i" "$(queue_of "$i")" 1
  write_jobs "$i" "$(site_app "$i")/PRINT" "$folder/ws$i/pages"
  cp -r "$(site_app "$i")/PRINT" "$folder/ws$i/lp"
done

echo "== kestrin: one queue run on every workstation at once"
site_clear_received
start=$(date +%s%N)
pids=()
for ((i = 1; i <= workstations; i++)); do
  site_kestrin "$i" 1800 &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
submitted=$((($(date +%s%N) - start) / 1000000))
drained=$(drain "$jobs_total" "$start")
echo "kestrin runs that failed: $failed; jobs left in spool folders: $(find "$folder"/ws*/app/PRINT -type f | wc -l)"
report kestrin "$submitted" "$drained"
check_received kestrin

echo "== lp: the same files from the same workstations, one lp a file"
site_stop_server
site_start_server || exit 1
site_clear_received
start=$(date +%s%N)
pids=()
for ((i = 1; i <= workstations; i++)); do
  (
    for file in "$folder/ws$i/lp"/*.txt "$folder/ws$i/pages"/*.pbm; do
      site_ws "$i" timeout 60 lp -d "$(queue_of "$i")" -t Varnholt "$file" >/dev/null 2>&1 || echo "lp failed: $file" >&2
    done
  ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
submitted=$((($(date +%s%N) - start) / 1000000))
drained=$(drain "$jobs_total" "$start")
report lp "$submitted" "$drained"
check_received lp
