#!/usr/bin/env bash
# Cross-builds the Windows kestrin.exe and its tests with mingw-w64 into build-windows/
# and runs the tests under Wine, in a Wine prefix of their own
# (build-windows/wine-prefix). Prints the time of each step.
#
#   scripts/test-windows.sh            install (as root), prefix, build, tests
#   SKIP_INSTALL=1 scripts/test-windows.sh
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
# Keep the server running between the tests' processes; it answers 2 when the one that
# wineboot started is already there, which is as good.
wineserver -p </dev/null >/dev/null 2>&1 || true
# Debian's Wine finds no Windows core fonts; Courier New is drawn with Liberation Mono.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /t REG_SZ /d 'Liberation Mono' /f \
  </dev/null >/dev/null 2>&1
end "wine prefix"

begin build
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
ls -l "$build/src/spooler/kestrin.exe"
end build

begin tests
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 900 </dev/null
end tests
