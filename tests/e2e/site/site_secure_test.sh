#!/usr/bin/env bash
# A print server that asks for more than a plain connection: encryption required
# (TLS with a self-signed certificate) and a queue that requires a password. An
# unattended run must print where the workstation trusts the server, and otherwise
# fail at once and cleanly: exit code 1, a log entry with the reason, no password
# prompt on its terminal, no hang, nothing printed.
#
#   site_secure_test.sh KESTRIN trusted|untrusted|password
#
# trusted: the workstation holds the server's certificate; untrusted: it holds another
# one under the server's name (what it sees when something else answers at that
# address); password: a queue behind AuthType Basic. Each builds its own site.
#
# Kestrin runs as an ordinary user ("nobody"), as on a workstation: libcups keeps the
# certificates a user trusts in ~/.cups/ssl/<server>.crt (root's store would be the
# machine's /etc/cups/ssl, which the test leaves alone), and ~/.cups/client.conf says
# that an unknown certificate is not trusted on first use. Root only; skips otherwise.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
SITE_TLS=1
SITE_AUTH_QUEUE=SiteAuth
source "$here/site.sh"
kestrin=${1:?usage: $0 KESTRIN trusted|untrusted|password}
case=${2:?usage: $0 KESTRIN trusted|untrusted|password}
reason=$(site_missing)
[ -z "$reason" ] || site_skip "$reason"
command -v script >/dev/null || site_skip "script (util-linux) is not installed"
command -v openssl >/dev/null || site_skip "openssl is not installed"
SITE_USER=nobody
id "$SITE_USER" >/dev/null 2>&1 || site_skip "no user \"$SITE_USER\" to run Kestrin as"

folder=$(mktemp -d /tmp/kestrin-site-XXXXXX)
site_begin "$folder" 1 || exit 1
site_install_kestrin 1 "$kestrin"
app=$(site_app 1)
store=$folder/ws1/home/.cups/ssl
mkdir -p "$store"
printf 'TrustOnFirstUse No\nAllowAnyRoot Yes\n' >"$folder/ws1/home/.cups/client.conf"

# The server makes its certificate on the first encrypted connection.
site_in "$(site_ws_ns 1)" env CUPS_SERVER="$SITE_SERVER:$SITE_PORT" HOME="$folder/ws1/home" timeout 10 setpriv --reuid="$SITE_USER" --regid="$(id -g "$SITE_USER")" --clear-groups lpstat -p >/dev/null 2>&1
server_cert=$folder/server/etc/ssl/$SITE_SERVER.crt
[ -f "$server_cert" ] || { echo "the print server made no certificate (see $folder/server/log)"; exit 1; }
# Another certificate under the server's name: what a workstation sees when something
# else answers at the server's address.
openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=$SITE_SERVER" \
  -keyout "$folder/other.key" -out "$folder/other.crt" >/dev/null 2>&1

# One queue run on a terminal: prints "exit seconds", keeps the transcript.
run_on_terminal() {
  site_clear_received
  rm -f "$app/kestrin.log"
  local started=$SECONDS
  site_kestrin_on_terminal 1 30 "$folder/terminal.txt"
  echo "$? $((SECONDS - started))"
}

# A failed run: exit 1 well before the 30 s bound, no prompt, a log entry naming
# $1 (a pattern), nothing printed.
expect_clean_failure() {
  local result=$1 pattern=$2
  expect_eq "exit code" 1 "${result% *}"
  expect_true "ended at once (${result#* } s)" test "${result#* }" -le 10
  # The transcript without script's own first and last lines.
  expect_eq "what the run wrote on its terminal" "" \
    "$(tr -d '\r' <"$folder/terminal.txt" | grep -v '^Script \(started\|done\) on ' | grep -v '^$')"
  expect_true "a log entry that names $pattern" grep -qiE "$pattern" "$app/kestrin.log"
  expect_eq "documents the printers received" "" "$(site_received "$SITE_A4"; site_received "$SITE_LETTER")"
  expect_eq "files printed to \"Print to PDF\"" "" "$(ls "$folder/ws1/home/PDF" 2>/dev/null)"
}

case $case in
trusted)
echo "== encryption required, the workstation trusts the server's certificate: the job prints"
cp "$server_cert" "$store/$SITE_SERVER.crt"
site_store_settings 1 "$SITE_LETTER" 1
printf 'Hello\r\n' >"$app/PRINT/note.txt"
result=$(run_on_terminal)
expect_eq "exit code" 0 "${result% *}"
expect_eq "jobs left in the spool folder" "" "$(ls "$app/PRINT")"
expect_true "the server passed every job on" site_settle 60
expect_eq "documents the Letter printer received" 1 "$(site_received "$SITE_LETTER" | wc -l)"

;;
untrusted)
echo "== a certificate the workstation does not trust: no job reaches the server"
cp "$folder/other.crt" "$store/$SITE_SERVER.crt"
site_store_settings 1 "$SITE_LETTER" 1
printf 'Hello\r\n' >"$app/PRINT/note.txt"
result=$(run_on_terminal)
expect_clean_failure "$result" "certificate|trust|credentials"
site_settle 30
expect_eq "documents the printers received, later" "" "$(site_received "$SITE_A4"; site_received "$SITE_LETTER")"
head -5 "$app/kestrin.log" 2>/dev/null

;;
password)
echo "== a queue that asks for a password: no prompt, no wait"
cp "$server_cert" "$store/$SITE_SERVER.crt"
site_store_settings 1 "$SITE_AUTH_QUEUE" 1
printf 'Hello\r\n' >"$app/PRINT/note.txt"
result=$(run_on_terminal)
expect_clean_failure "$result" "$SITE_AUTH_QUEUE"
expect_true "the log gives the reason" grep -qiE "auth|password|unauthori|forbidden|credentials" "$app/kestrin.log"
head -5 "$app/kestrin.log" 2>/dev/null
;;
*) echo "usage: $0 KESTRIN trusted|untrusted|password" >&2; exit 2 ;;
esac
site_checks_done
