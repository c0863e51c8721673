#!/usr/bin/env bash
# Cross-builds the Windows kestrin.exe and its tests with mingw-w64 into build-windows/
# and runs the tests under Wine, in a Wine prefix of their own
# (build-windows/wine-prefix); then makes the release archive of that build and checks
# it in a fresh prefix. Prints the time of each step.
#
#   scripts/test-windows.sh            install (as root), prefix, build, tests, archive
#   SKIP_INSTALL=1 scripts/test-windows.sh
#   SKIP_INSTALL=1 scripts/test-windows.sh -R routes   only the tests CTest selects
#                                      with these arguments (no end-to-end tests)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-windows

export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

step_start=0
begin() { step_start=$(date +%s.%N); echo "test-windows.sh: $1 ..."; }
end() { awk -v name="$1" -v s="$step_start" -v e="$(date +%s.%N)" 'BEGIN { printf "test-windows.sh: %s took %.1f s\n", name, e - s }'; }

# Only this prefix's server: other prefixes (other users of this machine) keep theirs.
stop_wine() { wineserver -k >/dev/null 2>&1 </dev/null || true; }

if [ -z "${SKIP_INSTALL:-}" ]; then
  begin install
  scripts/install-deps.sh windows
  end install
fi

trap stop_wine EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

begin "wine prefix"
mkdir -p "$build"
# Every standard stream away from the terminal: Wine's helper processes (the server,
# services, the desktop) inherit them and would otherwise hold CTest's pipes open for
# ever.
wineboot -i </dev/null >/dev/null 2>&1
# Debian's Wine finds no Windows core fonts; Courier New is drawn with Liberation Mono.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /t REG_SZ /d 'Liberation Mono' /f \
  </dev/null >/dev/null 2>&1
wineserver -w </dev/null >/dev/null 2>&1
end "wine prefix"

begin build
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
# KESTRIN_CMAKE_ARGS adds configure options, as for scripts/build.sh (CI: warnings as
# errors).
read -r -a extra_args <<<"${KESTRIN_CMAKE_ARGS:-}"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  "${launcher[@]}" "${extra_args[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
ls -l "$build/src/spooler/kestrin.exe"
end build

# The printing tests need printers and a display: Wine lists the CUPS queues as the
# system's printers. As root a scheduler of the tests' own is started for the run
# (scripts/cups.sh, in a temporary folder, apart from the machine's CUPS) and named in
# CUPS_SERVER, which Wine's libcups honours as the Linux tests' does; the print dialog
# and the progress window get an Xvfb display of their own. Without them those tests
# skip and say so.
cups_folder=
xvfb_pid=
stop_services() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "$cups_folder" ]; then "$root/scripts/cups.sh" stop "$cups_folder" || true; fi
}
trap 'stop_wine; stop_services' EXIT
unset CUPS_SERVER
if [ "$(id -u)" = 0 ]; then
  cups_folder=$(mktemp -d /tmp/kestrin-cups-XXXXXX)
  if scripts/cups.sh start "$cups_folder"; then
    export CUPS_SERVER=$cups_folder/cups.sock
  else
    echo "test-windows.sh: no test scheduler: the printing tests skip" >&2
  fi
fi
if command -v Xvfb >/dev/null; then
  display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  export DISPLAY=":$display"
fi

# One server for all the tests' processes. Otherwise each test may start a server
# that ends a few seconds after its last client, and a test starting in that moment
# meets a closed socket ("wine client error: recvmsg: Connection reset by peer").
# "wineserver -p" makes persistent only a server it starts itself (none runs since the
# prefix step waited for its own to end). Wine's services are then started here, with
# the display and the scheduler above and every stream on /dev/null: started by the
# first test they would hold its pipes, and CTest would wait for them for ever.
start_wine() {
  wineserver -w </dev/null >/dev/null 2>&1
  wineserver -p </dev/null >/dev/null 2>&1 || { echo "test-windows.sh: no persistent wineserver" >&2; exit 1; }
  wineboot </dev/null >/dev/null 2>&1
}

begin tests
start_wine
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 900 "$@" </dev/null
end tests
[ $# -eq 0 ] || exit 0

# The end-to-end tests of kestrin.exe run on the Linux side: they read the cups-pdf
# output back with poppler and compare it with the Linux build's, so they live in the
# Linux build (scripts/test.sh made it) and run here, with the program and the prefix.
if [ -d "$root/build" ]; then
  begin "end-to-end tests under Wine"
  KESTRIN_WINDOWS_EXE=$build/src/spooler/kestrin.exe ctest --test-dir "$root/build" -L wine \
    --output-on-failure --timeout 900 </dev/null
  end "end-to-end tests under Wine"
fi

# The release archive of this build, checked as a user meets it: kestrin.exe alone in a
# fresh Wine prefix prints a text job (scripts/test-windows-archive.sh, as root: it
# starts a scheduler of its own).
begin "release archive"
cd "$root"
stop_wine
scripts/release-windows.sh "$build/release" "$build"
if [ "$(id -u)" = 0 ]; then
  scripts/test-windows-archive.sh "$build"/release/kestrin-*-windows-x86_64.zip
else
  echo "test-windows.sh: not root: the archive's check (test-windows-archive.sh) skips" >&2
fi
end "release archive"
