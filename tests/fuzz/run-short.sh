#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz (clang, ASan+UBSan) and runs each
# one for a short bounded time on its seed corpus and the regression inputs.
# Exits non-zero only when a target finds a crash, a hang or an
# out-of-memory; a missing clang or a failed build is reported and skipped.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${CVN_FUZZ_BUILD:-$root/build-fuzz}
seconds=${CVN_FUZZ_SECONDS:-14}

if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
  echo "fuzz: clang is not installed; the fuzz targets are skipped"
  exit 0
fi

if ! CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCVN_FUZZ=ON -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
      -DCVN_SANITIZE=ON -DCVN_BUILD_BENCH=OFF >"$build.configure.log" 2>&1; then
  echo "fuzz: NOTE: configuring the fuzz build failed (see $build.configure.log); fuzzing skipped"
  exit 0
fi
targets=(fuzz_dxf fuzz_dwg fuzz_ctb fuzz_convert fuzz_modeler fuzz_image)
if ! cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >"$build/fuzz-build.log" 2>&1; then
  echo "fuzz: NOTE: building the fuzz targets failed (see $build/fuzz-build.log); fuzzing skipped"
  exit 0
fi

# Seeds are made once, and again whenever the seed script changes.
seeds=$build/fuzz-seeds
if [ ! -f "$seeds.made" ] || [ tests/fuzz/make-seeds.py -nt "$seeds.made" ]; then
  samples=${CVN_SAMPLES_DIR:-$root/tests/data/samples}
  rm -rf "$seeds"
  mkdir -p "$seeds"/{dxf,dwg,ctb,convert,modeler,image}
  if command -v python3 >/dev/null; then
    if python3 tests/fuzz/make-seeds.py "$samples" tests/fixtures "$seeds"; then
      touch "$seeds.made"
    else
      echo "fuzz: seed script failed; using fixtures only"
    fi
  fi
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp

failed=()
for t in "${targets[@]}"; do
  kind=${t#fuzz_}
  work=$build/fuzz-work/$kind
  rm -rf "$work"
  mkdir -p "$work" "$build/fuzz-artifacts"
  corpora=("$work" "$seeds/$kind")
  [ -d tests/fixtures/fuzz/$kind ] && corpora+=("tests/fixtures/fuzz/$kind")
  opts=(-max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=25 -max_len=1500000
        -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$kind-")
  case $kind in dxf|convert) opts+=(-dict=tests/fuzz/dxf.dict) ;; esac
  echo "fuzz: $t for ${seconds}s"
  if ! "$build/tests/fuzz/$t" "${opts[@]}" "${corpora[@]}" >"$build/fuzz-$kind.log" 2>&1; then
    echo "fuzz: $t FOUND A FAULT; log: $build/fuzz-$kind.log"
    grep -E "ERROR|SUMMARY|Test unit written" "$build/fuzz-$kind.log" | head -20
    failed+=("$t")
  else
    grep -E "stat::number_of_executed_units|cov:" "$build/fuzz-$kind.log" | tail -2
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: faults found by: ${failed[*]}"
  exit 1
fi
echo "fuzz: no fault found"
