#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite (in build/, or in
# BUILD_DIR with the options of scripts/build.sh).
# The end-to-end tests through real printers need a CUPS scheduler: as root this starts
# one of the tests' own for the run (scripts/cups.sh, in a temporary folder, apart from
# the machine's CUPS), hands its socket to the tests as CUPS_SERVER, and stops it and
# removes its folder again on every way out. Without it those tests skip and say so.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh
scripts/build.sh

cups_folder=
stop_cups() { if [ -n "$cups_folder" ]; then "$root/scripts/cups.sh" stop "$cups_folder" || true; fi; }
trap stop_cups EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# Whatever scheduler CUPS_SERVER named before is not the tests' one.
unset CUPS_SERVER
if [ "$(id -u)" = 0 ]; then
  cups_folder=$(mktemp -d /tmp/kestrin-cups-XXXXXX)
  if scripts/cups.sh start "$cups_folder"; then
    export CUPS_SERVER=$cups_folder/cups.sock
  else
    echo "test.sh: no test scheduler: the CUPS tests skip" >&2
  fi
else
  echo "test.sh: not root, no test scheduler (the CUPS tests skip)" >&2
fi

cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)" --timeout 600
