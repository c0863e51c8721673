#!/usr/bin/env bash
# Makes the Windows release archive of this checkout:
#
#   scripts/release-windows.sh OUTDIR [BUILD]
#
# OUTDIR/kestrin-<version>-windows-x86_64.zip holds one folder of the same name:
#   kestrin.exe             the program, static (no DLL beside it), with its manifest
#                           and version resource
#   README-Windows.txt      the "## Windows" section of README.md, without the part
#                           for contributors ("### Building ...") and the Markdown
#                           code marks, with Windows line ends
#   LICENSE.txt, THIRD-PARTY-NOTICES.txt, CHANGELOG.txt
#                           the checkout's LICENSE, THIRD-PARTY-NOTICES.md and
#                           CHANGELOG.md, where it has them
#   samples/                the sample jobs, as they are
#
# kestrin.exe is cross-built with mingw-w64 (Release, without the tests) into
# build-release-windows/ (RELEASE_WINDOWS_BUILD_DIR; scripts/install-deps.sh windows
# first, unless SKIP_INSTALL is set), unless BUILD names a Windows Release build folder,
# which is brought up to date. KESTRIN_CMAKE_ARGS adds configure options, as for
# scripts/build.sh. The files in the archive carry the time of the checkout's last
# commit, so the same build gives the same archive.
set -euo pipefail
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 OUTDIR [BUILD]" >&2; exit 2; }
cd "$(dirname "$0")/.."
source_root=$(pwd)
out=$(realpath -m "$1")
started=$(date +%s.%N)

if [ $# -eq 2 ]; then
  build=$(realpath "$2")
  grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" ||
    { echo "release-windows.sh: $build is not a Release build" >&2; exit 1; }
  # Brings it up to date with the checkout (and its version header with git).
  cmake --build "$build" -j"$(nproc)" --target kestrin >/dev/null
else
  [ -n "${SKIP_INSTALL:-}" ] || scripts/install-deps.sh windows
  build=$(realpath -m "${RELEASE_WINDOWS_BUILD_DIR:-build-release-windows}")
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
  read -r -a extra_args <<<"${KESTRIN_CMAKE_ARGS:-}"
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DKESTRIN_BUILD_TESTS=OFF -DKESTRIN_BUILD_BENCH=OFF "${launcher[@]}" "${extra_args[@]}" >/dev/null
  cmake --build "$build" -j"$(nproc)" --target kestrin
fi
program=$build/src/spooler/kestrin.exe
[ -f "$program" ] || { echo "release-windows.sh: no $program: not a Windows build" >&2; exit 1; }
# Static: the program loads the system's DLLs only, none of the tool chain's run time.
if x86_64-w64-mingw32-objdump -p "$program" | grep -i 'DLL Name: *lib'; then
  echo "release-windows.sh: $program needs the tool chain's DLLs above: not a static build" >&2
  exit 1
fi

number=$(sed -n 's/^#define KESTRIN_VERSION_NUMBER "\(.*\)"$/\1/p' "$build/generated/version/KestrinVersion.h")
[ -n "$number" ] || { echo "release-windows.sh: no version number in $build" >&2; exit 1; }
name=kestrin-$number-windows-x86_64
stage=$(mktemp -d /tmp/kestrin-release-windows-XXXXXX)
trap 'rm -rf "$stage"' EXIT
folder=$stage/$name
mkdir -p "$folder"

# Text for Windows: CRLF line ends (Notepad before Windows 10 1809 shows nothing else).
crlf() { sed 's/\r$//; s/$/\r/'; }

cp "$program" "$folder/kestrin.exe"
# The users' part of the README's Windows section: from its heading to the next
# section, less the subsections for contributors.
{
  printf 'Kestrin %s for Windows\n\n' "$number"
  awk '/^## / { inside = ($0 == "## Windows"); next }
       inside && /^### Building/ { skip = 1; next }
       inside && /^### / { skip = 0 }
       inside && !skip' README.md
} | sed 's/`//g' | cat -s | crlf >"$folder/README-Windows.txt"
grep -q . "$folder/README-Windows.txt" || { echo "release-windows.sh: README.md has no Windows section" >&2; exit 1; }
for document in LICENSE THIRD-PARTY-NOTICES.md CHANGELOG.md; do
  if [ -f "$document" ]; then
    crlf <"$document" >"$folder/${document%.md}.txt"
  else
    echo "release-windows.sh: no $document in this checkout: the archive goes without it" >&2
  fi
done
cp -r samples "$folder/samples"

# Reproducible: every file with the time of the last commit, in name order.
stamp=$(git -C "$source_root" log -1 --format=%ct 2>/dev/null || date +%s)
find "$folder" -exec touch -h -d "@$stamp" {} +
mkdir -p "$out"
archive=$out/$name.zip
rm -f "$archive.new"
(cd "$stage" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -X -q -9 "$archive.new" -@)
mv "$archive.new" "$archive"

echo "release-windows.sh: $archive ($(stat -c %s "$archive") bytes)"
(cd "$folder" && find . -type f -printf '  %P %s bytes\n' | LC_ALL=C sort)
awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "release-windows.sh: took %.1f s\n", e - s }'
