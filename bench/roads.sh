#!/usr/bin/env bash
# Prints where the program stands on every output road for one large drawing:
# the time of each road as a multiple of `wc -l` on the same file, measured in
# one hyperfine run, and the peak resident memory of each road beside the
# file size; last, what writing DWG costs beyond the read, beside the read.
#
# Usage: bench/roads.sh PROGRAM [ENTITIES...]
#   PROGRAM   the built cvn2017
#   ENTITIES  drawing sizes to measure (default: 200000); each size is made
#             once by bench/make-big-dxf.py in WORKDIR and kept there
# Environment: WORKDIR (default: a new temporary folder), RUNS (default 3),
#              WARMUP (default 1).
# The 2,000,000-entity drawing is a manual run (about 420 MB of DXF and 2 GB
# of memory on the vector roads): bench/roads.sh PROGRAM 2000000. Whether the
# cost stays linear in the entities, and how the threaded roads scale with
# the cores: bench/scaling.sh (entities | cores).
set -euo pipefail
program=$(realpath "$1")
shift
sizes=("${@:-200000}")
here=$(cd "$(dirname "$0")" && pwd)
work=${WORKDIR:-$(mktemp -d)}
runs=${RUNS:-3}
warmup=${WARMUP:-1}
mkdir -p "$work"
command -v hyperfine >/dev/null || { echo "roads: hyperfine is not installed" >&2; exit 1; }

for count in "${sizes[@]}"; do
  drawing=$work/big$count.dxf
  [ -f "$drawing" ] || /usr/bin/python3 "$here/make-big-dxf.py" "$count" "$drawing"
  dwg=$work/big$count.dwg
  if [ ! -f "$dwg" ]; then
    "$program" "$drawing" "$dwg" -F=DWG -Q >/dev/null 2>&1 || rm -f "$dwg"
  fi

  # name | command; a road whose run fails is shown as failed, not timed.
  roads=(
    "read only|'$program' '$drawing' '$work/none.out'"
    "SVG|'$program' '$drawing' '$work/out.svg' -SVG -Q"
    "JS viewer script|'$program' '$drawing' '$work/out.js' -JS -Q"
    "PDF|'$program' '$drawing' '$work/out.pdf' -PDF -Q"
    "PNG (default size)|'$program' '$drawing' '$work/out.png' -PNG -Q"
    "DWG written|'$program' '$drawing' '$work/out.dwg' -F=DWG -Q"
  )
  [ -f "$dwg" ] && roads+=("DWG read only|'$program' '$dwg' '$work/none.out'")

  args=(-n "wc -l" "wc -l '$drawing'")
  for road in "${roads[@]}"; do
    args+=(-n "${road%%|*}" "${road#*|}")
  done
  hyperfine -N -i --style none --warmup "$warmup" --runs "$runs" \
    --export-json "$work/roads$count.json" "${args[@]}" >/dev/null

  size=$(stat -c %s "$drawing")
  : >"$work/peak$count.txt"
  for road in "${roads[@]}"; do
    kb=$(bash -c "/usr/bin/time -f %M ${road#*|} 2>&1 >/dev/null | tail -1")
    printf '%s\t%s\n' "${road%%|*}" "$kb" >>"$work/peak$count.txt"
  done

  echo
  echo "Drawing: $count entities, $(numfmt --to=si "$size")B ($drawing)"
  printf '| %-20s | %10s | %8s | %12s | %10s |\n' road "median s" "x wc -l" "peak memory" "x file"
  printf '|%s|%s|%s|%s|%s|\n' ---------------------- ------------ ---------- -------------- ------------
  /usr/bin/python3 - "$work/roads$count.json" "$size" "$work/peak$count.txt" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))["results"]
size = int(sys.argv[2])
peak = dict(line.rstrip("\n").split("\t") for line in open(sys.argv[3]) if "\t" in line)
base = next(r for r in data if r["command"] == "wc -l")["median"]
for r in data:
    name = r["command"]
    if name == "wc -l":
        continue
    failed = any(code != 0 for code in r.get("exit_codes", [])) and name != "read only" and name != "DWG read only"
    kb = int(peak.get(name, 0))
    mem = f"{kb / 1024:.0f} MB" if kb else "-"
    ratio = f"{kb * 1024 / size:.2f}" if kb else "-"
    t = "failed" if failed else f"{r['median']:.3f}"
    x = "-" if failed else f"{r['median'] / base:.1f}"
    print(f"| {name:<20} | {t:>10} | {x:>8} | {mem:>12} | {ratio:>10} |")
print(f"(wc -l: {base * 1000:.1f} ms)")
# Writing DWG alone costs what the written road takes beyond the read.
times = {r["command"]: r["median"] for r in data}
if "DWG written" in times and "read only" in times:
    write = times["DWG written"] - times["read only"]
    print(f"DWG writing alone: {write:.3f} s = {write / times['read only']:.2f}x the DXF read")
PY
done
