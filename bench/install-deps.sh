#!/usr/bin/env bash
# Installs the tools that only the benchmark scripts use, on top of what
# scripts/install-deps.sh installs for building and testing (Debian 12, as root):
# enscript and ghostscript's ps2pdf, netpbm's pnmtotiff and libtiff's tiffcp and
# tiff2pdf, the other tools bench/jobs_pdf_bench.sh times Kestrin against, and GNU time
# for peak memory. Without root it only says what is
# missing.
set -euo pipefail
packages=(enscript ghostscript time python3 netpbm libtiff-tools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0
if [ "$(id -u)" != 0 ]; then
  echo "bench/install-deps.sh: missing ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
