#!/usr/bin/env bash
# Prints text jobs with two kestrin binaries onto "Print to PDF" and checks that a
# reader sees the same thing in both: every page's words and their boxes as
# `pdftotext -bbox` gives them (the document information, which holds the creation
# time, is left out). For changes that make text jobs faster: the PDF's bytes may
# change, what is read from it must not.
#   usage: bench/same_text_output.sh OLD_KESTRIN NEW_KESTRIN [TEXT_FILE...]
# The text files default to samples/report.txt and the benchmarks' 200,000-line report
# (INPUTS_DIR/text/large.txt, INPUTS_DIR defaulting to /tmp/bench-inputs, made by
# bench/make-inputs.sh when missing). Exits 1 and shows the first differing page when a
# file prints differently.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
old=$(realpath "${1:?usage: same_text_output.sh OLD_KESTRIN NEW_KESTRIN [TEXT_FILE...]}")
new=$(realpath "${2:?usage: same_text_output.sh OLD_KESTRIN NEW_KESTRIN [TEXT_FILE...]}")
shift 2
inputs=${INPUTS_DIR:-/tmp/bench-inputs}
if (($# == 0)); then
  [ -s "$inputs/text/large.txt" ] || "$here/make-inputs.sh" "$inputs" "$(dirname "$new")/../.."
  set -- "$here/../samples/report.txt" "$inputs/text/large.txt"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints one text file with one binary; writes the words and boxes, page by page, to
# the file `out`.
print_boxes() {  # binary text out
  rm -rf "$work/run" "$work/home"
  mkdir -p "$work/run/PRINT" "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"  # a runtime folder of its own only when private: no other run shares its lock
  cp "$1" "$work/run/kestrin"
  # The backend module goes beside the program, where the build has one.
  for module in "$(dirname "$1")"/kestrin-*.so; do if [ -e "$module" ]; then cp "$module" "$work/run/"; fi; done
  cp "$2" "$work/run/PRINT/job.txt"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" \
    CUPS_SERVER="$work/no-cups.sock" LC_ALL=C QT_QPA_PLATFORM=offscreen "$work/run/kestrin" x
  pdftotext -bbox "$work/home/PDF/Varnholt.pdf" - | sed -n '/<doc>/,$p' >"$3"
}

status=0
for text in "$@"; do
  print_boxes "$old" "$text" "$work/old.html"
  print_boxes "$new" "$text" "$work/new.html"
  pages=$(grep -c '<page ' "$work/new.html" || true)
  if cmp -s "$work/old.html" "$work/new.html"; then
    echo "same: $text ($pages pages, $(grep -c '<word ' "$work/new.html") words)"
  else
    status=1
    first=$(cmp "$work/old.html" "$work/new.html" | awk '{print $NF}')
    page=$(head -n "$first" "$work/new.html" | grep -c '<page ' || true)
    echo "DIFFERENT: $text, first on page $page (of $pages):"
    diff "$work/old.html" "$work/new.html" | head -n 20
  fi
done
exit "$status"
