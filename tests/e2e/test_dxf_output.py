"""Writing drawings back as DXF, end to end.

Every DWG sample the kit reads is converted to DXF; the DXF is read back
by the program itself and drawn as SVG, which xmllint accepts and which
holds drawing elements. ezdxf, an independent reader, loads and audits
the DXF without errors and finds in it, block by block, every entity the
DXF sample of the same release holds (kinds the DWG reader keeps only as
proxies come back as proxy entities, one for one; see dxf_compare.py). A DXF input is not written back as DXF. A write
that fails (the output name is taken by a folder) is reported, fails the
run and leaves no file, not even a partial one.
"""
import pathlib
import re
import subprocess
import sys

import e2e_common


def main():
    a = e2e_common.arguments()
    work = pathlib.Path(a.workdir)
    work.mkdir(parents=True, exist_ok=True)
    failures = e2e_common.Failures()
    check = failures.check

    python = e2e_common.ezdxf_python()
    check(python is not None, "python3 with ezdxf is installed")
    compare = pathlib.Path(__file__).resolve().parent / "dxf_compare.py"
    expected = pathlib.Path(a.samples) / "expected-entities.csv"

    dwgs = sorted((pathlib.Path(a.samples) / "dwg").glob("sample_AC10*.dwg"))
    check(dwgs, "DWG samples found")
    # The DXF samples whose entities are listed; a DWG release without one of
    # its own is compared with the next newer (the samples are one drawing).
    listed = sorted({r.split(",")[0] for r in expected.read_text().splitlines()[1:] if r.startswith("sample_AC")
                     and "_ascii.dxf" in r.split(",")[0]})
    for dwg in dwgs:
        stem = dwg.stem
        for old in work.glob(stem + "*"):
            old.unlink()
        # The output name's extension is replaced by .dxf.
        p = e2e_common.run(a.program, [str(dwg), str(work / (stem + ".svg")), "-F=DXF"], work)
        dxf = work / (stem + ".dxf")
        check(p.returncode == 0, f"{stem}: DWG to DXF ends with exit code 0", p)
        check(dxf.is_file(), f"{stem}: the DXF file is written", p)
        check(not list(work.glob(stem + "*.part")), f"{stem}: no temporary file is left", p)
        if not dxf.is_file():
            continue
        head = dxf.read_bytes()[:400].decode("ascii", "replace")
        # Releases before 2000 are written as 2000 files.
        version = max(stem.split("_")[-1], "AC1015")
        check(re.search(r"\$ACADVER\s+1\s+" + version, head) is not None,
              f"{stem}: the DXF keeps the drawing's version", p)
        # An independent reader finds the drawing's entities in it.
        newer = [n for n in listed if n >= stem + "_ascii.dxf"]
        check(newer, f"{stem}: a DXF sample lists the entities to find")
        if python and newer:
            name = newer[0]
            z = subprocess.run([python, str(compare), str(dxf), "--expected", str(expected), "--name", name, "--proxies"],
                               capture_output=True, text=True, timeout=300)
            check(z.returncode == 0, f"{stem}: ezdxf reads the DXF without errors and finds the entities of {name}:\n"
                  + z.stdout[-3000:] + z.stderr[-2000:])
        # The program reads its own DXF back and draws it.
        svg = work / (stem + "_back.svg")
        q = e2e_common.run(a.program, [str(dxf), str(svg), "-SVG"], work)
        check(q.returncode == 0, f"{stem}: the written DXF is read back and drawn", q)
        svgs = sorted(work.glob(stem + "_back*.svg"))
        check(svgs, f"{stem}: the DXF drawn as SVG gives a file", q)
        for s in svgs:
            lint = subprocess.run(["xmllint", "--noout", str(s)], capture_output=True, text=True)
            check(lint.returncode == 0, f"{s.name}: xmllint accepts the SVG: {lint.stderr[:500]}")
        drawn = sum(len(re.findall(r"<(path|line|polyline|polygon|circle|ellipse|text)\b", s.read_text(errors="replace")))
                    for s in svgs)
        check(drawn > 0, f"{stem}: the SVG of the written DXF draws something", q)

    # A DXF input is not written back as DXF, and nothing is written.
    sample = pathlib.Path(a.samples) / "dxf" / "sample_AC1032_ascii.dxf"
    same = work / "same.dxf"
    same.unlink(missing_ok=True)
    p = e2e_common.run(a.program, [str(sample), str(same), "-F=DXF"], work)
    check("Input and Output Formats must differ" in p.stdout, "DXF to DXF is refused", p)
    check(not same.exists(), "DXF to DXF writes no file", p)

    # A failed write: the output name is a folder. The run reports the error and leaves no file.
    if dwgs:
        blocked = work / "blocked.dxf"
        blocked.mkdir(exist_ok=True)
        p = e2e_common.run(a.program, [str(dwgs[-1]), str(work / "blocked.svg"), "-F=DXF"], work)
        check("Error  : " in p.stdout, "a failed DXF write is reported", p)
        check(p.returncode != 0, "a failed DXF write fails the run", p)
        check(blocked.is_dir() and not any(blocked.iterdir()), "a failed DXF write leaves the folder as it was", p)
        check(not list(work.glob("blocked.dxf?*")), "a failed DXF write leaves no partial file", p)

    # Output names: the extension of the last path component is replaced (a
    # dot in a folder name stays), a name without one gets ".dxf", and a name
    # whose only dot is its first character is kept whole.
    if dwgs:
        dwg = pathlib.Path(a.samples) / "dwg" / "sample_AC1015.dwg"
        names = e2e_common.fresh_folder(work / "names")
        (names / "dir.x").mkdir()
        for given, written in (("noext", "noext.dxf"), (".hidden", ".hidden.dxf"), ("plan.svg", "plan.dxf"),
                               ("dir.x/out", "dir.x/out.dxf"), ("dir.x/out.v2.svg", "dir.x/out.v2.dxf")):
            p = e2e_common.run(a.program, [str(dwg), given, "-F=DXF"], names)
            got = sorted(str(f.relative_to(names)) for f in names.rglob("*") if f.is_file())
            check(p.returncode == 0 and got == [written], f"output {given!r}: files {got}, expected {written}", p)
            for f in names.rglob("*"):
                if f.is_file():
                    f.unlink()
        # DWG input is not written back as DWG.
        p = e2e_common.run(a.program, [str(dwg), "again.dwg", "-F=DWG"], names)
        check("Input and Output Formats must differ" in p.stdout and p.returncode != 0, "DWG to DWG is refused", p)
        check(not [f for f in names.rglob("*") if f.is_file()], "DWG to DWG writes no file", p)

    # The same drawing written as DWG (test_dwg_output.py checks those files).
    if dwgs:
        p = e2e_common.run(a.program, [str(sample), str(work / "back.dwg"), "-F=DWG"], work)
        check(p.returncode == 0 and (work / "back.dwg").is_file(), "DXF to DWG writes the DWG file", p)
        check(not list(work.glob("back.dwg?*")), "DWG output leaves no temporary file", p)

    return failures.report(f"{len(dwgs)} DWG samples written as DXF")


if __name__ == "__main__":
    sys.exit(main())
