"""Reading the input drawing and the start of the conversion, end to end.

A DXF sample is read and its layers, named views and layouts are traced; a
drawing the kit cannot read ends with the kit's exception line and exit code
1; an output format that no route serves, an input name of an unknown kind,
an output that cannot be written and DXF written back as DXF are reported
and the run fails with exit code 2.
"""
import pathlib
import sys

import e2e_common


def main():
    a = e2e_common.arguments()
    work = pathlib.Path(a.workdir)
    work.mkdir(parents=True, exist_ok=True)
    failures = e2e_common.Failures()
    check = failures.check

    sample = pathlib.Path(a.samples) / "dxf" / "sample_AC1015_ascii.dxf"

    # A readable DXF: the verbose trace lists the drawing's tables.
    out = work / "read.svg"
    p = e2e_common.run(a.program, [str(sample), str(out), "-SVG", "-Verbose"], work)
    check(p.returncode == 0, "a readable DXF converts with exit code 0", p)
    check("Input File Name: " in p.stdout, "the input name is printed", p)
    for label in ("Get Layer Table", "Get View Table", "Get Layout Table"):
        check(label in p.stdout, f"verbose trace shows '{label}'", p)
    check("   Layer: 0" in p.stdout, "layer 0 is listed in the trace", p)
    check("   Layout: Model" in p.stdout, "the Model layout is listed in the trace", p)

    # A file that is not a drawing: the kit's error reaches the entry.
    bad = work / "broken.dxf"
    bad.write_text("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nnot-a-number\n")
    p = e2e_common.run(a.program, [str(bad), str(work / "broken.svg"), "-SVG"], work)
    check(p.returncode == 1, "an unreadable DXF ends with exit code 1", p)
    check("Exception Caught: " in p.stdout, "an unreadable DXF prints 'Exception Caught: '", p)
    check("Finished Successfully" not in p.stdout, "an unreadable DXF does not report success", p)

    # No output format: the default code is served by no route.
    p = e2e_common.run(a.program, [str(sample), str(work / "none.out")], work)
    check("Unsupported Output Format" in p.stdout, "the default format prints 'Unsupported Output Format'", p)
    check(p.returncode == 2, "an unserved output format ends with exit code 2", p)
    check("Finished Successfully" not in p.stdout, "an unserved output format does not report success", p)

    # An input name of no known kind.
    other = work / "drawing.txt"
    other.write_text("not a drawing\n")
    p = e2e_common.run(a.program, [str(other), str(work / "other.svg"), "-SVG"], work)
    check("Unsupported Input Format: " in p.stdout, "an unknown input kind is reported", p)
    check(p.returncode == 2, "an unknown input kind ends with exit code 2", p)

    # Output into a folder that does not exist: nothing can be written.
    p = e2e_common.run(a.program, [str(sample), str(work / "no-such-folder" / "x.svg"), "-SVG"], work)
    check(p.returncode == 2, "an output that cannot be written ends with exit code 2", p)
    check("Finished Successfully" not in p.stdout, "an unwritten output does not report success", p)

    # A DXF drawing written back as DXF is refused.
    p = e2e_common.run(a.program, [str(sample), str(work / "same.dxf"), "-F=DXF"], work)
    check("Input and Output Formats must differ" in p.stdout, "DXF to DXF is refused", p)
    check(p.returncode == 2, "DXF to DXF ends with exit code 2", p)
    check(not (work / "same.dxf").exists(), "DXF to DXF writes no file", p)

    # A DXF drawing is written as DWG: the whole file, no temporary one left.
    p = e2e_common.run(a.program, [str(sample), str(work / "back.dwg"), "-F=DWG"], work)
    check(p.returncode == 0, "DXF to DWG ends with exit code 0", p)
    back = work / "back.dwg"
    check(back.is_file() and back.read_bytes()[:4] == b"AC10", "DXF to DWG writes a DWG file", p)
    check(not list(work.glob("back.dwg.part")), "DWG output leaves no temporary file", p)

    return failures.report("test_convert_input")


if __name__ == "__main__":
    sys.exit(main())
