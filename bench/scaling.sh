#!/usr/bin/env bash
# How the cost of the output roads grows with the drawing and with the cores.
#
# Usage: bench/scaling.sh entities PROGRAM [ENTITIES...]
#          For each drawing size (default: 20000 200000 2000000), the
#          processor time (user + system) and the peak memory of every road,
#          each also per entity: the per-entity figures stay level when the
#          cost is linear. Processor time is steadier than wall
#          time on a busy machine.
#        bench/scaling.sh cores PROGRAM [ENTITIES]
#          The wall time of the roads that use helper threads (PDF, PNG,
#          DWG read) on 1, 2, 4 and 8 cores (taskset), for one drawing
#          (default: 200000 entities).
#
# The 2,000,000-entity drawing is a manual run: it is about 420 MB of DXF,
# takes a minute or two to make and, on the vector roads, about 2 GB of
# memory:
#   WORKDIR=/tmp/cvn-bench bench/scaling.sh entities build/cvn2017 20000 200000 2000000
# Drawings are made once by bench/make-big-dxf.py in WORKDIR (default: a new
# temporary folder) and kept there. Environment: RUNS (default 1) runs of each
# road, the figures of the fastest are shown.
set -euo pipefail
mode=${1:-}
[ "$mode" = entities ] || [ "$mode" = cores ] || {
  sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'
  exit 2
}
program=$(realpath "$2")
shift 2
here=$(cd "$(dirname "$0")" && pwd)
work=${WORKDIR:-$(mktemp -d)}
runs=${RUNS:-1}
mkdir -p "$work"

drawing_of() {
  local count=$1
  local drawing=$work/big$count.dxf
  [ -f "$drawing" ] || /usr/bin/python3 "$here/make-big-dxf.py" "$count" "$drawing"
  local dwg=$work/big$count.dwg
  [ -f "$dwg" ] || "$program" "$drawing" "$dwg" -F=DWG -Q >/dev/null 2>&1 || rm -f "$dwg"
  echo "$drawing"
}

# Prints "seconds kilobytes" of the fastest of RUNS runs: processor time
# (user + system) or, with wall=1, elapsed time; peak resident memory.
measure() {
  local wall=$1
  shift
  local best="" line
  for ((i = 0; i < runs; ++i)); do
    # The read-only roads name no output format and end with a failure code.
    /usr/bin/time -o "$work/time.txt" -f '%e %U %S %M' "$@" >/dev/null 2>&1 || true
    line=$(tail -1 "$work/time.txt")
    line=$(awk -v wall="$wall" '{ printf "%.3f %d\n", (wall ? $1 : $2 + $3), $4 }' <<<"$line")
    if [ -z "$best" ] || awk -v a="$line" -v b="$best" 'BEGIN { split(a, x, " "); split(b, y, " "); exit !(x[1] < y[1]) }'; then
      best=$line
    fi
  done
  echo "$best"
}

if [ "$mode" = entities ]; then
  sizes=("${@:-20000 200000 2000000}")
  read -r -a sizes <<<"${sizes[*]}"
  printf '| %-8s | %-10s | %10s | %12s | %10s | %12s |\n' road entities "cpu s" "us/entity" "peak MB" "bytes/entity"
  printf '|%s|%s|%s|%s|%s|%s|\n' ---------- ------------ ------------ -------------- ------------ --------------
  for count in "${sizes[@]}"; do
    drawing=$(drawing_of "$count")
    dwg=${drawing%.dxf}.dwg
    roads=("read|$drawing|none.out|" "SVG|$drawing|out.svg|-SVG" "JS|$drawing|out.js|-JS" "PDF|$drawing|out.pdf|-PDF"
      "PNG|$drawing|out.png|-PNG")
    [ -f "$dwg" ] && roads+=("DWG read|$dwg|none.out|")
    for road in "${roads[@]}"; do
      IFS='|' read -r name input output flag <<<"$road"
      # shellcheck disable=SC2086
      read -r seconds kb < <(measure 0 "$program" "$input" "$work/$output" $flag -Q)
      awk -v n="$name" -v c="$count" -v s="$seconds" -v kb="$kb" 'BEGIN {
        printf "| %-8s | %10d | %10.2f | %12.2f | %10.0f | %12.0f |\n", n, c, s, s * 1e6 / c, kb / 1024, kb * 1024 / c }'
    done
  done
  exit 0
fi

count=${1:-200000}
drawing=$(drawing_of "$count")
dwg=${drawing%.dxf}.dwg
roads=("PDF|$drawing|out.pdf|-PDF" "PNG|$drawing|out.png|-PNG")
[ -f "$dwg" ] && roads+=("DWG read|$dwg|none.out|")
cores=(1 2 4 8)
available=$(nproc)
printf '| %-8s |' road
for c in "${cores[@]}"; do printf ' %8s |' "$c core$([ "$c" = 1 ] || echo s)"; done
printf ' %8s |\n' "speed-up"
for road in "${roads[@]}"; do
  IFS='|' read -r name input output flag <<<"$road"
  printf '| %-8s |' "$name"
  first="" last=""
  for c in "${cores[@]}"; do
    if [ "$c" -gt "$available" ]; then
      printf ' %8s |' -
      continue
    fi
    # shellcheck disable=SC2086
    read -r seconds _ < <(measure 1 taskset -c "0-$((c - 1))" "$program" "$input" "$work/$output" $flag -Q)
    printf ' %8s |' "$seconds"
    [ -n "$first" ] || first=$seconds
    last=$seconds
  done
  awk -v a="$first" -v b="$last" 'BEGIN { printf " %7.2fx |\n", (b > 0 ? a / b : 0) }'
done
echo "(wall seconds of the fastest of $runs run(s); $count entities)"
