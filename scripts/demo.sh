#!/usr/bin/env bash
# Installs what is needed, builds, and runs Kestrin's main job: the sample jobs in
# samples/ are dropped into the PRINT folder of a copy of kestrin and printed on the
# built-in "Print to PDF" printer, which writes one PDF per job into $HOME/PDF/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

demo=${DEMO_DIR:-/tmp/kestrin-demo}
rm -rf "$demo"
mkdir -p "$demo/PRINT" "$demo/config/quillon"
# The program and its two backend modules, which it loads from its own folder.
cp build/src/spooler/kestrin build/src/spooler/kestrin-*.so "$demo/"
# The demo keeps its own settings: "Print to PDF", one copy, exception log on.
cat > "$demo/config/quillon/user.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Quillon\Kestrin]
"Printer"="Print to PDF"
"Copies"=dword:00000001

[HKEY_CURRENT_USER\Software\Quillon\Debug]
"ExceptionLogging"=dword:00000001
REG
# Oldest first: the text job, then the raster job.
for f in samples/*; do
  cp "$f" "$demo/PRINT/"
  touch "$demo/PRINT/$(basename "$f")"
  sleep 2.1
done
mkdir -p "$HOME/PDF"
marker=$(mktemp)
status=0
XDG_CONFIG_HOME="$demo/config" "$demo/kestrin" print || status=$?
echo "kestrin exited with code $status"
[ -f "$demo/kestrin.log" ] && { echo "exception log:"; cat "$demo/kestrin.log"; }
echo "PDFs written into $HOME/PDF/:"
find "$HOME/PDF" -maxdepth 1 -name '*.pdf' -newer "$marker" -printf '  %f\n'
rm -f "$marker"
exit $status
