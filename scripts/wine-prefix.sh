#!/usr/bin/env bash
# Makes a Wine prefix ready for the Windows build's tests and leaves its wineserver
# stopped:
#   scripts/wine-prefix.sh <folder>
# Booted without the .NET and Gecko installers. Debian's Wine has none of the Windows
# core fonts, so "Courier New", the text job's font, is mapped to Liberation Mono, which
# has the same metrics. Tests then run with WINEPREFIX=<folder>.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <folder>" >&2; exit 2; }
mkdir -p "$1"
export WINEPREFIX
WINEPREFIX=$(cd "$1" && pwd)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's helper processes outlive the commands; with the standard streams on /dev/null
# they hold no caller's pipe open.
wineboot -i </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono' /f \
  </dev/null >/dev/null 2>&1
wineserver -w
