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
# The printing backends are a module the program loads with dlopen, so the toolkit's
# thread-local data is dynamic TLS; GCC 12's leak checker misreads the blocks it tracks
# through __tls_get_addr for such a module and crashes at exit ("Tracer caught signal
# 11"). Untracked, those blocks are no longer searched for pointers, which could only
# add leak reports (none today), never hide one.
export ASAN_OPTIONS=${ASAN_OPTIONS:-intercept_tls_get_addr=0}
# print_suppressions=0: the leaks a system library keeps are not reported on stderr,
# which the tests of a silent run read.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0}
exec scripts/test.sh
