#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build folder of its own (build-asan/). A test that cannot run under them skips and
# says why. Any extra configure options come through KESTRIN_CMAKE_ARGS.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build-asan}
export BUILD_TYPE=${BUILD_TYPE:-Debug}
export KESTRIN_CMAKE_ARGS="-DKESTRIN_SANITIZE=ON -DKESTRIN_BUILD_BENCH=OFF ${KESTRIN_CMAKE_ARGS:-}"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/scripts/lsan.supp}
exec scripts/test.sh
