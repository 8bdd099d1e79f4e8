#!/usr/bin/env bash
# Builds and runs every test: the Release build, then a second build of the
# tests and the fuzz targets with AddressSanitizer and
# UndefinedBehaviorSanitizer, the short fuzz runs and the Windows program
# under Wine.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh --packages
jobs=$(nproc)

# The Windows program (cross-built with mingw-w64, see build-windows.sh) is
# built in the background, at low priority, while the Linux program builds
# and the Linux stages run; its stage at the end waits for it. CVN_WINDOWS=0
# leaves the Windows build and stage out.
windows_pid=""
windows_log=$PWD/build-windows/build.log
if [ "${CVN_WINDOWS:-1}" != 0 ]; then
  mkdir -p build-windows
  setsid nice -n 10 ./build-windows.sh >"$windows_log" 2>&1 &
  windows_pid=$!
  # A failing Linux stage ends the run: the background build goes with it.
  trap '[ -n "$windows_pid" ] && kill -- -"$windows_pid" 2>/dev/null; true' EXIT
fi

./setup.sh
tests/structure/check-format.sh
ctest --test-dir build --output-on-failure -j"$jobs"

# One sanitizer build (clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# serves the tests and the fuzz targets: light optimisation and line tables
# only, so that it compiles fast and still names the lines of a report. The
# libraries carry the fuzzer's coverage hooks, which the test programs leave
# unused. A folder configured earlier with another compiler is made anew.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DCVN_SANITIZE=ON -DCVN_FUZZ=ON -DCVN_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE slow

CVN_FUZZ_BUILD=$PWD/build-asan tests/fuzz/run-short.sh

# The Windows stage: the cross-built program's unit tests under Wine and
# every sample converted by it and by the Linux program, outputs compared.
if [ -n "$windows_pid" ]; then
  status=0
  wait "$windows_pid" || status=$?
  windows_pid=""
  if [ "$status" -ne 0 ]; then
    echo "test.sh: the Windows build failed (exit $status); its log, $windows_log, ends:" >&2
    tail -n 60 "$windows_log" >&2
    exit 1
  fi
  tail -n 3 "$windows_log"
  LINUX_PROGRAM=$PWD/build/cvn2017 tests/windows/run-windows-tests.sh
fi
