#!/usr/bin/env bash
# Queue runs of the real kestrin binary over an encrypted connection to a scheduler of
# the test's own on loopback (scripts/cups.sh with a TLS port). The workstation's
# client.conf asks for encryption and trusts no certificate on first use, so what is
# stored for the server in ~/.cups/ssl decides:
#   trusted    the server's own certificate is stored: the job prints
#   untrusted  another certificate is stored under the server's name: the run fails at
#              once (exit 1), the log names the reason, the job stays in PRINT and the
#              scheduler gets no job
# Kestrin runs as the user "nobody" (root's certificate store is the machine's
# /etc/cups/ssl, which the test leaves alone). Root only; skips (77) otherwise.
#
#   cups_tls_test.sh KESTRIN
set -uo pipefail
kestrin=${1:?usage: $0 KESTRIN}
repo=$(cd "$(dirname "$0")/../../.." && pwd)
user=nobody

skip() {
  echo "SKIPPED: $1"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "needs root (a scheduler of its own, runs Kestrin as $user)"
command -v cupsd >/dev/null || skip "cupsd is not installed"
command -v openssl >/dev/null || skip "openssl is not installed"
command -v python3 >/dev/null || skip "python3 is not installed (picks a free port)"
id "$user" >/dev/null 2>&1 || skip "no user \"$user\" to run Kestrin as"

failures=0
expect_eq() {  # what expected actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: expected \"$2\", got \"$3\""; failures=$((failures + 1)); fi
}
expect_true() {  # what command...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

folder=$(mktemp -d /tmp/kestrin-tls-XXXXXX)
chmod 755 "$folder"
scheduler=$folder/cups
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cleanup() {
  "$repo/scripts/cups.sh" stop "$scheduler" >/dev/null 2>&1
  rm -rf "$folder"
}
trap cleanup EXIT
KESTRIN_CUPS_TLS_PORT=$port "$repo/scripts/cups.sh" start "$scheduler" || exit 1

ws=$folder/ws
mkdir -p "$ws"/{app/PRINT,home/.cups/ssl,config/quillon,xdg/quillon,run}
chmod 700 "$ws/run"
cp "$kestrin" "$ws/app/kestrin"
cp "$(dirname "$kestrin")"/kestrin-*.so "$ws/app/"
printf 'Encryption Required\nTrustOnFirstUse No\nAllowAnyRoot Yes\n' >"$ws/home/.cups/client.conf"
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Quillon\\Debug]\r\n"ExceptionLogging"=dword:00000001\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n"Printer"="KestrinPDF"\r\n"Copies"=dword:00000001\r\n\r\n'
} >"$ws/config/quillon/user.reg"
chown -R "$user:" "$ws"

# A sanitizer build's run needs the options its suite runs with (scripts/test-sanitized.sh).
sanitizer_options=()
for option in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  if [ -n "${!option:-}" ]; then sanitizer_options+=("$option=${!option}"); fi
done
as_user() {
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups env -i PATH=/usr/bin:/bin \
    HOME="$ws/home" XDG_CONFIG_HOME="$ws/config" XDG_CONFIG_DIRS="$ws/xdg" XDG_RUNTIME_DIR="$ws/run" \
    LC_ALL=C LANG=C QT_QPA_PLATFORM=offscreen CUPS_SERVER="127.0.0.1:$port" "${sanitizer_options[@]}" "$@"
}
jobs_made() { CUPS_SERVER=$scheduler/cups.sock lpstat -W all -o 2>/dev/null | wc -l; }
# One queue run with one text file waiting; prints "exit seconds".
run_queue() {
  printf 'Hello\r\n' >"$ws/app/PRINT/note.txt"
  chown "$user:" "$ws/app/PRINT/note.txt"
  rm -f "$ws/app/kestrin.log"
  local started=$SECONDS
  (cd "$ws/app" && as_user timeout -k 5 30 "$ws/app/kestrin" x </dev/null >/dev/null 2>&1)
  echo "$? $((SECONDS - started))"
}

# The scheduler makes its certificate on the first encrypted connection.
as_user timeout 10 lpstat -r >/dev/null 2>&1
server_cert=$(ls "$scheduler"/etc/ssl/*.crt 2>/dev/null | head -1)
[ -n "$server_cert" ] || { echo "the scheduler made no certificate (see $scheduler/log)"; exit 1; }
store=$ws/home/.cups/ssl/127.0.0.1.crt

echo "== another certificate stored under the server's name: nothing reaches the server"
openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=127.0.0.1" \
  -keyout "$folder/other.key" -out "$store" >/dev/null 2>&1
chmod 644 "$store"
before=$(jobs_made)
result=$(run_queue)
expect_eq "exit code" 1 "${result% *}"
expect_true "ended at once (${result#* } s)" test "${result#* }" -le 10
expect_true "the log says the server is not trusted" grep -q "127.0.0.1:$port cannot be trusted: ." "$ws/app/kestrin.log"
expect_eq "jobs left in PRINT" note.txt "$(ls "$ws/app/PRINT")"
expect_eq "jobs the scheduler got" "$before" "$(jobs_made)"
head -3 "$ws/app/kestrin.log"

echo "== the server's own certificate stored: the job prints"
cp "$server_cert" "$store"
chmod 644 "$store"
result=$(run_queue)
expect_eq "exit code" 0 "${result% *}"
expect_eq "jobs left in PRINT" "" "$(ls "$ws/app/PRINT")"
expect_eq "jobs the scheduler got" "$((before + 1))" "$(jobs_made)"

[ "$failures" = 0 ] || { echo "$failures check(s) failed; kestrin.log:"; cat "$ws/app/kestrin.log" 2>/dev/null; exit 1; }
echo "all checks passed"
