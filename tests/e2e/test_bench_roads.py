"""The road benchmark works: bench/roads.sh makes its drawing with
bench/make-big-dxf.py, times every output road once and prints one table row
per road with its ratio to `wc -l` and its peak memory. Only that it works is
checked here; the figures are for people, not for tests."""
import os
import sys

import e2e_common as e2e


def main():
    a = e2e.arguments()
    work = e2e.fresh_folder(a.workdir)
    failures = e2e.Failures()
    env = dict(os.environ, WORKDIR=str(work), RUNS="1", WARMUP="0")
    proc = e2e.run("bash", [f"{a.source}/bench/roads.sh", a.program, "2000"], env=env, timeout=600)
    failures.check(proc.returncode == 0, "bench/roads.sh ran", proc)
    rows = {line.split("|")[1].strip(): [c.strip() for c in line.split("|")[2:-1]]
            for line in proc.stdout.splitlines() if line.startswith("| ") and not line.startswith("| road")}
    for road in ("read only", "SVG", "JS viewer script", "PDF", "PNG (default size)", "DWG written"):
        cells = rows.get(road)
        if not failures.check(cells is not None, f"a row for {road}", proc):
            continue
        failures.check(cells[0] != "failed" and float(cells[1]) > 0, f"{road} timed", proc)
        failures.check(cells[2].endswith("MB"), f"{road} peak memory measured", proc)
    failures.check("DWG writing alone:" in proc.stdout, "the cost of writing DWG alone printed", proc)
    # The drawing the generator made is a valid DXF file of that many entities.
    python = e2e.ezdxf_python()
    if failures.check(python is not None, "python3 with ezdxf is installed"):
        count = e2e.run(python, ["-c", "import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                                       "print(len(d.modelspace()), len(d.audit().errors))", work / "big2000.dxf"])
        failures.check(count.stdout.split() == ["2000", "0"], "the generated drawing has 2000 entities, no audit error",
                       count)
    return failures.report("bench roads")


if __name__ == "__main__":
    sys.exit(main())
