"""Raster images in drawings, end to end.

ezdxf writes a drawing beside a PNG and a JPEG it makes
(tests/fixtures/images/make_images.py), with a third image whose file is
missing. Converted to PNG, the picture decoded by netpbm shows the PNG's
red and blue halves side by side at the same size, the JPEG's green
clipped to its right half (half as wide, as high), and no picture for the
missing file, whose name the run prints once. Converted to SVG, the run
succeeds and the SVG parses (the vector road carries the frames).
"""
import pathlib
import subprocess
import sys
import xml.etree.ElementTree as ET

import e2e_common
from test_raster import decode



def box_of(image, colour, tolerance=60):
    """Bounding box (x0, y0, x1, y1) of the pixels near the colour, or None."""
    xs, ys = [], []
    for y in range(image.height):
        for x in range(image.width):
            if all(abs(a - b) <= tolerance for a, b in zip(image.pixel(x, y), colour)):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def main():
    a = e2e_common.arguments()
    work = e2e_common.fresh_folder(a.workdir)
    failures = e2e_common.Failures()
    python = e2e_common.ezdxf_python('PIL')
    if python is None:
        failures.fail("python3 with ezdxf and PIL is installed")
        return failures.report("images")
    maker = pathlib.Path(a.source) / "tests" / "fixtures" / "images" / "make_images.py"
    p = e2e_common.run(python, [maker, work])
    if not failures.check(p.returncode == 0, "ezdxf writes the image drawing", p):
        return failures.report("images")

    out = work / "images.png"
    p = e2e_common.run(a.program, [work / "images.dxf", out, "-PNG", "-Q", "-MODEL", "-WIDTH=600", "-HEIGHT=250"],
                       cwd=work)
    if not failures.check(p.returncode == 0 and out.exists(), "images.dxf converts to PNG", p):
        return failures.report("images")
    said = (p.stdout + p.stderr).count("missing.png")
    failures.check(said == 1, f"the missing file is named once (named {said} times)", p)
    image = decode(out)
    red, blue, green = box_of(image, (255, 0, 0)), box_of(image, (0, 0, 255)), box_of(image, (0, 160, 0))
    failures.check(red and blue and green, f"red, blue and green are shown: {red} {blue} {green}")
    if red and blue and green:
        rw, bw, gw = red[2] - red[0], blue[2] - blue[0], green[2] - green[0]
        rh, gh = red[3] - red[1], green[3] - green[1]
        failures.check(abs(red[1] - blue[1]) <= 2 and abs(red[3] - blue[3]) <= 2, f"halves level: {red} {blue}")
        failures.check(abs(red[2] + 1 - blue[0]) <= 2, f"blue starts where red ends: {red} {blue}")
        failures.check(abs(rw - bw) <= 2 and rw > 40, f"halves as wide: {rw} {bw}")
        failures.check(abs(gw - rw) <= 3, f"the clipped JPEG is half the picture's width: {gw} against {rw}")
        failures.check(abs(gh - rh) <= 3, f"the JPEG is as high as the PNG: {gh} against {rh}")
        failures.check(green[0] > blue[2] + 50, f"the JPEG lies right of the PNG: {green} {blue}")
        # Above the PNG, where the missing image's frame is, nothing is filled:
        # only white and the grey of the frame and border lines (their
        # antialiased edges included), never a picture's colour.
        above = [image.pixel(x, y) for y in range(0, red[1] - 10) for x in range(red[0] + 5, red[0] + 40)]
        failures.check(all(max(px) - min(px) < 30 for px in above), "the missing image shows no picture")
        failures.check(sum(min(px) > 200 for px in above) > 0.8 * len(above), "the missing image's frame is empty")

    svg = work / "images.svg"
    p = e2e_common.run(a.program, [work / "images.dxf", svg, "-SVG"], cwd=work)
    if failures.check(p.returncode == 0 and svg.exists(), "images.dxf converts to SVG", p):
        ET.parse(svg)
    return failures.report("images")


if __name__ == "__main__":
    sys.exit(main())
