#!/usr/bin/env bash
# A CUPS scheduler of the tests' own, apart from the machine's: its configuration,
# spool, state, logs, socket and cups-pdf's output all live in one folder, and it
# changes nothing of the system's CUPS (no file under /etc/cups, not the system's
# default printer). Its two cups-pdf queues:
#   KestrinPDF     default paper A4, this scheduler's default queue
#   KestrinLetter  default paper Letter
# cups-pdf writes into FOLDER/cups-pdf/<user>/, each file named after the job title
# and labelled with the job id ("Varnholt...-job_12.pdf").
#
#   scripts/cups.sh start FOLDER    -> starts the scheduler in FOLDER (made when missing)
#   scripts/cups.sh stop FOLDER     -> stops the scheduler that `start` started there,
#                                      by its process id, and removes FOLDER
#   scripts/cups.sh answers FOLDER  -> exit code 0 when that scheduler answers
#
# With KESTRIN_CUPS_TLS_PORT=PORT, `start` also listens on 127.0.0.1:PORT, where
# clients may encrypt: the scheduler makes a self-signed certificate in
# FOLDER/etc/ssl on the first encrypted connection.
#
# Clients reach it with CUPS_SERVER=FOLDER/cups.sock (libcups, lpadmin, lpstat and
# the kestrin binary all honour it); scripts/test.sh exports it to the tests.
#
# cups-pdf reads its settings from /etc/cups/cups-pdf.conf only. The scheduler runs in
# a mount namespace of its own where a private cups-pdf.conf is bound over that file,
# so cups-pdf started by this scheduler sees the private settings and nothing else on
# the machine does. Run as root: cupsd runs the cups-pdf backend as root, and the
# namespace needs it too.
set -euo pipefail
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

usage() { echo "usage: $0 start|stop|answers FOLDER" >&2; exit 2; }

folder=${2:-}
[ -n "$folder" ] || usage
socket=$folder/cups.sock
pidfile=$folder/cupsd.pid

answers() { CUPS_SERVER=$socket timeout 2 lpstat -r 2>/dev/null | grep -q "is running"; }

# True when the process in the pid file is still the cupsd we started.
ours_running() {
  local pid=$1
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = cupsd ]
}

write_configuration() {
  mkdir -p "$folder"/{etc/ppd,etc/ssl,spool/tmp,state/certs,cache,log,cups-pdf/spool}
  chmod 755 "$folder"
  # Only the socket: no network port, so it never meets the system's scheduler on 631.
  cat > "$folder/etc/cupsd.conf" <<EOF
Listen $socket
${KESTRIN_CUPS_TLS_PORT:+Listen 127.0.0.1:$KESTRIN_CUPS_TLS_PORT}
Browsing No
WebInterface No
LogLevel warn
MaxLogSize 0
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
# For queues that a test puts under it (lpadmin -o printer-op-policy=password): jobs
# need a user name and password (PeerCred is off in cups-files.conf: on the socket,
# libcups would otherwise prove the user by its peer credentials, with no password).
<Policy password>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit Create-Job Print-Job Print-URI Validate-Job Send-Document>
    AuthType Basic
    Require valid-user
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat > "$folder/etc/cups-files.conf" <<EOF
ServerRoot $folder/etc
RequestRoot $folder/spool
TempDir $folder/spool/tmp
StateDir $folder/state
CacheDir $folder/cache
AccessLog $folder/log/access_log
ErrorLog $folder/log/error_log
PageLog $folder/log/page_log
User lp
Group lp
SystemGroup root
FileDevice No
PeerCred off
EOF
  # cups-pdf: the system's settings, with file names from the job title and the output
  # and cups-pdf's own spool in the folder.
  sed -e 's|^#\?TitlePref .*|TitlePref 1|' -e 's|^#\?Out .*|Out '"$folder"'/cups-pdf/${USER}|' \
      -e 's|^#\?Spool .*|Spool '"$folder"'/cups-pdf/spool|' \
      -e 's|^#\?AnonDirName .*|AnonDirName '"$folder"'/cups-pdf/ANONYMOUS|' /etc/cups/cups-pdf.conf \
      > "$folder/cups-pdf.conf"
  for setting in "TitlePref 1" "Out $folder/cups-pdf/\${USER}" "Spool $folder/cups-pdf/spool" \
                 "AnonDirName $folder/cups-pdf/ANONYMOUS"; do
    grep -qF "$setting" "$folder/cups-pdf.conf" || echo "$setting" >> "$folder/cups-pdf.conf"
  done
}

start_daemon() {
  # unshare gives cupsd (and so every backend it starts) a private mount namespace in
  # which the private cups-pdf.conf lies over the system's; setsid a session of its
  # own (no terminal to lose). exec keeps one process, so $! is cupsd's own id.
  setsid unshare --mount --propagation private sh -c '
    mount --bind "$1/cups-pdf.conf" /etc/cups/cups-pdf.conf &&
    exec /usr/sbin/cupsd -f -c "$1/etc/cupsd.conf" -s "$1/etc/cups-files.conf"' sh "$folder" \
    </dev/null >>"$folder/log/cupsd.out" 2>&1 &
  echo $! > "$pidfile"
  for _ in $(seq 1 50); do answers && return 0; sleep 0.1; done
  echo "cups.sh: the test scheduler did not answer (see $folder/log)" >&2
  stop_daemon
  exit 1
}

add_queue() {  # name paper
  CUPS_SERVER=$socket lpadmin -p "$1" -v cups-pdf:/ -P "$ppd" -o PageSize="$2" -o Label=2 -o TitlePref=1 -E 2>/dev/null
  CUPS_SERVER=$socket cupsenable "$1"
  CUPS_SERVER=$socket cupsaccept "$1"
}

start() {
  command -v cupsd >/dev/null || { echo "cups.sh: cupsd is not installed" >&2; exit 1; }
  [ -f "$ppd" ] || { echo "cups.sh: cups-pdf is not installed" >&2; exit 1; }
  [ "$(id -u)" = 0 ] || { echo "cups.sh: run as root" >&2; exit 1; }
  if [ -f "$pidfile" ] && ours_running "$(cat "$pidfile")"; then
    echo "cups.sh: a test scheduler runs in $folder already" >&2
    exit 1
  fi
  write_configuration
  start_daemon
  add_queue KestrinPDF A4
  add_queue KestrinLetter Letter
  CUPS_SERVER=$socket lpadmin -d KestrinPDF
}

stop_daemon() {
  [ -f "$pidfile" ] || return 0
  local pid
  pid=$(cat "$pidfile")
  if ours_running "$pid"; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do ours_running "$pid" || break; sleep 0.1; done
    if ours_running "$pid"; then kill -9 "$pid" 2>/dev/null || true; fi
  fi
  rm -f "$pidfile"
}

stop() {
  stop_daemon
  # Only a folder this script set up is removed.
  if [ -f "$folder/etc/cups-files.conf" ]; then rm -rf "$folder"; fi
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  answers) answers ;;
  *) usage ;;
esac
