# A small printing site of the tests' own in network namespaces, sourced by the site
# tests and benchmarks (bash):
#
#   printers     two network printers simulated by ippeveprinter, each keeping what it
#                receives in FOLDER/printers/<name>/: SiteA4 (A4) and SiteLetter (Letter)
#   server       a private cupsd on SITE_SERVER:631 (TCP, IPP) with one driverless IPP
#                Everywhere queue on each printer, SiteA4 its default queue
#   ws1..wsN     workstations: no scheduler of their own, they print through the server
#
# Every namespace hangs on one bridge in the server's namespace, addresses from
# 10.231.0.0/24 (SITE_SERVER 10.231.0.1, printers .2, workstation i .(10+i)). The links
# are made inside the namespaces, never in the machine's own; nothing routes out of the
# site, so traffic stays between these addresses. Namespaces carry the process id
# ("ks<pid>-srv"), so runs side by side do not meet. site_stop removes everything;
# site_begin sets a trap that calls it on every way out.
#
#   site_missing                    why the site cannot be built here (empty: it can)
#   site_begin FOLDER WORKSTATIONS  builds the network and starts printers and server
#   site_ws I COMMAND...            runs COMMAND in workstation I
#   site_server COMMAND...          runs COMMAND as an administrator of the server
#   site_stop_server / site_start_server   the server goes away and comes back
#   site_received QUEUE             the documents a printer kept, one path a line
#   site_settle SECONDS             waits until the server has no job left
#   site_stop                       removes the site and FOLDER (SITE_KEEP=1 keeps FOLDER)
#
# Options, set before site_begin: SITE_TLS=1 (the server asks for encryption; its
# certificate in FOLDER/server/etc/ssl), SITE_AUTH_QUEUE=NAME (a third queue, on the
# A4 printer, that asks for a password), SITE_LOG_LEVEL (cupsd's, "warn").

SITE_TESTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SITE_NET=10.231.0
SITE_SERVER=$SITE_NET.1
SITE_PRINTERS=$SITE_NET.2
SITE_PORT=631
SITE_A4=SiteA4
SITE_LETTER=SiteLetter
SITE_ID=ks$$
site_ns_server=$SITE_ID-srv
site_ns_printers=$SITE_ID-prn
site_folder=
site_workstations=0
site_printer_pids=()
site_server_pid=
site_bus_pid=

# The reason the site cannot run on this machine, or nothing.
site_missing() {
  [ "$(id -u)" = 0 ] || { echo "not root (network namespaces need it)"; return; }
  local tool
  for tool in ip dbus-daemon cupsd lpadmin lpstat ippeveprinter ipptool pdfinfo; do
    command -v "$tool" >/dev/null 2>&1 || PATH=$PATH:/usr/sbin command -v "$tool" >/dev/null 2>&1 ||
      { echo "$tool is not installed (scripts/install-deps.sh)"; return; }
  done
  local probe=$SITE_ID-probe
  if ! ip netns add "$probe" 2>/dev/null; then echo "network namespaces cannot be made here"; return; fi
  if ! ip -n "$probe" link add probe type bridge 2>/dev/null; then
    ip netns del "$probe"
    echo "no bridge in a network namespace here"
    return
  fi
  ip netns del "$probe"
}

site_ws_ns() { echo "$SITE_ID-ws$1"; }
site_ws_address() { echo "$SITE_NET.$((10 + $1))"; }

# Runs a command inside namespace $1 (started in the background, call ip netns exec
# itself: it execs the command, so $! is the command's own process id).
site_in() {
  local ns=$1
  shift
  ip netns exec "$ns" "$@"
}

# A veth pair from the bridge to a new namespace $1 with address $2.
site_attach() {
  local ns=$1 address=$2 port=$3
  ip netns add "$ns"
  ip -n "$ns" link set lo up
  ip link add eth0 netns "$ns" type veth peer name "$port" netns "$site_ns_server"
  ip -n "$site_ns_server" link set "$port" master site up
  ip -n "$ns" addr add "$address/24" dev eth0
  ip -n "$ns" link set eth0 up
}

site_network() {
  ip netns add "$site_ns_server"
  ip -n "$site_ns_server" link set lo up
  ip -n "$site_ns_server" link add site type bridge
  ip -n "$site_ns_server" addr add "$SITE_SERVER/24" dev site
  ip -n "$site_ns_server" link set site up
  site_attach "$site_ns_printers" "$SITE_PRINTERS" p0
  local i
  for ((i = 1; i <= site_workstations; i++)); do site_attach "$(site_ws_ns "$i")" "$(site_ws_address "$i")" "w$i"; done
}

# Waits (at most $1 tenths of a second) until the command in the rest answers.
site_wait_for() {
  local tenths=$1
  shift
  local n
  for ((n = 0; n < tenths; n++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# ippeveprinter will not start without a DNS-SD client, even with advertising off: a
# message bus of the site's own (a socket in FOLDER, no daemon behind it) stands in for
# the machine's system bus, so that the Avahi client just waits for a daemon.
site_start_bus() {
  setsid dbus-daemon --session --nofork --address="unix:path=$site_folder/bus" \
    </dev/null >"$site_folder/log/bus.log" 2>&1 &
  site_bus_pid=$!
  site_wait_for 50 test -S "$site_folder/bus"
}

# An IPP media-col value: paper width and height in hundredths of millimetres, the
# margins every printer of the site has.
site_media_col() {
  echo "{MEMBER collection media-size {MEMBER integer x-dimension $1 MEMBER integer y-dimension $2}" \
    "MEMBER integer media-bottom-margin 1270 MEMBER integer media-left-margin 635" \
    "MEMBER integer media-right-margin 635 MEMBER integer media-top-margin 1270}"
}

# One simulated printer: name, port, default paper (IPP media name and its size).
site_start_printer() {
  local name=$1 port=$2 media=$3 size=$4
  local dir=$site_folder/printers/$name
  mkdir -p "$dir"
  cat >"$dir.conf" <<EOF
ATTR keyword media-default $media
ATTR keyword media-supported iso_a4_210x297mm,na_letter_8.5x11in
ATTR keyword media-ready $media
ATTR collection media-size-supported {MEMBER integer x-dimension 21000 MEMBER integer y-dimension 29700},{MEMBER integer x-dimension 21590 MEMBER integer y-dimension 27940}
ATTR keyword media-col-supported media-size,media-bottom-margin,media-left-margin,media-right-margin,media-top-margin
ATTR integer media-bottom-margin-supported 1270
ATTR integer media-top-margin-supported 1270
ATTR integer media-left-margin-supported 635
ATTR integer media-right-margin-supported 635
ATTR collection media-col-database $(site_media_col 21000 29700),$(site_media_col 21590 27940)
ATTR collection media-col-default $(site_media_col $size)
ATTR collection media-col-ready $(site_media_col $size)
ATTR rangeOfInteger copies-supported 1-999
ATTR integer copies-default 1
ATTR enum orientation-requested-supported 3,4,5,6
ATTR enum orientation-requested-default 3
ATTR mimeMediaType document-format-supported application/pdf,image/pwg-raster
ATTR resolution pwg-raster-document-resolution-supported 300dpi
ATTR keyword pwg-raster-document-type-supported black_1,sgray_8
ATTR keyword pwg-raster-document-sheet-back normal
ATTR text printer-make-and-model "Site $name"
EOF
  # -k keeps each document it prints in dir; -r off: no DNS-SD advertising. "Printing"
  # is /bin/true on the file (without a command it would stand idle 5 to 15 s a job). No -n: it listens on every address of its
  # namespace, which holds only the site's (a name given there must resolve for IPv6
  # as well).
  ip netns exec "$site_ns_printers" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$site_folder/bus" setsid ippeveprinter -d "$dir" -k -c /bin/true -r off -p "$port" \
    -a "$dir.conf" "$name" \
    </dev/null >"$site_folder/log/$name.log" 2>&1 &
  site_printer_pids+=($!)
  site_wait_for 100 site_in "$site_ns_server" timeout 2 bash -c "exec 3<>/dev/tcp/$SITE_PRINTERS/$port" ||
    { echo "site: printer $name did not answer" >&2; return 1; }
}

site_write_server_configuration() {
  local root=$site_folder/server
  mkdir -p "$root"/{etc/ppd,etc/ssl,spool/tmp,state/certs,cache,log}
  chmod 755 "$site_folder" "$root"
  local encryption="" auth_location=""
  if [ -n "${SITE_TLS:-}" ]; then encryption="  Encryption Required"; fi
  if [ -n "${SITE_AUTH_QUEUE:-}" ]; then
    auth_location="<Location /printers/$SITE_AUTH_QUEUE>
  AuthType Basic
  Require valid-user
  Order allow,deny
  Allow all
$encryption
</Location>"
  fi
  cat >"$root/etc/cupsd.conf" <<EOF
Listen $SITE_SERVER:$SITE_PORT
Listen $root/cups.sock
ServerName $SITE_SERVER
ServerAlias *
Browsing No
WebInterface No
LogLevel ${SITE_LOG_LEVEL:-warn}
MaxLogSize 0
MaxJobs 0
MaxJobsPerPrinter 0
MaxJobsPerUser 0
MaxClients 500
# A job whose document never came (its client lost the server between the two
# requests) is given up after 30 s instead of CUPS's 900 s.
MultipleOperationTimeout 30
PreserveJobHistory Yes
DefaultEncryption IfRequested
<Location />
  Order allow,deny
  Allow all
$encryption
</Location>
$auth_location
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat >"$root/etc/cups-files.conf" <<EOF
ServerRoot $root/etc
RequestRoot $root/spool
TempDir $root/spool/tmp
StateDir $root/state
CacheDir $root/cache
AccessLog $root/log/access_log
ErrorLog $root/log/error_log
PageLog $root/log/page_log
ServerKeychain $root/etc/ssl
CreateSelfSignedCerts yes
User lp
Group lp
SystemGroup root
FileDevice No
EOF
}

site_answers() { CUPS_SERVER=$site_folder/server/cups.sock timeout 2 lpstat -r 2>/dev/null | grep -q "is running"; }

# Starts the server's cupsd (again: its jobs, queues and certificate stay in FOLDER).
site_start_server() {
  local root=$site_folder/server
  ip netns exec "$site_ns_server" setsid cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" \
    </dev/null >>"$root/log/cupsd.out" 2>&1 &
  site_server_pid=$!
  site_wait_for 100 site_answers || { echo "site: the print server did not answer (see $root/log)" >&2; return 1; }
}

# True while the cupsd that site_start_server started runs.
site_server_running() { [ -n "$site_server_pid" ] && [ "$(cat "/proc/$site_server_pid/comm" 2>/dev/null)" = cupsd ]; }

# Stops the server's cupsd by its process id (it keeps its jobs for the next start).
site_stop_server() {
  site_server_running || return 0
  kill "$site_server_pid" 2>/dev/null || true
  local n
  for n in $(seq 1 100); do site_server_running || break; sleep 0.1; done
  if site_server_running; then kill -9 "$site_server_pid" 2>/dev/null || true; fi
  wait "$site_server_pid" 2>/dev/null || true
  site_server_pid=
}

# Runs an administration command (lpadmin, lpstat, ...) against the server by its socket.
site_server() { CUPS_SERVER=$site_folder/server/cups.sock "$@"; }

# A driverless queue on a printer: lpadmin asks the printer for its attributes, so it
# runs in the server's namespace.
site_add_queue() {
  local queue=$1 port=$2
  site_in "$site_ns_server" env CUPS_SERVER="$site_folder/server/cups.sock" \
    lpadmin -p "$queue" -v "ipp://$SITE_PRINTERS:$port/ipp/print" -m everywhere -E
}

site_port_of() { case $1 in "$SITE_LETTER") echo 8632 ;; *) echo 8631 ;; esac; }

site_begin() {
  site_folder=$1
  site_workstations=$2
  mkdir -p "$site_folder/log"
  trap site_stop EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  site_network
  site_start_bus
  site_start_printer "$SITE_A4" "$(site_port_of "$SITE_A4")" iso_a4_210x297mm "21000 29700"
  site_start_printer "$SITE_LETTER" "$(site_port_of "$SITE_LETTER")" na_letter_8.5x11in "21590 27940"
  site_write_server_configuration
  site_start_server
  site_add_queue "$SITE_A4" "$(site_port_of "$SITE_A4")"
  site_add_queue "$SITE_LETTER" "$(site_port_of "$SITE_LETTER")"
  if [ -n "${SITE_AUTH_QUEUE:-}" ]; then site_add_queue "$SITE_AUTH_QUEUE" "$(site_port_of "$SITE_A4")"; fi
  site_server lpadmin -d "$SITE_A4"
}

# Runs a command in workstation I, its CUPS_SERVER the site's server.
site_ws() {
  local i=$1
  shift
  site_in "$(site_ws_ns "$i")" env CUPS_SERVER="$SITE_SERVER:$SITE_PORT" "$@"
}

# Waits at most $1 seconds until the server holds no unfinished job; false if it still does.
site_settle() {
  local deadline=$((SECONDS + $1))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ -z "$(site_server timeout 5 lpstat -o 2>/dev/null)" ] && return 0
    sleep 0.2
  done
  return 1
}

# The documents that printer QUEUE kept, oldest first.
site_received() {
  local dir=$site_folder/printers/$1
  [ -d "$dir" ] || return 0
  # The command's output (.prn) is not what the printer received.
  find "$dir" -maxdepth 1 -type f ! -name '*.prn' -printf '%T@ %p\n' | sort -n | cut -d' ' -f2-
}

# Kestrin installed alone on workstation I, as a host installs it (FOLDER/wsI): the
# program and its backend module in app/ with the PRINT folder beside them, a home of
# its own (where "Print to PDF" would write, home/PDF), a runtime folder and the
# registry hives. PROGRAM is the built kestrin; its module is beside it.
site_install_kestrin() {
  local i=$1 program=$2
  local dir=$site_folder/ws$i
  mkdir -p "$dir"/{app/PRINT,home,config/quillon,xdg/quillon,run}
  chmod 700 "$dir/run"
  cp "$program" "$dir/app/kestrin"
  cp "$(dirname "$program")"/kestrin-*.so "$dir/app/"
}
site_app() { echo "$site_folder/ws$1/app"; }

# Workstation I's stored printer ($2, none when empty) and copies ($3), with the
# exception log on.
site_store_settings() {
  local i=$1 printer=$2 copies=$3
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Quillon\\Debug]\r\n"ExceptionLogging"=dword:00000001\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n'
    if [ -n "$printer" ]; then printf '"Printer"="%s"\r\n' "$printer"; fi
    printf '"Copies"=dword:%08x\r\n\r\n' "$copies"
  } >"$site_folder/ws$i/config/quillon/user.reg"
}

# The environment of a queue run on workstation I: its own folders, the site's server,
# no display, the C locale, no user choice of queue.
site_kestrin_env() {
  local dir=$site_folder/ws$1
  echo HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_CONFIG_DIRS="$dir/xdg" XDG_RUNTIME_DIR="$dir/run" \
    LC_ALL=C LANG=C QT_QPA_PLATFORM=offscreen CUPS_SERVER="$SITE_SERVER:$SITE_PORT"
  # A sanitizer build's run needs the options its suite runs with (scripts/test-sanitized.sh).
  local option
  for option in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    if [ -n "${!option:-}" ]; then echo "$option=${!option}"; fi
  done
}

# The command line of a queue run on workstation I ("kestrin x"), stopped after $2
# seconds (exit code 124), as the user SITE_USER when set (who then owns the
# workstation's folders).
site_kestrin_command() {
  local i=$1 seconds=$2
  local app user=()
  app=$(site_app "$i")
  if [ -n "${SITE_USER:-}" ]; then
    chown -R "$SITE_USER:" "$site_folder/ws$i"
    user=(setpriv --reuid="$SITE_USER" --regid="$(id -g "$SITE_USER")" --clear-groups)
  fi
  # shellcheck disable=SC2046
  echo ip netns exec "$(site_ws_ns "$i")" "${user[@]}" env -i PATH=/usr/bin:/bin $(site_kestrin_env "$i") \
    timeout -k 5 "$seconds" "$app/kestrin" x
}

# A queue run of Kestrin on workstation I, at most $2 seconds (default 60); its exit
# code (124 when it had to be stopped).
site_kestrin() {
  local i=$1 seconds=${2:-60}
  # shellcheck disable=SC2046
  (cd "$(site_app "$i")" && $(site_kestrin_command "$i" "$seconds") </dev/null >/dev/null 2>&1)
}

# The same on a terminal of its own (a pseudo-terminal: where a program would ask for
# a password), whose output goes to file $3; the run's exit code.
site_kestrin_on_terminal() {
  local i=$1 seconds=$2 transcript=$3
  (cd "$(site_app "$i")" && script -q -e -c "$(site_kestrin_command "$i" "$seconds")" "$transcript" \
    </dev/null >/dev/null 2>&1)
}

# kestrin.exe on workstation I under Wine: the program in FOLDER/wsI/win with its PRINT
# folder, and a copy of the Wine prefix $3 of this workstation's own (Wine keeps the
# printers it finds in the prefix's registry).
site_install_wine_kestrin() {
  local i=$1 program=$2 prefix=$3
  local dir=$site_folder/ws$i
  mkdir -p "$dir/win/PRINT"
  cp "$program" "$dir/win/kestrin.exe"
  # Linked, not copied, where it can (a prefix is hundreds of megabytes); the files
  # Wine writes while it runs (its registry) are copies of their own.
  if cp -al "$prefix" "$dir/prefix" 2>/dev/null; then
    local file
    for file in "$dir"/prefix/*.reg "$dir/prefix/.update-timestamp"; do
      [ -f "$file" ] && cp --remove-destination "$prefix/$(basename "$file")" "$file"
    done
  else
    rm -rf "$dir/prefix"
    cp -a "$prefix" "$dir/prefix"
  fi
  rm -f "$dir/prefix/.update-timestamp.lock"
}
site_wine_app() { echo "$site_folder/ws$1/win"; }

# Runs Wine's program $2... on workstation I in its prefix, no display, Wine's messages
# off, at most SITE_WINE_SECONDS (120).
site_wine() {
  local i=$1
  shift
  ip netns exec "$(site_ws_ns "$i")" env WINEPREFIX="$site_folder/ws$i/prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= CUPS_SERVER="$SITE_SERVER:$SITE_PORT" LC_ALL=C LANG=C \
    timeout -k 5 "${SITE_WINE_SECONDS:-120}" wine "$@" </dev/null >/dev/null 2>&1
}

# The printer settings of kestrin.exe on workstation I, as site_store_settings.
site_wine_store_settings() {
  local i=$1 printer=$2 copies=$3
  local file=$site_folder/ws$i/settings.reg key='HKEY_CURRENT_USER\Software\Quillon'
  {
    printf 'REGEDIT4\r\n\r\n[-%s\\Kestrin]\r\n\r\n[%s\\Kestrin]\r\n' "$key" "$key"
    if [ -n "$printer" ]; then printf '"Printer"="%s"\r\n' "$printer"; fi
    printf '"Copies"=dword:%08x\r\n\r\n' "$copies"
    printf '[%s\\Debug]\r\n"ExceptionLogging"=dword:00000001\r\n\r\n' "$key"
  } >"$file"
  site_wine "$i" regedit /S "$file"
}

# A queue run of kestrin.exe on workstation I, at most $2 seconds; its exit code.
site_wine_kestrin() {
  local i=$1
  (cd "$(site_wine_app "$i")" && SITE_WINE_SECONDS=$2 site_wine "$i" "$(site_wine_app "$i")/kestrin.exe" x)
}

# Forgets what the printers have kept so far.
site_clear_received() { find "$site_folder/printers" -mindepth 2 -maxdepth 2 -type f -delete; }

# A finished job of printer QUEUE as the printer holds it: "name,copies" for job ID
# (the number before the dash in the kept file's name); a job that names no copies
# has one.
site_printer_job() {
  local queue=$1 id=$2
  ip netns exec "$site_ns_printers" ipptool -c "ipp://127.0.0.1:$(site_port_of "$queue")/ipp/print" \
    "$SITE_TESTS/printer-jobs.test" 2>/dev/null | awk -F, -v id="$id" '$1 == id { print $2 "," ($3 == "" ? 1 : $3) }'
}

site_stop() {
  # A second signal (timeout sends one to the child and one to its whole group) must
  # not cut the cleaning short.
  trap '' INT TERM
  site_stop_server
  local pid
  for pid in "${site_printer_pids[@]}"; do
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = ippeveprinter ]; then kill "$pid" 2>/dev/null || true; fi
  done
  for pid in "${site_printer_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  site_printer_pids=()
  if [ -n "$site_bus_pid" ] && [ "$(cat "/proc/$site_bus_pid/comm" 2>/dev/null)" = dbus-daemon ]; then
    kill "$site_bus_pid" 2>/dev/null || true
    wait "$site_bus_pid" 2>/dev/null || true
  fi
  site_bus_pid=
  local ns
  for ns in $(ip netns list 2>/dev/null | awk '{print $1}' | grep "^$SITE_ID-" || true); do
    # Whatever a test left running in a workstation goes with it.
    local left
    for left in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$left" 2>/dev/null || true; done
    ip netns del "$ns" 2>/dev/null || true
  done
  # The folder goes too, unless SITE_KEEP asks to look at it.
  if [ -n "$site_folder" ] && [ -z "${SITE_KEEP:-}" ] && [ -f "$site_folder/server/etc/cupsd.conf" ]; then
    rm -rf "$site_folder"
  fi
}
