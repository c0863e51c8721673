#!/usr/bin/env bash
# Starts or stops a CUPS daemon for the end-to-end tests, with two cups-pdf queues:
#   KestrinPDF     default paper A4, the system's default printer
#   KestrinLetter  default paper Letter
# cups-pdf writes into /var/spool/cups-pdf/<user>/, named after the job title.
#   scripts/cups.sh start   -> starts cupsd (unless one answers already), adds the queues
#   scripts/cups.sh stop    -> stops the cupsd that `start` started, by its process id
set -euo pipefail
pidfile=/run/kestrin-cupsd.pid
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

answers() { timeout 2 lpstat -r 2>/dev/null | grep -q "is running"; }

start() {
  command -v cupsd >/dev/null || { echo "cups.sh: cupsd is not installed" >&2; exit 1; }
  # cups-pdf: file names from the job title, output outside $HOME/PDF (which is where
  # Kestrin's own "Print to PDF" writes).
  sed -i -e 's|^#\?TitlePref .*|TitlePref 1|' -e 's|^Out .*|Out /var/spool/cups-pdf/${USER}|' /etc/cups/cups-pdf.conf
  grep -q '^TitlePref 1' /etc/cups/cups-pdf.conf || echo 'TitlePref 1' >> /etc/cups/cups-pdf.conf
  if ! answers; then
    mkdir -p /run/cups
    setsid /usr/sbin/cupsd -f </dev/null >/dev/null 2>&1 &
    echo $! > "$pidfile"
    for _ in $(seq 1 50); do answers && break; sleep 0.1; done
    answers || { echo "cups.sh: cupsd did not answer" >&2; exit 1; }
  fi
  lpadmin -p KestrinPDF -v cups-pdf:/ -P "$ppd" -o PageSize=A4 -E
  lpadmin -p KestrinLetter -v cups-pdf:/ -P "$ppd" -o PageSize=Letter -E
  lpadmin -d KestrinPDF
  cupsenable KestrinPDF KestrinLetter; cupsaccept KestrinPDF KestrinLetter
}

stop() {
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$pidfile"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
