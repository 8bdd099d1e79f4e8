#!/usr/bin/env bash
# Builds and runs every test: the Release build, then a second build of the
# tests with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
jobs=$(nproc)

ctest --test-dir build --output-on-failure -j"$jobs"

# Light optimisation and line tables only: the sanitizer build compiles fast
# and still names the lines of a report.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" -DCVN_SANITIZE=ON -DCVN_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE slow

if [ -x tests/fuzz/run-short.sh ]; then
  tests/fuzz/run-short.sh
fi

# The Windows program, cross-built with mingw-w64 and tested under Wine
# against the Linux program's outputs. Off unless CVN_WINDOWS=1: the
# comparison still finds differences to be mended (see README).
if [ "${CVN_WINDOWS:-0}" = 1 ]; then
  ./build-windows.sh
  LINUX_PROGRAM=$PWD/build/cvn2017 tests/windows/run-windows-tests.sh
fi
