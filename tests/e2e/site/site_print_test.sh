#!/usr/bin/env bash
# Kestrin on a workstation of a site prints through the site's print server onto
# network printers: which printer the stored settings select, and what each printer
# receives (title, copies, orientation, its paper, the pages).
#
#   site_print_test.sh linux KESTRIN RASTERENC
#   site_print_test.sh wine RASTERENC        (KESTRIN_WINDOWS_EXE, WINEPREFIX set)
#
# linux: the built program (its backend module beside it). wine: the cross-built
# kestrin.exe under Wine in the workstation, in a copy of the Wine prefix of the
# test's own (Wine lists the server's queues as its printers and keeps them in the
# prefix's registry, which the other Wine tests share). RASTERENC: the built
# kestrin-rasterenc, which makes raster jobs of PBM pages. Root only; skips otherwise.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
source "$here/site.sh"
mode=${1:-}
case $mode in
  linux) kestrin=${2:?}; rasterenc=${3:?} ;;
  wine) rasterenc=${2:?} ;;
  *) echo "usage: $0 linux KESTRIN RASTERENC | wine RASTERENC" >&2; exit 2 ;;
esac
reason=$(site_missing)
[ -z "$reason" ] || site_skip "$reason"
if [ "$mode" = wine ]; then
  [ -f "${KESTRIN_WINDOWS_EXE:-}" ] || site_skip "KESTRIN_WINDOWS_EXE does not name the cross-built kestrin.exe"
  [ -f "${WINEPREFIX:-}/system.reg" ] || site_skip "WINEPREFIX does not name a booted Wine prefix (scripts/wine-prefix.sh)"
  command -v wine >/dev/null || site_skip "Wine is not installed"
fi

folder=$(mktemp -d /tmp/kestrin-site-XXXXXX)
site_begin "$folder" 1 || exit 1
if [ "$mode" = linux ]; then
  site_install_kestrin 1 "$kestrin"
  spool=$(site_app 1)/PRINT
  store_settings() { site_store_settings 1 "$1" "$2"; }
  run_kestrin() { site_kestrin 1 60; }
else
  site_install_wine_kestrin 1 "$KESTRIN_WINDOWS_EXE" "$WINEPREFIX"
  spool=$(site_wine_app 1)/PRINT
  store_settings() { site_wine_store_settings 1 "$1" "$2"; }
  run_kestrin() { site_wine_kestrin 1 120; }
fi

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
  run_kestrin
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
  store_settings "$stored" 1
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
store_settings "$SITE_LETTER" 2
printf 'first page\r\n\f\r\nsecond page\r\n' >"$spool/report.txt"
touch -d '2024-03-01 12:00' "$spool/report.txt"
raster_job "$spool/picture.ras" 3
touch -d '2024-03-01 12:10' "$spool/picture.ras"
run_queue
# The text in portrait, the picture in landscape, oldest first; the pages of one copy
# (Wine's driver may lay both copies into the document itself).
mapfile -t docs < <(site_received "$SITE_LETTER")
expect_eq "documents the Letter printer received" 2 "${#docs[@]}"
expect_eq "documents the A4 printer received" "" "$(site_received "$SITE_A4")"
row=0
for expected in "portrait 2" "landscape 3"; do
  doc=${docs[$row]:-}
  row=$((row + 1))
  [ -n "$doc" ] || continue
  pages=$(pdf_field "$doc" Pages)
  if [ "$mode" = wine ] && [ "$pages" = $((2 * ${expected#* })) ]; then pages=${expected#* }; fi
  expect_eq "document $row: orientation and pages" "$expected" "$(pdf_orientation "$doc") $pages"
done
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
