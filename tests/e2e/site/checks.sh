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
# A PDF's first page size in whole points, "612x792".
pdf_size() { pdf_field "$1" "Page size" | awk '{ printf "%dx%d", $1 + 0.5, $3 + 0.5 }'; }
