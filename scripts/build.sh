#!/usr/bin/env bash
# Configures and builds Kestrin into build/ (Release unless BUILD_TYPE says otherwise).
# BUILD_DIR names another build folder; KESTRIN_CMAKE_ARGS adds configure options
# (e.g. "-DKESTRIN_WERROR=ON", "-DKESTRIN_SANITIZE=ON").
set -euo pipefail
cd "$(dirname "$0")/.."
build_type=${BUILD_TYPE:-Release}
build_dir=${BUILD_DIR:-build}
read -r -a extra_args <<<"${KESTRIN_CMAKE_ARGS:-}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" "${extra_args[@]}" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
