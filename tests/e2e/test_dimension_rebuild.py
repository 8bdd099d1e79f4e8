"""Dimensions without blocks, end to end.

ezdxf writes the same dimensions twice (tests/fixtures/dimensions/
make_dimensions.py): once with the blocks ezdxf builds for them, once with
no blocks at all. Both are converted to SVG and read with an XML parser:
- the drawing without blocks shows every dimension's measured text, the
  same numbers as ezdxf's blocks;
- the strokes of ezdxf's blocks are covered by the strokes the converter
  rebuilt (and the other way round), within a small distance;
- rsvg-convert renders the rebuilt drawing.
"""
import math
import pathlib
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

import e2e_common

SVG = "{http://www.w3.org/2000/svg}"



def segments(svg_file):
    """Every straight piece of every path, as ((x0, y0), (x1, y1)), from
    the M, L, l, H, h, V, v and Z commands the SVG writer uses."""
    out = []
    root = ET.parse(svg_file).getroot()
    for path in root.iter(SVG + "path"):
        d = path.get("d", "")
        x = y = sx = sy = 0.0
        for cmd, args in re.findall(r"([MLlHhVvZz])([^MLlHhVvZz]*)", d):
            nums = [float(v) for v in re.findall(r"-?\d*\.?\d+(?:e-?\d+)?", args)]
            if cmd == "M":
                x, y = nums[0], nums[1]
                sx, sy = x, y
                nums = nums[2:]
                cmd = "L"
            if cmd in "Zz":
                out.append(((x, y), (sx, sy)))
                x, y = sx, sy
                continue
            step = 1 if cmd in "HhVv" else 2
            for i in range(0, len(nums) - step + 1, step):
                nx, ny = x, y
                if cmd == "L":
                    nx, ny = nums[i], nums[i + 1]
                elif cmd == "l":
                    nx, ny = x + nums[i], y + nums[i + 1]
                elif cmd == "H":
                    nx = nums[i]
                elif cmd == "h":
                    nx = x + nums[i]
                elif cmd == "V":
                    ny = nums[i]
                elif cmd == "v":
                    ny = y + nums[i]
                out.append(((x, y), (nx, ny)))
                x, y = nx, ny
    return out


def distance_to_segment(p, s):
    (ax, ay), (bx, by) = s
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - ay) * dy) / length2))
    return math.hypot(p[0] - (ax + t * dx), p[1] - (ay + t * dy))


def coverage(of, by, tol, step=0.5):
    """Share of the length of `of` that lies within tol of some segment of `by`."""
    total = near = 0.0
    for (a, b) in of:
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        n = max(1, int(length / step))
        for i in range(n + 1):
            p = (a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n)
            total += 1
            if any(distance_to_segment(p, s) <= tol for s in by):
                near += 1
    return near / total if total else 0.0


def numbers(svg_file):
    """The numbers shown in the drawing's texts, as text, sorted."""
    root = ET.parse(svg_file).getroot()
    found = []
    for t in root.iter(SVG + "text"):
        text = "".join(t.itertext())
        found += re.findall(r"\d+(?:[.,]\d+)?", text)
    return sorted(found)


def main():
    a = e2e_common.arguments()
    work = e2e_common.fresh_folder(a.workdir)
    failures = e2e_common.Failures()
    python = e2e_common.ezdxf_python()
    if python is None:
        failures.fail("python3 with ezdxf is installed")
        return failures.report("dimension rebuild")
    rsvg = shutil.which("rsvg-convert")
    failures.check(rsvg is not None, "rsvg-convert is installed")
    maker = pathlib.Path(a.source) / "tests" / "fixtures" / "dimensions" / "make_dimensions.py"
    p = e2e_common.run(python, [maker, work])
    if not failures.check(p.returncode == 0, "ezdxf writes the dimension drawings", p):
        return failures.report("dimension rebuild")
    svgs = {}
    for name in ("rendered", "bare"):
        out = work / f"{name}.svg"
        p = e2e_common.run(a.program, [work / f"{name}.dxf", out, "-SVG"], cwd=work)
        failures.check(p.returncode == 0 and out.exists(), f"{name}.dxf converts to SVG", p)
        failures.check("Error" not in p.stdout, f"{name}.dxf converts without errors", p)
        svgs[name] = out
    if failures:
        return failures.report("dimension rebuild")

    # Every number ezdxf's blocks show, the rebuilt dimensions show too.
    expected, shown = numbers(svgs["rendered"]), numbers(svgs["bare"])
    failures.check(len(expected) >= 6, f"ezdxf's blocks show the dimension texts: {expected}")
    missing = [n for n in expected if n not in shown]
    failures.check(not missing, f"rebuilt dimensions show {missing} as ezdxf's blocks do; they show {shown}")

    # Strokes: ezdxf's and ours lie over each other.
    root = ET.parse(svgs["bare"]).getroot()
    width = float(root.get("viewBox").split()[2])
    # The frame's sides (a twentieth of the width and longer) are left out.
    def strokes(svg):
        return [s for s in segments(svg) if math.dist(*s) < width / 20]
    theirs, ours = strokes(svgs["rendered"]), strokes(svgs["bare"])
    # The frame is 1000 drawing units wide; a fifth of a unit is about a
    # text height, well under the dimensions' sizes (20 units and more).
    tol = width / 1000 * 0.2
    c1, c2 = coverage(theirs, ours, tol), coverage(ours, theirs, tol)
    failures.check(c1 >= 0.85, f"ezdxf's strokes covered by the rebuilt ones: {c1:.2f}")
    failures.check(c2 >= 0.85, f"rebuilt strokes covered by ezdxf's: {c2:.2f}")

    if rsvg:
        png = work / "bare.png"
        p = e2e_common.run(rsvg, ["-w", "800", svgs["bare"], "-o", png])
        failures.check(p.returncode == 0 and png.exists() and png.stat().st_size > 0, "rsvg-convert renders it", p)
    return failures.report(f"dimension rebuild: coverage {c1:.2f}/{c2:.2f}")


if __name__ == "__main__":
    sys.exit(main())
