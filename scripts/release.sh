#!/usr/bin/env bash
# Makes the release archives of this checkout into OUTDIR (out/ by default):
#
#   kestrin-<version>-linux-x86_64.tar.gz   one folder, kestrin-<version>-linux-x86_64/,
#       that runs where it is unpacked on a Debian 12 machine with none of Qt, libcups,
#       libdeflate or any font: the program, its backend module and, beside them in
#       lib/ and plugins/, every shared library and Qt plugin they load but the C
#       library, found through run paths from their own folder ($ORIGIN); the fonts in
#       fonts/; README, CHANGELOG, LICENSE, the notices and a VERSION file.
#   kestrin-<version>-windows-x86_64.zip    made by scripts/release-windows.sh.
#
# The Linux program is built in build-release/ (RELEASE_BUILD_DIR), without the tests.
# KESTRIN_CMAKE_ARGS adds configure options, as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-out}")
build=$(realpath -m "${RELEASE_BUILD_DIR:-build-release}")

scripts/install-deps.sh
read -r -a extra_args <<<"${KESTRIN_CMAKE_ARGS:-}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTRIN_BUILD_TESTS=OFF -DKESTRIN_BUILD_BENCH=OFF \
  "${extra_args[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target kestrin

version_macro() { sed -n "s/^#define $1 \"\\(.*\\)\"\$/\\1/p" "$build/generated/version/KestrinVersion.h"; }
number=$(version_macro KESTRIN_VERSION_NUMBER)
name=kestrin-$number-linux-x86_64
stage=$(mktemp -d /tmp/kestrin-release-XXXXXX)
trap 'rm -rf "$stage"' EXIT
folder=$stage/$name
cmake --install "$build" --prefix "$folder" --strip >/dev/null
version_macro KESTRIN_VERSION_TEXT >"$folder/VERSION"
# The font's own licence travels with it (the SIL Open Font License asks for that).
cp /usr/share/doc/fonts-liberation2/copyright "$folder/fonts/LICENSE"

# The Qt plugins the module loads (copied below with the libraries): the platforms
# without a display (offscreen) and with one (xcb, for the print dialog and the
# progress window), and the print support that lists the CUPS queues and drives the
# print dialog.
qt_plugins=$(qtpaths6 --plugin-dir)
plugins=(platforms/libqoffscreen.so platforms/libqxcb.so printsupport/libcupsprintersupport.so)

# Every library that the program, the modules and the plugins load, as this machine
# resolves them, with the Debian package each comes from (in one query: dpkg knows a
# file by its /lib or its /usr/lib path), as "file origin package".
# Libraries loaded at run time by name, which ldd cannot see: libX11 loads libXcursor
# for the pointer's theme on a display.
# awk reads the whole listing (no early exit): under pipefail, a reader that stops
# early kills ldconfig with SIGPIPE once its output outgrows the pipe's buffer.
runtime_libraries=$(ldconfig -p | awk '$1 == "libXcursor.so.1" && /x86-64/ && !found { print $NF; found = 1 }')
[ -n "$runtime_libraries" ] || { echo "release.sh: libXcursor.so.1 not found (Debian: libxcursor1)" >&2; exit 1; }
{
  ldd "$folder/kestrin" "$folder/kestrin-backends.so" "$folder/kestrin-qt.so" "${plugins[@]/#/$qt_plugins/}" $runtime_libraries |
    awk '$2 == "=>" && $3 ~ /^\// { print "lib/" $1, $3 }'
  for library in $runtime_libraries; do echo "lib/$(basename "$library") $library"; done
} | sort -u >"$stage/needed"
for plugin in "${plugins[@]}"; do echo "plugins/$plugin $qt_plugins/$plugin"; done >>"$stage/needed"
dpkg -S $(awk '{ print $2; sub(/^\/usr/, "", $2); print "/usr" $2 }' "$stage/needed") 2>/dev/null |
  sed -e 's/:[a-z0-9]*: / /' -e 's/: / /' -e 's| /usr/| /|' >"$stage/owners" || true
awk 'NR == FNR { owner[$2] = $1; next } { path = $2; sub(/^\/usr\//, "/", path); print $1, $2, owner[path] }' \
  "$stage/owners" "$stage/needed" >"$stage/shipped"

# All but the C library (Debian's libc6), which comes from the machine the archive
# runs on, go into lib/; with each, the copyright and licence of its package, and in
# licenses/PACKAGES.txt which package and version each file is (THIRD-PARTY-NOTICES.md).
mkdir -p "$folder/lib" "$folder/licenses"
while read -r file origin package; do
  [ -n "$package" ] || { echo "release.sh: no Debian package holds $origin" >&2; exit 1; }
  [ "$package" != libc6 ] || continue
  install -D -m 644 "$origin" "$folder/$file"
  cp "/usr/share/doc/$package/copyright" "$folder/licenses/$package.txt"
  echo "$file $package $(dpkg-query -W -f='${Version}' "$package")"
done <"$stage/shipped" | sort >"$folder/licenses/PACKAGES.txt"

# Run paths from each file's own folder, as DT_RPATH: unlike DT_RUNPATH it comes before
# LD_LIBRARY_PATH and serves the libraries each file brings in, so no folder named by
# the environment can put another build of a library in place of the one shipped.
set_run_path() { patchelf --force-rpath --set-rpath "$1" "${@:2}"; }
set_run_path '$ORIGIN/lib' "$folder/kestrin" "$folder/kestrin-backends.so" "$folder/kestrin-qt.so"
set_run_path '$ORIGIN' "$folder"/lib/*
set_run_path '$ORIGIN/../../lib' "${plugins[@]/#/$folder/plugins/}"

mkdir -p "$out"
archive=$out/$name.tar.gz
tar -C "$stage" --owner=0 --group=0 --sort=name -czf "$archive.new" "$name"
mv "$archive.new" "$archive"
glibc=$(find "$folder" -type f -name '*.so*' -o -type f -name kestrin | xargs objdump -T 2>/dev/null |
  grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -1)
echo "$archive: $(du -h "$archive" | cut -f1), $(find "$folder/lib" -type f | wc -l) libraries, needs $glibc or later"

# RELEASE_WINDOWS_BUILD names a Windows Release build folder to take kestrin.exe from
# (CI: the one its Windows leg has just built), instead of a cross-build of its own.
bash scripts/release-windows.sh "$out" ${RELEASE_WINDOWS_BUILD:+"$RELEASE_WINDOWS_BUILD"}
