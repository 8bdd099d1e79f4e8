#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz (clang, ASan+UBSan) and runs each
# one for a short bounded time on its seed corpus and the regression inputs.
# Exits non-zero when clang is missing, the fuzz build fails, or a target
# finds a crash, a hang or an out-of-memory. Every log stays inside the build
# folder, so nothing is left in the checkout.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${CVN_FUZZ_BUILD:-$root/build-fuzz}
seconds=${CVN_FUZZ_SECONDS:-14}

if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
  echo "fuzz: FAILED: clang is not installed (setup.sh installs it)"
  exit 1
fi

mkdir -p "$build"
if ! CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCVN_FUZZ=ON -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
      -DCVN_SANITIZE=ON -DCVN_BUILD_BENCH=OFF >"$build/fuzz-configure.log" 2>&1; then
  echo "fuzz: FAILED: configuring the fuzz build failed (see $build/fuzz-configure.log)"
  tail -20 "$build/fuzz-configure.log"
  exit 1
fi
targets=(fuzz_dxf fuzz_dxf_read_ahead fuzz_dwg fuzz_ctb fuzz_convert fuzz_dwf fuzz_modeler fuzz_image fuzz_roundtrip_dxf_dwg fuzz_roundtrip_dwg)
if ! cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >"$build/fuzz-build.log" 2>&1; then
  echo "fuzz: FAILED: building the fuzz targets failed (see $build/fuzz-build.log)"
  grep -E "error|Error" "$build/fuzz-build.log" | head -20
  exit 1
fi

# Seeds are made once, and again whenever the seed script changes.
seeds=$build/fuzz-seeds
if [ ! -f "$seeds.made" ] || [ tests/fuzz/make-seeds.py -nt "$seeds.made" ]; then
  samples=${CVN_SAMPLES_DIR:-$root/tests/data/samples}
  rm -rf "$seeds"
  mkdir -p "$seeds"/{dxf,dwg,ctb,convert,dwf,modeler,image,roundtrip_dxf_dwg,roundtrip_dwg}
  if command -v python3 >/dev/null; then
    if python3 tests/fuzz/make-seeds.py "$samples" tests/fixtures "$seeds"; then
      touch "$seeds.made"
    else
      echo "fuzz: seed script failed; using fixtures only"
    fi
  fi
fi

# CVN_FUZZ_SECONDS=0 builds the targets and the seeds only (libFuzzer would
# take 0 seconds as "no limit").
if [ "$seconds" = 0 ]; then
  echo "fuzz: targets and seeds built in $build"
  exit 0
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp

# One target's run; its log and its exit status stay in the build folder.
run_target() {
  local t=$1 kind=${1#fuzz_}
  local work=$build/fuzz-work/$kind
  rm -rf "$work"
  mkdir -p "$work" "$build/fuzz-artifacts"
  # The read-ahead target starts from the DXF reader's seeds.
  local corpora=("$work" "$seeds/${kind%_read_ahead}")
  [ -d tests/fixtures/fuzz/$kind ] && corpora+=("tests/fixtures/fuzz/$kind")
  local opts=(-max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=25 -max_len=1500000
              -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$kind-")
  case $kind in dxf|dxf_read_ahead|convert|roundtrip_dxf_dwg) opts+=(-dict=tests/fuzz/dxf.dict) ;; esac
  "$build/tests/fuzz/$t" "${opts[@]}" "${corpora[@]}" >"$build/fuzz-$kind.log" 2>&1
  echo $? >"$build/fuzz-$kind.status"
}

# The targets run side by side, as many at once as there are cores: each
# runs for its own time whatever the others do.
parallel=$(nproc)
echo "fuzz: ${#targets[@]} targets for ${seconds}s each, $parallel at once"
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  rm -f "$build/fuzz-${t#fuzz_}.status"
  run_target "$t" &
done
wait

failed=()
for t in "${targets[@]}"; do
  kind=${t#fuzz_}
  if [ "$(cat "$build/fuzz-$kind.status" 2>/dev/null)" != 0 ]; then
    echo "fuzz: $t FOUND A FAULT; log: $build/fuzz-$kind.log"
    grep -E "ERROR|SUMMARY|Test unit written" "$build/fuzz-$kind.log" | head -20
    failed+=("$t")
  else
    echo "fuzz: $t: $(grep -E "stat::number_of_executed_units" "$build/fuzz-$kind.log" | tail -1)"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: faults found by: ${failed[*]}"
  exit 1
fi
echo "fuzz: no fault found"
