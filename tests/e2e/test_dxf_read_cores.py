"""A large DXF drawing reads the same on one core as on all of them.

On more than one core the DXF reader tokenizes the file ahead on a helper
thread. A generated drawing of many entities is converted to SVG and to the
viewer script once kept to one core (taskset) and once free: the files must
be the same byte for byte, and so must what the program prints (the elapsed
time aside). A copy of the drawing cut in its entities must fail or recover
the same way on both. xmllint checks that the SVG is well formed.
"""
import pathlib

import e2e_common

ENTITIES = 20000


def printed(proc):
    return [line for line in proc.stdout.splitlines() if not line.startswith("Elapsed Time")]


def main():
    a = e2e_common.arguments()
    work = e2e_common.fresh_folder(a.workdir)
    failures = e2e_common.Failures()
    python = e2e_common.ezdxf_python()
    taskset = e2e_common.require_tool("taskset", failures)
    xmllint = e2e_common.require_tool("xmllint", failures)
    if python is None:
        failures.fail("python3 with ezdxf is not installed")
    if python is None or taskset is None or xmllint is None:
        return failures.report("dxf read on one core and all")

    drawing = work / "many.dxf"
    made = e2e_common.run(python, [pathlib.Path(a.source) / "bench" / "make-big-dxf.py", ENTITIES, drawing])
    if not failures.check(made.returncode == 0 and drawing.exists(), "the drawing is made", made):
        return failures.report("dxf read on one core and all")
    data = drawing.read_bytes()
    cut = work / "cut.dxf"
    cut.write_bytes(data[: len(data) * 2 // 3])

    for source, options, suffix in ((drawing, ["-SVG"], ".svg"), (drawing, ["-JS"], ".js"), (cut, ["-SVG"], ".svg")):
        results = []
        for name, prefix in (("one", [taskset, "-c", "0"]), ("all", [])):
            folder = work / f"{source.stem}-{suffix[1:]}-{name}"
            folder.mkdir()
            # The output named within the folder: the program prints its name.
            command = [*prefix, a.program, source, source.stem + suffix, *options]
            p = e2e_common.run(command[0], command[1:], cwd=folder)
            files = {f.name: f.read_bytes() for f in sorted(folder.iterdir())}
            results.append((p, printed(p), files))
        (one, one_printed, one_files), (all_, all_printed, all_files) = results
        what = f"{source.name} {options[0]}"
        failures.check(one_printed == all_printed, f"{what}: the same printed on one core and on all", all_)
        failures.check(one_files == all_files, f"{what}: the same files on one core and on all "
                       f"({sorted(one_files)} and {sorted(all_files)})")
        if source == drawing:
            failures.check(all_.returncode == 0 and any(n.endswith(suffix) for n in all_files),
                           f"{what}: converted", all_)
            if suffix == ".svg":
                for n in all_files:
                    if n.endswith(".svg"):
                        lint = e2e_common.run(xmllint, ["--noout", work / f"{source.stem}-svg-all" / n])
                        failures.check(lint.returncode == 0, f"{n} is well formed XML", lint)
    return failures.report("dxf read on one core and all")


if __name__ == "__main__":
    raise SystemExit(main())
