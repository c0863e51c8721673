#!/usr/bin/env bash
# A queue run of the real kestrin binary over a user hive of many keys: wall time and
# peak resident memory of a run that prints one short text job on "Print to PDF",
# with exception logging on (so the start-up reads the debug switch as well).
#   usage: bench/big_hive.sh BUILD_DIR [KEYS]   (default 1000000 keys)
# Keys are short (53 MB for a million) so that the hive stays below the 64 MiB that
# the store reads at most.
# BUILD_DIR holds a Release build (src/spooler/kestrin). RUNS=N repeats the run.
set -euo pipefail
build=$(cd "${1:?usage: big_hive.sh BUILD_DIR [KEYS]}" && pwd)
keys=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/run/PRINT" "$work/home/.config/quillon" "$work/runtime"
cp "$build/src/spooler/kestrin" "$build"/src/spooler/kestrin-*.so "$work/run/"
python3 - "$keys" "$work/home/.config/quillon/user.reg" <<'PY'
import sys
keys = int(sys.argv[1])
with open(sys.argv[2], "w") as out:
    out.write("Windows Registry Editor Version 5.00\r\n\r\n")
    for i in range(keys):
        out.write('[HKEY_CURRENT_USER\\Software\\K%d]\r\n"V"=dword:%x\r\n\r\n' % (i, i))
    out.write('[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n"Printer"="Print to PDF"\r\n'
              '"Copies"=dword:00000001\r\n\r\n'
              '[HKEY_CURRENT_USER\\Software\\Quillon\\Debug]\r\n"ExceptionLogging"=dword:00000001\r\n')
PY
echo "hive: $keys keys, $(($(stat -c %s "$work/home/.config/quillon/user.reg") / 1024 / 1024)) MiB"
for _ in $(seq "${RUNS:-1}"); do
  printf 'hello\r\n' > "$work/run/PRINT/job.txt"
  rm -rf "$work/home/PDF"
  status=0
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CONFIG_DIRS="$work/xdg" \
    XDG_RUNTIME_DIR="$work/runtime" CUPS_SERVER="$work/no-cups.sock" LC_ALL=C QT_QPA_PLATFORM=offscreen \
    /usr/bin/time -f '%e %M' -o "$work/time" "$work/run/kestrin" x >/dev/null 2>&1 || status=$?
  read -r secs kib < "$work/time"
  printed=$(find "$work/home" -name '*.pdf' | wc -l)
  echo "exit $status, ${secs} s, peak $((kib / 1024)) MiB, PDFs $printed, jobs left $(ls "$work/run/PRINT" | wc -l)," \
    "log $([ -e "$work/run/kestrin.log" ] && echo yes || echo no)"
done
