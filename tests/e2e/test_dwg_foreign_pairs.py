"""Drawings from another DWG writer read as their DXF does.

Each pair in the samples' dwg-foreign folder is one drawing saved as DXF
(by ezdxf) and as DWG (by another program's DXF-to-DWG converter). For
each pair:

- The DWG is written back as DXF by the program, and ezdxf, an independent
  reader, finds in that file the entities it finds in the pair's DXF: block
  by block the same kinds, linetype names, normals and placing points in
  world coordinates (a mirrored circle, text or insert, a BYBLOCK or
  CONTINUOUS linetype, a zero normal, a repeated handle all show here).
- Both files of the pair are drawn as SVG in every view; the outputs, parsed
  as XML, hold the same drawing elements with the same geometry, numbers
  equal within a small tolerance, whatever their ids and order.
"""
import json
import pathlib
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

import e2e_common

PAIRS = ["ocs", "ellipse0", "ltflags", "dup"]
NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
GEOMETRY = ("d", "points", "cx", "cy", "r", "rx", "ry", "x", "y", "x1", "y1", "x2", "y2", "width", "height",
            "transform", "font-size")
DRAWN = {"path", "line", "polyline", "polygon", "circle", "ellipse", "rect", "text", "image"}
SHOWN = 8



def close(a, b, tol=1e-6):
    return abs(a - b) <= tol * max(1.0, abs(a), abs(b))


def same_values(a, b):
    """Two facts (lists, numbers, text) equal, numbers within tolerance."""
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return close(float(a), float(b))
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same_values(x, y) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same_values(a[k], b[k]) for k in a)
    return a == b


def entity_key(fact):
    return (fact["kind"], json.dumps([[round(c, 6) + 0.0 for c in p] for p in fact["at"]]))


def compare_facts(written, source, tag, failures):
    """Block by block, the entities of the source DXF and of the DXF written from the DWG."""
    for block in sorted(set(written) | set(source)):
        a = sorted(written.get(block, []), key=entity_key)
        b = sorted(source.get(block, []), key=entity_key)
        if len(a) != len(b):
            failures.append(f"{tag}: block {block}: {len(a)} entities from the DWG against {len(b)} in the DXF:\n"
                            f"    {a}\n    {b}")
            continue
        for x, y in zip(a, b):
            if not same_values(x, y):
                failures.append(f"{tag}: block {block}: {x} from the DWG against {y} in the DXF")


def element_facts(svg):
    """The drawing elements of an SVG file: (what, numbers) with the numbers of
    their geometry apart from the rest (tag, styles, text)."""
    out = []
    for el in ET.parse(svg).getroot().iter():
        tag = el.tag.split("}")[-1]
        if tag not in DRAWN:
            continue
        words, numbers = [tag], []
        for k in sorted(el.attrib):
            v = el.attrib[k]
            if k in ("id", "class"):
                continue
            if k in GEOMETRY:
                words.append(k + "=" + NUMBER.sub("#", v))
                numbers += [float(n) for n in NUMBER.findall(v)]
            else:
                words.append(f"{k}={v}")
        words.append("text=" + (el.text or "").strip())
        out.append((" ".join(words), numbers))
    return sorted(out, key=lambda f: (f[0], [round(n, 1) for n in f[1]]))


def compare_svg(from_dwg, from_dxf, tag, failures):
    try:
        a, b = element_facts(from_dwg), element_facts(from_dxf)
    except ET.ParseError as e:
        failures.append(f"{tag}: not well-formed: {e}")
        return
    diffs = []
    if len(a) != len(b):
        diffs.append(f"{len(a)} drawing elements from the DWG against {len(b)} from the DXF")
    for (wa, na), (wb, nb) in zip(a, b):
        if wa != wb or len(na) != len(nb) or not all(abs(x - y) <= 1e-2 + 1e-6 * abs(y) for x, y in zip(na, nb)):
            diffs.append(f"{wa[:120]} {na[:12]} against {wb[:120]} {nb[:12]}")
    if diffs:
        failures.append(f"{tag}: {len(diffs)} differences:\n    " + "\n    ".join(diffs[:SHOWN]))


def main():
    a = e2e_common.arguments()
    work = e2e_common.fresh_folder(a.workdir)
    failures = e2e_common.Failures()
    python = e2e_common.ezdxf_python()
    if not failures.check(python is not None, "python3 with ezdxf is installed"):
        return failures.report("foreign DWG pairs not compared")
    facts_script = pathlib.Path(__file__).resolve().parent / "dxf_entity_facts.py"
    folder = pathlib.Path(a.samples).resolve() / "dwg-foreign"

    def facts(dxf, tag):
        p = subprocess.run([python, str(facts_script), str(dxf)], capture_output=True, text=True, timeout=300)
        if not failures.check(p.returncode == 0, f"{tag}: ezdxf reads {dxf.name}", p):
            return None
        return json.loads(p.stdout)

    compared = 0
    for name in PAIRS:
        dwg, dxf = folder / f"{name}.dwg", folder / f"{name}.dxf"
        if not failures.check(dwg.is_file() and dxf.is_file(), f"{name}: both files of the pair are present"):
            continue
        # The DWG written back as DXF, read by ezdxf, against the pair's DXF.
        out = work / name / "written"
        out.mkdir(parents=True)
        p = e2e_common.run(a.program, [dwg, out / "drawing.svg", "-F=DXF"], out)
        written = out / "drawing.dxf"
        if failures.check(p.returncode == 0 and written.is_file(), f"{name}: DWG written as DXF", p):
            got, want = facts(written, name), facts(dxf, name)
            if got is not None and want is not None:
                failures.check(bool(want), f"{name}: ezdxf finds entities in {dxf.name}")
                compare_facts(got, want, name, failures)
        # Both files drawn as SVG, in every view.
        outputs = {}
        for source in (dwg, dxf):
            svg_dir = work / name / source.suffix[1:]
            svg_dir.mkdir(parents=True)
            p = e2e_common.run(a.program, [source, svg_dir / "drawing.svg", "-SVG", "-SP=3"], svg_dir)
            failures.check(p.returncode == 0, f"{name}: {source.name} drawn as SVG", p)
            outputs[source.suffix] = sorted(f.name for f in svg_dir.glob("*.svg"))
        names = outputs[".dwg"]
        if not failures.check(names and names == outputs[".dxf"],
                              f"{name}: the same SVG files from both ({names} against {outputs['.dxf']})"):
            continue
        for svg in names:
            compare_svg(work / name / "dwg" / svg, work / name / "dxf" / svg, f"{name} {svg}", failures)
        compared += 1
    return failures.report(f"{compared} foreign DWG pairs compared with their DXF")


if __name__ == "__main__":
    sys.exit(main())
