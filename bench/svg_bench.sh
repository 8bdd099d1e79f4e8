#!/bin/sh
# Times the conversion of a 200000-entity drawing to SVG beside the time of
# reading the same drawing alone (a run without an output format reads the
# drawing and stops; its exit code, which tells of the missing format, is not
# looked at), in one hyperfine run.
#
# Usage: bench/svg_bench.sh PROGRAM [WORKDIR]
#   PROGRAM  the built cvn2017
#   WORKDIR  where the drawing and the output go (default: a new temporary folder)
# The drawing is made by bench/make-big-dxf.py (Debian's python3-ezdxf);
# BENCH_MAKER names another copy of it, BENCH_ENTITIES another count.
set -eu
program=$(realpath "$1")
work=${2:-$(mktemp -d)}
mkdir -p "$work"
here=$(cd "$(dirname "$0")" && pwd)
maker=${BENCH_MAKER:-$here/make-big-dxf.py}
count=${BENCH_ENTITIES:-200000}
drawing=$work/big$count.dxf
if [ ! -f "$drawing" ]; then
  /usr/bin/python3 "$maker" "$count" "$drawing"
fi
cd "$work"
hyperfine --warmup 1 --runs 5 \
  --export-markdown "$work/svg_bench.md" \
  -n "read only" -i "'$program' '$drawing' '$work/read_only.out'" \
  -n "convert to SVG" "'$program' '$drawing' '$work/big.svg' -SVG"
ls -l "$work"/big*.svg
