"""External references, end to end.

Drawings with references found in two search folders, next to the host, nested
two levels deep, missing, damaged, and a ring of three drawings are converted
to SVG. The SVG is read with an XML parser: each referenced drawing's circle
is there, on its bound layer ('REF$0$LAYER', written as Layer_REF_0_LAYER).
No file outside the output folder is created, renamed or changed: the folder
of the drawings and the run's current folder are compared before and after.
"""
import pathlib
import shutil
import sys
import xml.etree.ElementTree as ET

import e2e_common

SVG = "{http://www.w3.org/2000/svg}"


def snapshot(folder):
    """Every file below the folder with its size, modification time and bytes."""
    return {str(p.relative_to(folder)): (p.stat().st_size, p.stat().st_mtime_ns, p.read_bytes())
            for p in sorted(folder.rglob("*")) if p.is_file()}


def circles_by_layer(svg_file):
    """Radius of every circle, grouped by the id of the layer group holding it."""
    found = {}
    root = ET.parse(svg_file).getroot()
    for group in root.iter(SVG + "g"):
        layer = group.get("id", "")
        if not layer.startswith("Layer_"):
            continue
        radii = [float(c.get("r")) for c in group.iter(SVG + "circle")]
        if radii:
            found.setdefault(layer, []).extend(radii)
    return found


def relative_radii(by_layer, unit_layer):
    """Radii divided by the radius of the one circle on unit_layer, rounded."""
    unit = by_layer[unit_layer][0]
    return {layer: sorted(round(r / unit, 2) for r in radii) for layer, radii in by_layer.items()}


def simple_dxf(xrefs, circles):
    def g(code, value):
        return f"{code:>3}\n{value}\n"
    text = g(0, "SECTION") + g(2, "BLOCKS")
    for name, path in xrefs:
        text += (g(0, "BLOCK") + g(8, "0") + g(2, name) + g(70, 36) + g(10, 0.0) + g(20, 0.0) + g(30, 0.0)
                 + g(3, name) + g(1, path) + g(0, "ENDBLK") + g(8, "0"))
    text += g(0, "ENDSEC") + g(0, "SECTION") + g(2, "ENTITIES")
    for layer, x, r in circles:
        text += g(0, "CIRCLE") + g(8, layer) + g(10, x) + g(20, 0.0) + g(30, 0.0) + g(40, r)
    for i, (name, _) in enumerate(xrefs):
        text += g(0, "INSERT") + g(8, "0") + g(2, name) + g(10, 100.0 * (i + 1)) + g(20, 0.0) + g(30, 0.0)
    return text + g(0, "ENDSEC") + g(0, "EOF")


def main():
    a = e2e_common.arguments()
    program = a.program
    work = pathlib.Path(a.workdir).resolve()
    shutil.rmtree(work, ignore_errors=True)
    drawings = work / "drawings"
    shutil.copytree(pathlib.Path(a.source) / "tests" / "fixtures" / "xref", drawings)
    # A drawing in a folder of its own, named by an absolute path: read as it stands.
    outside = work / "elsewhere"
    outside.mkdir()
    (outside / "secret.dxf").write_text(simple_dxf([], [("SECRET", 0.0, 77.0)]))
    (drawings / "reach_out.dxf").write_text(
        simple_dxf([("SECRET", str(outside / "secret.dxf")), ("NEXT", "next.dxf")], [("0", 0.0, 5.0)]))
    # A reference to a file that holds no drawing at all.
    (drawings / "junk.dxf").write_bytes(bytes(range(256)) * 4)
    (drawings / "junk_host.dxf").write_text(simple_dxf([("JUNK", "junk.dxf")], [("0", 0.0, 5.0)]))
    # A relative path with "..", resolved against the referring drawing's folder.
    (drawings / "common").mkdir()
    (drawings / "common" / "base.dxf").write_text(simple_dxf([], [("BASE", 0.0, 15.0)]))
    (drawings / "sub").mkdir()
    (drawings / "sub" / "rel_host.dxf").write_text(simple_dxf([("BASE", "../common/base.dxf")], [("0", 0.0, 5.0)]))
    # A block named like the input drawing whose file is another drawing is
    # bound; a reference to the input file itself is skipped with a message.
    (drawings / "other.dxf").write_text(simple_dxf([], [("OTHER", 0.0, 20.0)]))
    (drawings / "plan.dxf").write_text(simple_dxf([("PLAN", "other.dxf"), ("SELF", "plan.dxf")], [("0", 0.0, 5.0)]))
    # A nested reference that is not found is reported too.
    (drawings / "nest.dxf").write_text(simple_dxf([("GONE", "gone.dxf")], [("NESTED", 0.0, 10.0)]))
    (drawings / "nest_host.dxf").write_text(simple_dxf([("NEST", "nest.dxf")], [("0", 0.0, 5.0)]))
    cwd = work / "run"
    cwd.mkdir()
    out = work / "out"
    out.mkdir()
    search = f"-XPATH={drawings / 'lib1'};{drawings / 'lib2'}"
    failures = e2e_common.Failures()
    check = failures.check

    host_layers = {
        "Layer_WALLS": [1.0],
        "Layer_PARTA_0_WALLS": [2.2],
        "Layer_DEEP1_0_PIPES": [4.2],
        "Layer_DEEP2_0_WIRES": [6.2],
        "Layer_PARTB_0_WALLS": [2.4],
        "Layer_NEXT_0_DOORS": [2.6],
        "Layer_DAMAGED_0_GLASS": [2.8],
    }
    # input, output, extra arguments, circles by layer (relative to the
    # first layer's), console lines that must and must not appear.
    cases = [
        ("host.dxf", "host.svg", [search], "Layer_WALLS", host_layers,
         ["XRef not found: missing.dxf", "Corvane 2017 Finished Successfully"],
         ["Error reading DWG file", "Error loading XRef", "Error binding XRef", "Unable to Find Block"]),
        # The output is named like a reference: that reference is bound too.
        ("host.dxf", "NEXT.svg", [search], "Layer_WALLS", host_layers, ["Corvane 2017 Finished Successfully"], ["Error"]),
        # Without the search folders only the drawings next to the host are found.
        ("host.dxf", "nosearch.svg", [], "Layer_WALLS",
         {"Layer_WALLS": [1.0], "Layer_NEXT_0_DOORS": [2.6], "Layer_DAMAGED_0_GLASS": [2.8]},
         ["XRef not found: parta.dxf", "XRef not found: C:\\proj\\refs\\partb.dxf"], ["Error loading XRef"]),
        ("ring_host.dxf", "ring.svg", [], "Layer_0",
         {"Layer_0": [1.0], "Layer_RINGA_0_RA": [6.83], "Layer_RINGB_0_RB": [7.0], "Layer_RINGC_0_RC": [7.17]},
         ["Circular XRef skipped: RINGA", "Corvane 2017 Finished Successfully"], ["Error"]),
        ("junk_host.dxf", "junk.svg", [], "Layer_0", {"Layer_0": [1.0]},
         ["Error reading DWG file: " + str(drawings / "junk.dxf"), "Corvane 2017 Finished Successfully"],
         ["Bind Successful"]),
        ("reach_out.dxf", "reach.svg", [], "Layer_0",
         {"Layer_0": [1.0], "Layer_NEXT_0_DOORS": [2.6], "Layer_SECRET_0_SECRET": [15.4]},
         ["Corvane 2017 Finished Successfully"], ["Error", "XRef not found"]),
        ("sub/rel_host.dxf", "rel.svg", [], "Layer_0", {"Layer_0": [1.0], "Layer_BASE_0_BASE": [3.0]},
         ["Corvane 2017 Finished Successfully"], ["Error", "XRef not found"]),
        ("plan.dxf", "plan.svg", [], "Layer_0", {"Layer_0": [1.0], "Layer_PLAN_0_OTHER": [4.0]},
         ["XRef to the drawing itself skipped: SELF"], ["Error", "XRef not found"]),
        ("nest_host.dxf", "nest.svg", [], "Layer_0", {"Layer_0": [1.0], "Layer_NEST_0_NESTED": [2.0]},
         ["XRef not found: gone.dxf"], ["Error"]),
    ]

    before = snapshot(drawings)
    for source, output, extra, unit_layer, layers, expected, forbidden in cases:
        target = out / output
        p = e2e_common.run(program, [str(drawings / source), str(target), "-SVG", *extra], cwd)
        check(p.returncode == 0, f"{source} -> {output}: exit code 0", p)
        for line in expected:
            check(line in p.stdout.splitlines(), f"{source} -> {output}: prints the line '{line}'", p)
        for text in forbidden:
            check(text not in p.stdout, f"{source} -> {output}: does not print '{text}'", p)
        if not target.exists():
            check(False, f"{source} -> {output}: SVG written", p)
            continue
        try:
            got = relative_radii(circles_by_layer(target), unit_layer)
        except (ET.ParseError, KeyError, IndexError) as e:
            check(False, f"{source} -> {output}: SVG readable with the unit circle ({e})", p)
            continue
        check(got == layers, f"{source} -> {output}: circles by layer {got}, expected {layers}", p)

    # The trace of the walk: the damaged drawing is recovered, the nested
    # references are recorded by depth and every found reference is bound.
    p = e2e_common.run(program, [str(drawings / "host.dxf"), str(out / "trace.svg"), "-SVG", search, "-Verbose"], cwd)
    lines = p.stdout.splitlines()
    for line in ("Recovering DWG file: " + str(drawings / "damaged.dxf"),
                 "AutoCAD file succesfully recovered and open", "All Binds Completed"):
        check(line in lines, f"verbose trace shows '{line}'", p)
    check(any(a == "Block Name: DEEP2" and b == "Depth: 3" for a, b in zip(lines, lines[1:])),
          "DEEP2 is recorded at depth 3", p)
    check(lines.count("Bind Successful") == 6, "six references are bound", p)
    check(not any(l.startswith("ExamineXref: ") and l.endswith("host.dxf") for l in lines),
          "the reference back to the host is not examined", p)

    check(snapshot(drawings) == before, "the drawings' folder is unchanged after the runs")
    check(not any(cwd.iterdir()), f"nothing is created in the current folder: {list(cwd.iterdir())}")

    return failures.report(f"{len(cases) + 1} runs")


if __name__ == "__main__":
    sys.exit(main())
