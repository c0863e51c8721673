# Checks for the site tests (bash): each prints what it found, a failed one counts; the
# test ends with site_checks_done (exit 1 after any failure) or site_skip (exit 77,
# which CTest reports as skipped).

site_failures=0

site_skip() {
  echo "SKIPPED: $*"
  exit 77
}

# expect_eq WHAT EXPECTED ACTUAL
expect_eq() {
  if [ "$2" = "$3" ]; then
    echo "ok    $1: $3"
  else
    echo "FAIL  $1: expected \"$2\", got \"$3\""
    site_failures=$((site_failures + 1))
  fi
}

# expect_true WHAT COMMAND...
expect_true() {
  local what=$1
  shift
  if "$@"; then echo "ok    $what"; else
    echo "FAIL  $what"
    site_failures=$((site_failures + 1))
  fi
}

site_checks_done() {
  if [ "$site_failures" -gt 0 ]; then
    echo "$site_failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

# A PDF's field as pdfinfo prints it ("Pages", "Page size", "Title").
pdf_field() { pdfinfo "$1" 2>/dev/null | sed -n "s/^$2: *//p"; }
# A PDF's first page as it is seen, in whole points: "612x792" portrait, "792x612"
# landscape, whether the page was laid out turned or is turned by its rotation.
pdf_size() {
  local rotation
  rotation=$(pdf_field "$1" "Page rot")
  pdf_field "$1" "Page size" | awk -v turned=$((${rotation:-0} % 180)) \
    '{ w = int($1 + 0.5); h = int($3 + 0.5); if (turned) printf "%dx%d", h, w; else printf "%dx%d", w, h }'
}

# How a PDF's first page was printed: "landscape" when its dark content (a line of text,
# a wide picture) runs along the sheet's long side, else "portrait". Content wider
# than high on an upright sheet reads across it, portrait; the same content turned to
# run along the long side is a landscape page, however the sheet itself is described.
pdf_orientation() {
  pdftoppm -r 36 -gray -f 1 -l 1 "$1" 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    end = at
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[at:end]); at = end
width, height = int(fields[1]), int(fields[2])
pixels = data[at + 1:]
rows = [y for y in range(height) if min(pixels[y * width:(y + 1) * width]) < 192]
cols = [x for x in range(width) if min(pixels[x::width][:height]) < 192]
if not rows: print("blank"); sys.exit()
box_w, box_h = cols[-1] - cols[0] + 1, rows[-1] - rows[0] + 1
print("landscape" if (box_w > box_h) == (width > height) else "portrait")
'
}
