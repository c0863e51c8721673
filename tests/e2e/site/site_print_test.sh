#!/usr/bin/env bash
# Kestrin on a workstation of a site prints through the site's print server onto
# network printers: which printer the stored settings select, and what each printer
# receives (title, copies, orientation, its paper, the pages).
#
#   site_print_test.sh KESTRIN RASTERENC
#
# KESTRIN: the built program (its backend module beside it); RASTERENC: the built
# kestrin-rasterenc, which makes raster jobs of PBM pages. Root only; skips otherwise.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
source "$here/site.sh"
kestrin=${1:?usage: $0 KESTRIN RASTERENC}
rasterenc=${2:?usage: $0 KESTRIN RASTERENC}
reason=$(site_missing)
[ -z "$reason" ] || site_skip "$reason"

folder=$(mktemp -d /tmp/kestrin-site-XXXXXX)
site_begin "$folder" 1 || exit 1
site_install_kestrin 1 "$kestrin"
spool=$(site_app 1)/PRINT

# A raster job of `pages` pages 400 x 100 pixels, all black (four times as wide as high).
raster_job() {
  local out=$1 pages=$2 page=$folder/wide.pbm
  { printf 'P1\n400 100\n'; head -c 40000 /dev/zero | tr '\0' '1'; } >"$page"
  local list=() n
  for ((n = 0; n < pages; n++)); do list+=("$page"); done
  "$rasterenc" "$out" "${list[@]}"
}

# Runs the queue; expects exit 0, an empty spool folder and nothing for "Print to PDF";
# then waits for the server to pass every job on.
run_queue() {
  site_clear_received
  site_kestrin 1
  expect_eq "exit code" 0 "$?"
  expect_eq "jobs left in the spool folder" "" "$(ls "$spool")"
  expect_eq "files printed to \"Print to PDF\"" "" "$(ls "$folder/ws1/home/PDF" 2>/dev/null)"
  expect_true "the server passed every job on" site_settle 60
}

# Each received document as "printer page-size pages" in the order printed.
received() {
  local queue doc
  for queue in "$SITE_A4" "$SITE_LETTER"; do
    while read -r doc; do
      [ -n "$doc" ] && echo "$(stat -c %Y.%n "$doc") $queue $(pdf_size "$doc") $(pdf_field "$doc" Pages)"
    done < <(site_received "$queue")
  done | sort -n | cut -d' ' -f2-
}

echo "== the stored printer selects its queue in any letter case, else the server's default"
while read -r stored printer size; do
  echo "-- stored \"$stored\""
  site_store_settings 1 "$stored" 1
  printf 'Hello\r\n' >"$spool/note.txt"
  run_queue
  expect_eq "what the printers received" "$printer $size 1" "$(received)"
  doc=$(site_received "$printer" | head -1)
  expect_eq "document title" Varnholt "$(pdf_field "$doc" Title)"
  expect_eq "job name and copies at the printer" "Varnholt,1" \
    "$(site_printer_job "$printer" "$(basename "$doc" | cut -d- -f1)")"
done <<ROWS
$SITE_LETTER $SITE_LETTER 612x792
siteletter $SITE_LETTER 612x792
SITEA4 $SITE_A4 595x842
SiteNoLongerInstalled $SITE_A4 595x842
ROWS

echo "== a text job and a raster job: the stored copies, their orientation, their pages"
site_store_settings 1 "$SITE_LETTER" 2
printf 'first page\r\n\f\r\nsecond page\r\n' >"$spool/report.txt"
touch -d '2024-03-01 12:00' "$spool/report.txt"
raster_job "$spool/picture.ras" 3
touch -d '2024-03-01 12:10' "$spool/picture.ras"
run_queue
# Portrait text on the Letter sheet, landscape pictures (the page turned), oldest first.
expect_eq "what the printer received" "$SITE_LETTER 612x792 2
$SITE_LETTER 792x612 3" "$(received)"
mapfile -t docs < <(site_received "$SITE_LETTER")
for doc in "${docs[@]}"; do
  expect_eq "$(basename "$doc"): title" Varnholt "$(pdf_field "$doc" Title)"
  expect_eq "$(basename "$doc"): job name and copies" "Varnholt,2" \
    "$(site_printer_job "$SITE_LETTER" "$(basename "$doc" | cut -d- -f1)")"
done
if [ "${#docs[@]}" -ge 1 ]; then
  expect_eq "the text's first page" "first page" "$(pdftotext -f 1 -l 1 "${docs[0]}" - | tr -s ' \n\f' ' ' | sed 's/ $//')"
  expect_eq "the text's second page" "second page" "$(pdftotext -f 2 -l 2 "${docs[0]}" - | tr -s ' \n\f' ' ' | sed 's/ $//')"
fi
site_checks_done
