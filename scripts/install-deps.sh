#!/usr/bin/env bash
# Installs what Kestrin needs to build, run the demo and test on Debian 12 (run as
# root). The tools only the benchmark scripts use install with them
# (bench/install-deps.sh).
#   scripts/install-deps.sh           the Linux build
#   scripts/install-deps.sh windows   the Windows build: mingw-w64, GoogleTest's
#                                     sources, Wine
set -euo pipefail
linux_packages=(
  # Building: compilers (clang for the fuzz targets), the test and benchmark libraries.
  build-essential cmake g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev libqt6printsupport6 qt6-qpa-plugins libcups2-dev zlib1g-dev libdeflate-dev libfontconfig-dev
  libfreetype-dev
  # The fonts the text jobs print with (the release carries Liberation Mono 2), and the
  # DejaVu faces the font engine's tests measure against Qt; reading PDF output back in
  # the tests.
  fonts-liberation fonts-liberation2 fonts-dejavu-core poppler-utils
  # The release (scripts/release.sh): run paths of the libraries it carries; the
  # bare Debian root it is tried on (scripts/test-bare-machine.sh).
  patchelf debootstrap libxcursor1
  # The tests' own CUPS scheduler (scripts/cups.sh) and its cups-pdf queues, which
  # turn jobs into PDF files with ghostscript.
  cups cups-client cups-bsd printer-driver-cups-pdf ghostscript
  # The progress window's test reads the screen of an X server of its own.
  xvfb x11-apps
  # The site tests (tests/e2e/site): network namespaces, simulated IPP printers and
  # ipptool, the message bus the printers' DNS-SD client needs, a pseudo-terminal and
  # another user for a run, a certificate of another server.
  iproute2 cups-ipp-utils dbus-daemon bsdutils util-linux openssl python3
)
windows_packages=(
  cmake make g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix googletest
  wine wine64 fonts-liberation xvfb
  # Wine's printers are the queues of the tests' own CUPS scheduler (Wine reaches them
  # through libcups); the end-to-end tests read cups-pdf's output back with poppler.
  cups cups-client cups-bsd libcups2 printer-driver-cups-pdf ghostscript poppler-utils
  # The release archive (scripts/release-windows.sh) and its check.
  zip unzip
  # kestrin.exe on a workstation of the site tests (tests/e2e/site).
  iproute2 cups-ipp-utils dbus-daemon
)
if [ "${1:-}" = windows ]; then
  packages=("${windows_packages[@]}")
else
  packages=("${linux_packages[@]}")
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
