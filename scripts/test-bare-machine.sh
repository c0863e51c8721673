#!/usr/bin/env bash
# Tries the Linux release archive on a bare Debian 12: a minimal root made with
# `debootstrap --variant=minbase bookworm` from the mirror this machine's apt uses (no
# Qt, no libcups, no libdeflate, no font and no fontconfig configuration), with the
# archive unpacked in /opt. Inside it, in a chroot with mount, PID and network
# namespaces of its own (no CUPS scheduler answers there), the samples are printed
# through "Print to PDF". The run must end with exit code 0 and write nothing on the
# console; the documents must read back with the same text on the same pages as those
# of the program that release.sh built, printed here on the same jobs; and the
# loader's own report (LD_DEBUG) must show no library loaded from outside the archive
# but the C library's.
#
#   scripts/test-bare-machine.sh ARCHIVE [BUILD_FOLDER]
#
# BUILD_FOLDER is release.sh's build folder (build-release/). The root is made once
# and kept as a tarball in /var/cache/kestrin-bare/ (KESTRIN_BARE_CACHE) for later
# runs. Needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
archive=$(realpath "$1")
build=$(realpath "${2:-build-release}")
cache=${KESTRIN_BARE_CACHE:-/var/cache/kestrin-bare}
[ "$(id -u)" = 0 ] || { echo "test-bare-machine.sh: needs root (debootstrap, chroot)" >&2; exit 1; }

fail() { echo "test-bare-machine.sh: FAILED: $*" >&2; exit 1; }

# The mirror of Debian's main archive that apt uses here (one-line or deb822 sources).
debian_mirror() {
  local uri=
  if [ -f /etc/apt/sources.list ]; then
    uri=$(sed -e 's/\[[^]]*\]//' /etc/apt/sources.list | awk '$1 == "deb" && $3 == "bookworm" && !found { print $2; found = 1 }')
  fi
  if [ -z "$uri" ] && compgen -G '/etc/apt/sources.list.d/*.sources' >/dev/null; then
    uri=$(awk 'BEGIN { RS = "" } /(^|\n)Suites:([^\n]* )?bookworm( |\n|$)/ {
                 if (match($0, /URIs:[^\n]*/)) { split(substr($0, RSTART + 5, RLENGTH - 5), u, " "); print u[1]; exit } }' \
            /etc/apt/sources.list.d/*.sources)
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}

# The bare root as a tarball, made once per mirror.
bare_root_tarball() {
  local mirror key tarball made
  mirror=$(debian_mirror)
  key=$(printf '%s' "$mirror" | sha256sum | cut -c1-12)
  tarball=$cache/bookworm-minbase-$key.tar.gz
  if [ ! -f "$tarball" ]; then
    mkdir -p "$cache"
    made=$(mktemp -d /tmp/kestrin-debootstrap-XXXXXX)
    echo "test-bare-machine.sh: debootstrap --variant=minbase bookworm from $mirror" >&2
    debootstrap --variant=minbase bookworm "$made/root" "$mirror" >"$made/debootstrap.log" 2>&1 ||
      { tail -20 "$made/debootstrap.log" >&2; rm -rf "$made"; fail "debootstrap"; }
    tar -C "$made/root" -czf "$tarball.new" .
    mv "$tarball.new" "$tarball"
    rm -rf "$made"
  fi
  echo "$tarball"
}

work=$(mktemp -d /tmp/kestrin-bare-XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir "$root"
tar -C "$root" -xzf "$(bare_root_tarball)"
for absent in etc/fonts usr/share/fonts usr/lib/x86_64-linux-gnu/libQt6Core.so.6 usr/lib/x86_64-linux-gnu/libcups.so.2 \
  usr/lib/x86_64-linux-gnu/libdeflate.so.0 usr/lib/x86_64-linux-gnu/libfontconfig.so.1; do
  [ ! -e "$root/$absent" ] || fail "the bare root has /$absent"
done
tar -C "$root/opt" -xzf "$archive"
name=$(basename "$archive" .tar.gz)
app=/opt/$name

# The samples, oldest first (the text job, then the raster job), and settings that
# print on "Print to PDF" with the exception log on.
settings='Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Quillon\Kestrin]
"Printer"="Print to PDF"
"Copies"=dword:00000001

[HKEY_CURRENT_USER\Software\Quillon\Debug]
"ExceptionLogging"=dword:00000001
'
queue_samples() {
  local folder=$1 minute=0 sample
  mkdir -p "$folder"
  for sample in samples/*; do
    cp "$sample" "$folder/"
    touch -d "2026-01-01 00:0$minute:00 UTC" "$folder/$(basename "$sample")"
    minute=$((minute + 1))
  done
}
queue_samples "$root$app/PRINT"
home=/home/printer
mkdir -p "$root$home/.config/quillon" "$root/tmp/ld"
printf '%s' "$settings" >"$root$home/.config/quillon/user.reg"

start=$(date +%s.%N)
status=0
unshare --mount --pid --net --fork --mount-proc="$root/proc" \
  chroot "$root" /usr/bin/env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
  LD_DEBUG=libs,files LD_DEBUG_OUTPUT=/tmp/ld/run "$app/kestrin" print >"$work/console" 2>&1 || status=$?
echo "test-bare-machine.sh: run in the bare root: $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s"
[ "$status" = 0 ] || fail "exit code $status; log: $(cat "$root$app/kestrin.log" 2>/dev/null)"
[ ! -s "$work/console" ] || fail "the run wrote on the console: $(head -c 2000 "$work/console")"
# Only the run's hidden lock file stays in PRINT.
left=$(ls -A "$root$app/PRINT" | grep -vx .kestrin.lock || true)
[ -z "$left" ] || fail "jobs left in PRINT: $left"
[ ! -e "$root$app/kestrin.log" ] || fail "the run logged: $(cat "$root$app/kestrin.log")"

# The same jobs through the program release.sh built, with this machine's libraries.
reference=$work/reference
mkdir -p "$reference/app" "$reference/home/.config/quillon"
cp "$build/src/spooler/kestrin" "$build"/src/spooler/kestrin-*.so "$reference/app/"
queue_samples "$reference/app/PRINT"
printf '%s' "$settings" >"$reference/home/.config/quillon/user.reg"
env -i HOME="$reference/home" PATH=/usr/bin:/bin LANG=C.UTF-8 CUPS_SERVER="$reference/no-cups.sock" \
  "$reference/app/kestrin" print || fail "the build's own run failed"

version=$(cat "$root$app/VERSION")
pages() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }
for document in Varnholt.pdf "Varnholt (2).pdf"; do
  bare=$root$home/PDF/$document
  own=$reference/home/PDF/$document
  [ -f "$bare" ] || fail "no $document from the bare root"
  [ "$(pages "$bare")" = "$(pages "$own")" ] || fail "$document: $(pages "$bare") pages, the build's own has $(pages "$own")"
  cmp -s <(pdftotext -layout "$bare" -) <(pdftotext -layout "$own" -) ||
    fail "$document: text differs from the build's own: $(diff <(pdftotext -layout "$bare" -) <(pdftotext -layout "$own" -) | head -20)"
  producer=$(pdfinfo "$bare" | sed -n 's/^Producer: *//p')
  [ "$producer" = "Kestrin $version" ] || fail "$document: producer \"$producer\", not \"Kestrin $version\""
  echo "test-bare-machine.sh: $document: $(pages "$bare") pages, as the build's own"
done

# Every object the loader mapped, by its path: one it looked up by name is the last
# file it tried before mapping it. Only the archive's files and the C library's may
# appear.
loaded=$(awk '/trying file=/ { sub(/.*trying file=/, ""); tried = $0; next }
              /find library=/ { tried = ""; next }
              /generating link map/ { name = $0; sub(/.*file=/, "", name); sub(/ \[[0-9]+\];.*/, "", name)
                                      print (name ~ /^\//) ? name : tried }' "$root"/tmp/ld/run.* | sort -u)
[ -n "$loaded" ] || fail "no loader report"
c_library_files=$(sed -e 's|^/usr/lib/|/lib/|' "$root/var/lib/dpkg/info/libc6:amd64.list")
outside=
while read -r path; do
  case $path in
    "$app"/*) ;;
    *) grep -qxF "$(echo "$path" | sed -e 's|^/usr/lib/|/lib/|')" <<<"$c_library_files" || outside+=" $path" ;;
  esac
done <<<"$loaded"
[ -z "$outside" ] || fail "libraries loaded from outside the archive:$outside"
echo "test-bare-machine.sh: $(wc -l <<<"$loaded") objects loaded, all from the archive or the C library: $(grep -v "^$app/" <<<"$loaded" | tr '\n' ' ')"
