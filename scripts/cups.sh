#!/usr/bin/env bash
# Starts or stops a CUPS daemon for the end-to-end tests, with two cups-pdf queues:
#   KestrinPDF     default paper A4, the system's default printer
#   KestrinLetter  default paper Letter
# cups-pdf writes into /var/spool/cups-pdf/<user>/, each file named after the job
# title and labelled with the job id ("Varnholt...-job_12.pdf").
#   scripts/cups.sh start     -> starts cupsd (unless one answers already), adds the queues
#   scripts/cups.sh stop      -> stops the cupsd that `start` started, by its process id
#   scripts/cups.sh answers   -> exit code 0 when a CUPS scheduler answers
# Run as root: it configures cups-pdf and the scheduler's queues.
set -euo pipefail
pidfile=/run/kestrin-cupsd.pid
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

answers() { timeout 2 lpstat -r 2>/dev/null | grep -q "is running"; }

# True when the process in the pid file is still the cupsd we started.
ours_running() {
  local pid=$1
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = cupsd ]
}

start_daemon() {
  mkdir -p /run/cups
  # setsid runs cupsd in a session of its own (no terminal to lose), as the same
  # process, so $! is cupsd's own id.
  setsid /usr/sbin/cupsd -f </dev/null >/dev/null 2>&1 &
  echo $! > "$pidfile"
  for _ in $(seq 1 50); do answers && return 0; sleep 0.1; done
  echo "cups.sh: cupsd did not answer" >&2
  stop
  exit 1
}

add_queue() {  # name paper
  lpadmin -p "$1" -v cups-pdf:/ -P "$ppd" -o PageSize="$2" -o Label=2 -o TitlePref=1 -E 2>/dev/null
  cupsenable "$1"
  cupsaccept "$1"
}

start() {
  command -v cupsd >/dev/null || { echo "cups.sh: cupsd is not installed" >&2; exit 1; }
  [ -f "$ppd" ] || { echo "cups.sh: cups-pdf is not installed" >&2; exit 1; }
  # cups-pdf: file names from the job title, output outside $HOME/PDF (which is where
  # Kestrin's own "Print to PDF" writes).
  sed -i -e 's|^#\?TitlePref .*|TitlePref 1|' -e 's|^Out .*|Out /var/spool/cups-pdf/${USER}|' /etc/cups/cups-pdf.conf
  grep -q '^TitlePref 1' /etc/cups/cups-pdf.conf || echo 'TitlePref 1' >> /etc/cups/cups-pdf.conf
  answers || start_daemon
  add_queue KestrinPDF A4
  add_queue KestrinLetter Letter
  lpadmin -d KestrinPDF
}

stop() {
  [ -f "$pidfile" ] || return 0
  local pid
  pid=$(cat "$pidfile")
  if ours_running "$pid"; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do ours_running "$pid" || break; sleep 0.1; done
    ours_running "$pid" && kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$pidfile"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  answers) answers ;;
  *) echo "usage: $0 start|stop|answers" >&2; exit 2 ;;
esac
