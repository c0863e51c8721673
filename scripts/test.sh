#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite (in build/, or in
# BUILD_DIR with the options of scripts/build.sh).
# The end-to-end tests through real printers need a CUPS scheduler: when none answers,
# this starts one for the run (scripts/cups.sh) and stops it again on every way out.
# Without CUPS those tests skip and say so.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh
scripts/build.sh

cups_started=
stop_cups() { if [ -n "$cups_started" ]; then "$root/scripts/cups.sh" stop || true; fi; }
trap stop_cups EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if [ "$(id -u)" = 0 ]; then
  scripts/cups.sh answers || cups_started=1
  scripts/cups.sh start || echo "test.sh: no CUPS scheduler: the CUPS tests skip" >&2
else
  echo "test.sh: not root, CUPS is left as it is (the CUPS tests skip without its test queues)" >&2
fi

cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)" --timeout 600
