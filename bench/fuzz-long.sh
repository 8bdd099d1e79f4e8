#!/usr/bin/env bash
# Runs the fuzz targets for a long time, in parallel, on a kept corpus.
#   bench/fuzz-long.sh [SECONDS] [TARGET...]
# SECONDS is the wall time per target (default 3600); targets default to all
# ten (fuzz_dxf fuzz_dxf_read_ahead fuzz_dwg fuzz_ctb fuzz_convert fuzz_dwf fuzz_modeler fuzz_image
# fuzz_roundtrip_dxf_dwg fuzz_roundtrip_dwg), each with CVN_FUZZ_FORK worker
# processes (default 1), so ten cores by default. Corpora grow in build-fuzz/fuzz-corpus/<kind>; crashes,
# hangs and out-of-memory inputs land in build-fuzz/fuzz-artifacts/ and
# belong in tests/fixtures/fuzz/<kind>/ once fixed. Needs the build made by
# tests/fuzz/run-short.sh (run it first, or CVN_FUZZ_SECONDS=0 for build only).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${CVN_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-3600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_dxf fuzz_dxf_read_ahead fuzz_dwg fuzz_ctb fuzz_convert fuzz_dwf fuzz_modeler fuzz_image
                                     fuzz_roundtrip_dxf_dwg fuzz_roundtrip_dwg)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp

pids=()
for t in "${targets[@]}"; do
  kind=${t#fuzz_}
  corpus=$build/fuzz-corpus/$kind
  mkdir -p "$corpus" "$build/fuzz-artifacts"
  # The read-ahead target starts from the DXF reader's seeds.
  inputs=("$corpus" "$build/fuzz-seeds/${kind%_read_ahead}")
  [ -d tests/fixtures/fuzz/$kind ] && inputs+=("tests/fixtures/fuzz/$kind")
  opts=(-max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=25 -max_len=1500000
        -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$kind-")
  case $kind in dxf|dxf_read_ahead|convert|roundtrip_dxf_dwg) opts+=(-dict=tests/fuzz/dxf.dict) ;; esac
  # -fork keeps fuzzing after a finding, so one long run reports several.
  "$build/tests/fuzz/$t" -fork="${CVN_FUZZ_FORK:-1}" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 "${opts[@]}" "${inputs[@]}" \
    >"$build/fuzz-long-$kind.log" 2>&1 &
  pids+=($!)
  echo "fuzz-long: $t pid $! log $build/fuzz-long-$kind.log"
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
ls "$build/fuzz-artifacts" 2>/dev/null
exit $status
