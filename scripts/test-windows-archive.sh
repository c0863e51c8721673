#!/usr/bin/env bash
# Checks the Windows release archive as a user meets it (run as root):
#
#   scripts/test-windows-archive.sh ZIP
#
# kestrin.exe, and nothing else of the archive, is unpacked into a Wine prefix made
# fresh for the check (in a temporary folder; no font mapping, no settings), a text
# job is dropped into PRINT beside it and the program is started with an argument. It
# must end with exit code 0, having deleted the job, and the printer's output must
# hold the job's lines on its two pages. The printer is the default queue of a CUPS
# scheduler of the check's own (scripts/cups.sh, a cups-pdf queue, apart from the
# machine's CUPS), which Wine lists as the system's default printer; the PDF that
# cups-pdf writes is read back with pdftotext. Every step has a time limit; the prefix,
# its wineserver and the scheduler go at the end, whatever happened.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 ZIP" >&2; exit 2; }
cd "$(dirname "$0")/.."
root=$(pwd)
archive=$(realpath "$1")
started=$(date +%s.%N)
say() { echo "test-windows-archive.sh: $*"; }
fail() {
  echo "test-windows-archive.sh: FAILED: $*" >&2
  # What the scheduler saw, before the cleanup takes it away.
  if [ -n "${CUPS_SERVER:-}" ]; then
    lpstat -W all -o -p >&2 2>&1 || true
    tail -n 20 "$cups_folder/log/error_log" >&2 2>/dev/null || true
  fi
  exit 1
}
[ "$(id -u)" = 0 ] || fail "run as root (the check starts a CUPS scheduler of its own)"
for tool in wine wineboot wineserver unzip pdftotext pdfinfo lpstat; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh windows)"
done

work=$(mktemp -d /tmp/kestrin-archive-check-XXXXXX)
# The scheduler's filters run as lp and must reach its spool inside.
chmod 755 "$work"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
cups_folder=$work/cups
cleanup() {
  # Only this prefix's server, and only the scheduler started here.
  [ ! -d "$WINEPREFIX" ] || timeout 30 wineserver -k </dev/null >/dev/null 2>&1 || true
  "$root/scripts/cups.sh" stop "$cups_folder" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

scripts/cups.sh start "$cups_folder" || fail "the CUPS scheduler did not start"
export CUPS_SERVER=$cups_folder/cups.sock
# No display: a queue run shows no window.
unset DISPLAY

say "a fresh Wine prefix ..."
# Every standard stream away from the terminal: Wine's helper processes outlive the
# commands and would hold a caller's pipe open.
timeout 300 wineboot -i </dev/null >/dev/null 2>&1 || fail "wineboot did not make the prefix within 300 s"
timeout 60 wineserver -w </dev/null >/dev/null 2>&1 || true
# One server for the commands below, started persistent: a server that ends a few
# seconds after its last client could meet the next command as it closes.
wineserver -p </dev/null >/dev/null 2>&1 || fail "no persistent wineserver"

# kestrin.exe alone, where a host application would have unpacked it.
folder=$WINEPREFIX/drive_c/Host
mkdir -p "$folder/PRINT"
unzip -q -j "$archive" '*/kestrin.exe' -d "$folder" || fail "no kestrin.exe in $archive"
# Failures go to kestrin.log, to be shown below.
timeout 60 wine reg add 'HKCU\Software\Quillon\Debug' /v ExceptionLogging /t REG_DWORD /d 1 /f \
  </dev/null >/dev/null 2>&1 || fail "cannot switch the log on"

# A text job in the OEM code page with Windows line ends: two lines, a form feed, and
# a third line on the second page.
token=$(basename "$work" | tr -dc 'A-Za-z0-9')
lines=("Kestrin archive check $token" "The first page ends here." "Second page of $token")
printf '%s\r\n%s\r\n\f\r\n%s\r\n' "${lines[@]}" >"$folder/PRINT/check.txt"

say "a queue run of the unpacked kestrin.exe ..."
output=$cups_folder/cups-pdf
set +e
timeout 300 wine 'C:\Host\kestrin.exe' print </dev/null >"$work/run.out" 2>&1
status=$?
set -e
[ "$status" -ne 124 ] || fail "kestrin.exe did not end within 300 s"
[ "$status" -eq 0 ] || fail "kestrin.exe ended with exit code $status; its log: $(cat "$folder/kestrin.log" 2>/dev/null)"
[ ! -e "$folder/PRINT/check.txt" ] || fail "the job is still in PRINT"

# The scheduler's jobs done, and cups-pdf's file written.
pdf=
for _ in $(seq 1 120); do
  if [ -z "$(lpstat -o 2>/dev/null)" ]; then
    pdf=$(find "$output" -name "*.pdf" -print -quit 2>/dev/null)
    [ -z "$pdf" ] || break
  fi
  sleep 1
done
[ -n "$pdf" ] || fail "no PDF from cups-pdf within 120 s (scheduler log: $cups_folder/log)"
text=$(pdftotext -layout "$pdf" -)
for line in "${lines[@]}"; do
  grep -qF "$line" <<<"$text" || fail "\"$line\" is not in the printed document: $text"
done
pages=$(pdfinfo "$pdf" | awk '$1 == "Pages:" { print $2 }')
[ "$pages" = 2 ] || fail "the document has $pages pages, not 2"
[ "$(pdftotext -f 2 -l 2 "$pdf" - | tr -d '\f\n')" = "${lines[2]}" ] || fail "the second page does not hold the third line alone"

say "passed: $(basename "$pdf"), $pages pages, every line of the job"
awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "test-windows-archive.sh: took %.1f s\n", e - s }'
