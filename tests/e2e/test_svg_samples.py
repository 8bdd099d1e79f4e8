"""SVG output of every DXF sample, in the default mode and in mode 3 (all
views): the run ends with exit 0, every file written is well-formed XML (by
xmllint and by Python's XML parser), has unique ids, holds no script and no
link with a scheme that runs script, and renders with rsvg-convert. The
model-space rendering of a few samples shows the drawing: the share of drawn
pixels and how far they spread over the picture lie within thresholds that
were checked by eye once.
"""
# ctest-label: slow
import pathlib
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

import e2e_common

SVG_NS = "{http://www.w3.org/2000/svg}"
XLINK_HREF = "{http://www.w3.org/1999/xlink}href"
NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_.\-]*$")
SCRIPT_SCHEME = re.compile(r"^\s*(javascript|vbscript|data)\s*:", re.IGNORECASE)

# Model-space renderings (500 pixels on the longer side): share of drawn pixels
# and number of the 8 x 8 cells of the picture that hold drawn pixels, each as
# (lowest, highest). The renderings were checked by eye: the line work,
# circles, texts and frames of the drawing spread over the page (share about
# 0.006 to 0.009, 22 to 24 of the 64 cells, with hairline strokes; the
# drawing's shape leaves the other cells empty); the bounds leave room for
# font and antialiasing differences and a few more entity kinds drawn.
MODEL_THRESHOLDS = {
    "sample_AC1015_ascii": ((0.004, 0.015), (20, 28)),
    "sample_AC1018_binary": ((0.004, 0.015), (20, 28)),
    "sample_AC1032_ascii": ((0.004, 0.015), (20, 28)),
}


def read_png(path):
    """Width, height and RGBA rows of an 8-bit RGB or RGBA PNG."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, ctype = 8, b"", 0, 0, 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError("unsupported PNG form")
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(bytes(line) if bpp == 4 else bytes(
            v for k in range(width) for v in (*line[k * 3:k * 3 + 3], 255)))
        prev = line
    return width, height, rows


def ink(path):
    """Share of drawn pixels (not transparent, not white) and occupied cells of 8 x 8."""
    width, height, rows = read_png(path)
    drawn, cells = 0, set()
    for y, row in enumerate(rows):
        for x in range(width):
            r, g, b, alpha = row[4 * x:4 * x + 4]
            if alpha > 32 and min(r, g, b) < 230:
                drawn += 1
                cells.add((8 * x // width, 8 * y // height))
    return drawn / float(width * height), len(cells)


def check_svg(path, rsvg, xmllint, failures, render_to=None):
    if xmllint:
        p = subprocess.run([xmllint, "--noout", str(path)], capture_output=True, text=True)
        if p.returncode != 0:
            failures.append(f"{path.name}: xmllint: {p.stderr[:500]}")
            return
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        failures.append(f"{path.name}: not well-formed: {e}")
        return
    if root.tag != SVG_NS + "svg":
        failures.append(f"{path.name}: root element {root.tag}")
    ids = [e.get("id") for e in root.iter() if e.get("id") is not None]
    dupes = sorted({i for i in ids if ids.count(i) > 1}) if len(ids) != len(set(ids)) else []
    if dupes:
        failures.append(f"{path.name}: duplicate ids {dupes[:5]}")
    bad = [i for i in ids if not NAME.match(i)]
    if bad:
        failures.append(f"{path.name}: ids that are not names {bad[:5]}")
    for e in root.iter():
        if e.tag in (SVG_NS + "script", SVG_NS + "foreignObject"):
            failures.append(f"{path.name}: {e.tag} element")
        href = e.get(XLINK_HREF) or e.get("href")
        if href and SCRIPT_SCHEME.match(href):
            failures.append(f"{path.name}: script link {href[:80]}")
        if any(k.lower().startswith("on") for k in e.attrib):
            failures.append(f"{path.name}: event attribute on {e.tag}")
    png = render_to or path.with_suffix(".png")
    p = subprocess.run([rsvg, "-a", "-w", "500", "-h", "500", str(path), "-o", str(png)],
                       capture_output=True, text=True, errors="replace", timeout=300)
    if p.returncode != 0 or not png.exists():
        failures.append(f"{path.name}: rsvg-convert failed: {p.stderr[:500]}")


def main():
    a = e2e_common.arguments()
    work = e2e_common.fresh_folder(a.workdir)
    tools = e2e_common.Failures()
    xmllint = e2e_common.require_tool("xmllint", tools)
    rsvg = e2e_common.require_tool("rsvg-convert", tools)
    if tools:
        return tools.report("SVG samples")
    samples = sorted((pathlib.Path(a.samples) / "dxf").glob("*.dxf"))
    if not samples:
        print("FAIL: no DXF samples found")
        return 1
    failures = e2e_common.Failures()
    checked = 0
    for sample in samples:
        for mode in (None, 3):
            tag = f"{sample.name} {'default mode' if mode is None else f'mode {mode}'}"
            out = work / f"{sample.stem}_{'default' if mode is None else f'm{mode}'}"
            out.mkdir()
            args = [str(sample), str(out / f"{sample.stem}.svg"), "-SVG"]
            if mode is not None:
                args.append(f"-SP={mode}")
            p = e2e_common.run(a.program, args, out)
            if p.returncode != 0:
                failures.append(f"{tag}: exit {p.returncode}\n{p.stdout[-2000:]}")
                continue
            files = sorted(out.glob("*.svg"))
            if not files:
                failures.append(f"{tag}: no SVG file written")
            leftovers = sorted(f.name for f in out.iterdir() if f.suffix not in (".svg", ".png"))
            if leftovers:
                failures.append(f"{tag}: files left beside the output {leftovers}")
            for f in files:
                check_svg(f, rsvg, xmllint, failures)
                checked += 1
            if mode is None and sample.stem in MODEL_THRESHOLDS:
                model = out / f"{sample.stem}.svg"
                png = model.with_suffix(".png")
                if png.exists():
                    share, cells = ink(png)
                    (lo, hi), (clo, chi) = MODEL_THRESHOLDS[sample.stem]
                    print(f"{sample.stem}: model space drawn share {share:.4f}, cells {cells}")
                    if not lo <= share <= hi or not clo <= cells <= chi:
                        failures.append(f"{tag}: model-space rendering share {share:.4f} cells {cells} "
                                        f"outside {lo}-{hi}, {clo}-{chi}")
    print(f"{checked} SVG files checked")
    return failures.report(f"SVG samples: {checked} files checked")


if __name__ == "__main__":
    sys.exit(main())
