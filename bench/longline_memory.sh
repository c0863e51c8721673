#!/usr/bin/env bash
# One text job holding a single line of N MB (words and blanks, no line end), printed
# by the real kestrin binary onto "Print to PDF": wall time, peak resident memory and
# the pages of the PDF, one run per size.
#   usage: bench/longline_memory.sh BUILD_DIR [MEGABYTES...]   (default: 10 40 45 100)
# BUILD_DIR holds a Release build (src/spooler/kestrin). LIMIT_KIB=N runs every job
# under an address-space limit of N KiB (ulimit -v), as a machine short of memory would.
set -euo pipefail
build=$(cd "${1:?usage: longline_memory.sh BUILD_DIR [MEGABYTES...]}" && pwd)
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 40 45 100)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A line of `megabytes` million bytes: words of 3 to 7 letters separated by blanks.
make_line() {
  python3 - "$1" "$2" <<'PY'
import sys
size = int(sys.argv[1]) * 1000 * 1000
words = b"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda "
with open(sys.argv[2], "wb") as out:
    out.write((words * (size // len(words) + 1))[:size])
PY
}

printf '%-8s %-6s %-10s %-8s %s\n' "MB" "exit" "seconds" "peak MiB" "pages"
for mb in "${sizes[@]}"; do
  rm -rf "$work/run" "$work/home"
  mkdir -p "$work/run/PRINT" "$work/home" "$work/runtime"
  cp "$build/src/spooler/kestrin" "$build"/src/spooler/kestrin-*.so "$work/run/"
  make_line "$mb" "$work/run/PRINT/line.txt"
  status=0
  (
    [ -z "${LIMIT_KIB:-}" ] || ulimit -v "$LIMIT_KIB"
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" \
      CUPS_SERVER="$work/no-cups.sock" LC_ALL=C QT_QPA_PLATFORM=offscreen \
      /usr/bin/time -f '%e %M' -o "$work/time" "$work/run/kestrin" x >/dev/null 2>&1
  ) || status=$?
  read -r secs kib < "$work/time"
  pdf=$(find "$work/home" -name '*.pdf' | head -1)
  pages=-
  [ -z "$pdf" ] || pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
  printf '%-8s %-6s %-10s %-8s %s\n' "$mb" "$status" "$secs" "$((kib / 1024))" "$pages"
done
