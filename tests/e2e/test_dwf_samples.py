"""DWF packages through the whole program: every sample of samples/dwf in
every space mode to SVG, the viewer script, PDF, PNG and DXF. Outputs are
checked with independent tools: an XML parser and rsvg-convert (SVG), node
with jsdom (script), qpdf (PDF), netpbm (PNG) and ezdxf (DXF). Each page's
thumbnail, made by the publishing program and read here from the package
with zipfile, is an independent picture of the page: the dark pixels of our
PNG of that page lie where the thumbnail's do, after scaling.

ctest-label: slow"""
import collections
import concurrent.futures
import json
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile

import e2e_common
from test_raster import decode

MODES = range(11)
LAYOUT_MODES = {3, 4, 6, 8, 9}  # modes with the layouts pass
NAME_CHARS = re.compile(r'[<>/\\":;?*|,=`]')


def pages_of(sample):
    """The plotted pages of the package, in plot order: (layout name, thumbnail bytes)."""
    with zipfile.ZipFile(sample) as z:
        manifest = ET.fromstring(z.read("manifest.xml"))
        pages = []
        for section in manifest.iter():
            if not section.tag.endswith("}Section") or section.get("type") != "com.autodesk.dwf.ePlot":
                continue
            thumb = None
            for res in section.iter():
                if res.tag.endswith("}Resource") and res.get("role") == "thumbnail":
                    thumb = z.read(res.get("href"))
            pages.append((NAME_CHARS.sub("_", section.get("title")), thumb))
        return pages


def svg_texts(path):
    root = ET.parse(path).getroot()
    return {"".join(t.itertext()) for t in root.iter() if t.tag.endswith("}text")}


def svg_group_ids(path):
    return {g.get("id") for g in ET.parse(path).getroot().iter() if g.tag.endswith("}g") and g.get("id")}


def block_minima(image, step):
    """The picture reduced to blocks of step x step pixels, each the darkest
    channel value in it, so that one-pixel lines survive the reduction."""
    bpp = 3 if image.kind == "P6" else 1
    if image.kind == "P4":
        image = type(image)("P5", image.width, image.height,
                            bytes(image.pixel(x, y)[0] for y in range(image.height) for x in range(image.width)))
    row = image.width * bpp
    blocks = []
    for by in range(0, image.height - step + 1, step):
        line = []
        for bx in range(0, image.width - step + 1, step):
            line.append(min(min(image.data[(by + k) * row + bx * bpp:(by + k) * row + (bx + step) * bpp])
                            for k in range(step)))
        blocks.append(line)
    return blocks


def dark_cells(image, cols, rows):
    """Which cells of a cols x rows grid hold ink (clearly darker than the
    picture's background, its most common shade), and the ink's bounding box
    as fractions of the picture. The outer 3% are left out: thumbnails draw
    the sheet's edge there."""
    step = max(1, image.width // 300)
    blocks = block_minima(image, step)
    h, w = len(blocks), len(blocks[0])
    background = collections.Counter(v for line in blocks for v in line).most_common(1)[0][0]
    cells = set()
    x0, y0, x1, y1 = 1.0, 1.0, 0.0, 0.0
    for by in range(int(h * 0.03), h - int(h * 0.03)):
        for bx in range(int(w * 0.03), w - int(w * 0.03)):
            if blocks[by][bx] < background - 40:
                fx, fy = bx / w, by / h
                cells.add((int(fx * cols), int(fy * rows)))
                x0, y0, x1, y1 = min(x0, fx), min(y0, fy), max(x1, fx), max(y1, fy)
    return cells, (x0, y0, x1, y1)


def near_cells(cells):
    return {(x + dx, y + dy) for x, y in cells for dx in (-1, 0, 1) for dy in (-1, 0, 1)}


def main():
    a = e2e_common.arguments()
    failures = e2e_common.Failures()
    check = failures.check
    work = e2e_common.fresh_folder(a.workdir)
    samples = sorted(pathlib.Path(a.samples, "dwf").resolve().glob("*.dwf"))
    check(len(samples) > 0, "DWF samples are present")
    js_dir = pathlib.Path(a.source).resolve() / "tests" / "js"
    tools = {"rsvg-convert": shutil.which("rsvg-convert"), "qpdf": shutil.which("qpdf"),
             "pngtopnm": shutil.which("pngtopnm"), "node": shutil.which("node"),
             "jsdom": (js_dir / "node_modules" / "jsdom").exists() or None}
    ezdxf_python = next((p for p in (sys.executable, "/usr/bin/python3")
                         if subprocess.run([p, "-c", "import ezdxf"], capture_output=True).returncode == 0), None)
    tools["ezdxf"] = ezdxf_python
    for name, found in tools.items():
        check(found is not None, f"{name} is installed")
    if failures:
        return failures.report("tools missing")

    def convert_mode(sample, pages, mode):
        """Runs the four view formats in one space mode; the failures found."""
        found = e2e_common.Failures()
        check = found.check
        tag = f"{sample.name} mode {mode}"
        out = work / f"{sample.stem}_m{mode}"
        out.mkdir()
        for fmt, target, extra in (("-SVG", "plan.svg", []), ("-JS", "plan.js", []), ("-PDF", "plan.pdf", []),
                                   ("-PNG", "plan.png", ["-WIDTH=600", "-HEIGHT=600"])):
            p = e2e_common.run(a.program, [sample, out / target, fmt, f"-SP={mode}", *extra], out)
            check(p.returncode == 0 and "Exception" not in p.stdout, f"{tag} {fmt}: the run ends normally", p)
        svgs = sorted(out.glob("*.svg"))
        scripts = sorted(out.glob("*.js"))
        if mode == 6:
            check(len(svgs) == len(pages), f"{tag}: one SVG per page: {[s.name for s in svgs]}")
            check(len(scripts) == len(pages), f"{tag}: one script per page: {[s.name for s in scripts]}")
            check((out / "plan.js").exists(), f"{tag}: the first page's script has the plain name")
        elif mode in LAYOUT_MODES:
            check(len(svgs) >= len(pages), f"{tag}: a file per page at least: {[s.name for s in svgs]}")
        texts, groups = set(), set()
        for svg in svgs:
            try:
                texts |= svg_texts(svg)
                groups |= svg_group_ids(svg)
            except ET.ParseError as e:
                found.fail(f"{tag}: {svg.name} is not well-formed XML: {e}")
            if mode in (3, 6):
                r = subprocess.run(["rsvg-convert", str(svg), "-o", str(svg.with_suffix(".rsvg.png"))],
                                   capture_output=True, text=True)
                check(r.returncode == 0, f"{tag}: rsvg-convert renders {svg.name}: {r.stderr[-300:]}")
        check(bool(svgs), f"{tag}: SVG files are written")
        if mode in LAYOUT_MODES:
            if sample.stem == "for_layers_test":
                check({"Layer_LayerA", "Layer_LayerB"} <= groups, f"{tag}: the W2D layers are SVG layer groups: {groups}")
            if sample.stem == "site":
                check("NORTH" in texts and "LEGEND" in texts, f"{tag}: the page's texts are SVG texts")
        p = subprocess.run(["node", "check_script.js", *map(str, scripts)], cwd=js_dir, capture_output=True, text=True)
        if check(p.returncode == 0 and bool(scripts), f"{tag}: node runs the scripts: {p.stderr[-500:]}"):
            for script, line in zip(scripts, [l for l in p.stdout.splitlines() if l.strip()]):
                check(bool(json.loads(line)["layers"]), f"{tag}: {script.name} draws layers")
        pdf = out / "plan.pdf"
        q = subprocess.run(["qpdf", "--check", str(pdf)], capture_output=True, text=True)
        check(q.returncode == 0, f"{tag}: qpdf checks the PDF: {q.stdout[-300:]}{q.stderr[-300:]}")
        if mode == 6:
            n = subprocess.run(["qpdf", "--show-npages", str(pdf)], capture_output=True, text=True).stdout.strip()
            check(n == str(len(pages)), f"{tag}: one PDF page per DWF page, got {n}")
        png = out / "plan.png"
        if check(png.exists(), f"{tag}: the PNG is written"):
            image = decode(png)
            check(image.width > 0 and image.height > 0, f"{tag}: the PNG decodes")
        return found

    jobs = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for sample in samples:
            pages = pages_of(sample)
            check(len(pages) > 0, f"{sample.name}: the manifest lists pages")
            jobs += [pool.submit(convert_mode, sample, pages, mode) for mode in MODES]
        for job in jobs:
            failures += job.result()

    for sample in samples:
        pages = pages_of(sample)
        names = [n for n, _ in pages]
        # DWF input written as DXF (the space mode plays no part there).
        tag = f"{sample.name} DXF"
        out = work / f"{sample.stem}_dxf"
        out.mkdir()
        dxf = out / "plan.dxf"
        p = e2e_common.run(a.program, [sample, dxf, "-F=DXF"], out)
        if check(p.returncode == 0 and dxf.exists(), f"{tag}: the DXF is written", p):
            script = ("import ezdxf,sys,json\nd=ezdxf.readfile(sys.argv[1])\n"
                      "print(json.dumps({'layouts':[l.name for l in d.layouts],'layers':[l.dxf.name for l in d.layers],"
                      "'count':sum(len(l) for l in d.layouts)}))")
            r = subprocess.run([ezdxf_python, "-c", script, str(dxf)], capture_output=True, text=True)
            if check(r.returncode == 0, f"{tag}: ezdxf reads the DXF: {r.stderr[-500:]}"):
                info = json.loads(r.stdout)
                check(set(names) <= set(info["layouts"]), f"{tag}: every page is a layout of the DXF: {info['layouts']}")
                check(info["count"] > len(pages), f"{tag}: the DXF layouts hold entities")
                if sample.stem == "for_layers_test":
                    check({"LayerA", "LayerB"} <= set(info["layers"]), f"{tag}: DXF layers {info['layers']}")

        # Each page against its thumbnail.
        for name, thumb in pages:
            tag = f"{sample.name} page {name}"
            if not check(thumb is not None, f"{tag}: the package holds a thumbnail"):
                continue
            out = work / f"{sample.stem}_thumbs"
            out.mkdir(exist_ok=True)
            safe = re.sub(r"[^A-Za-z0-9]", "_", name)
            (out / f"{safe}_thumb.png").write_bytes(thumb)
            ours_png = out / f"{safe}.png"
            p = e2e_common.run(a.program, [sample, ours_png, "-PNG", f"-LAYOUT={name}"], out)
            if not check(p.returncode == 0 and ours_png.exists(), f"{tag}: the page renders as PNG", p):
                continue
            ours, theirs = decode(ours_png), decode(out / f"{safe}_thumb.png")
            ratio_ours, ratio_theirs = ours.width / ours.height, theirs.width / theirs.height
            check(abs(ratio_ours - ratio_theirs) < 0.05 * ratio_theirs,
                  f"{tag}: page proportions {ours.width}x{ours.height} against {theirs.width}x{theirs.height}")
            cells_ours, box_ours = dark_cells(ours, 12, 12)
            cells_theirs, box_theirs = dark_cells(theirs, 12, 12)
            check(all(abs(p - q) < 0.04 for p, q in zip(box_ours, box_theirs)),
                  f"{tag}: drawn area {tuple(round(v, 3) for v in box_ours)} "
                  f"against the thumbnail's {tuple(round(v, 3) for v in box_theirs)}")
            covered = len(cells_theirs & near_cells(cells_ours)) / max(1, len(cells_theirs))
            extra = len(cells_ours - near_cells(cells_theirs)) / max(1, len(cells_ours))
            check(covered >= 0.85 and extra <= 0.15,
                  f"{tag}: dark cells: {covered:.2f} of the thumbnail's are drawn, {extra:.2f} of ours are not in it")

    # A page whose stream links an outline to an address: the link reaches
    # the SVG link layer.
    linked = work / "linked"
    linked.mkdir()
    package = linked / "linked.dwf"
    stream = (b"(W2D V06.00)(Layer 1 Roads)(URL (1 'http://example.com/road' 'Road'))"
              + b"p\x05" + struct.pack("<10i", 1000, 1000, 6000, 0, 0, 4000, -6000, 0, 0, -4000) + b"(URL)"
              + b"l" + struct.pack("<4i", -8000, 0, 0, 3000) + b"(EndOfDWF)")
    with zipfile.ZipFile(package, "w") as z:
        z.writestr("manifest.xml",
                   '<dwf:Manifest xmlns:dwf="DWF-Manifest:6.0" version="6.0"><dwf:Sections>'
                   '<dwf:Section type="com.autodesk.dwf.ePlot" name="p" title="Linked-Sheet"><dwf:Toc>'
                   '<dwf:Resource role="descriptor" href="p\\descriptor.xml"/>'
                   '<dwf:Resource role="2d streaming graphics" href="p\\g.w2d"/>'
                   '</dwf:Toc></dwf:Section></dwf:Sections></dwf:Manifest>')
        z.writestr("p\\descriptor.xml",
                   '<ePlot:Page xmlns:ePlot="DWF-ePlot:1.2" name="Linked-Sheet" plotOrder="1">'
                   '<ePlot:Paper units="mm" width="297" height="210"/><ePlot:Resources>'
                   '<ePlot:GraphicResource role="2d streaming graphics" href="p\\g.w2d" '
                   'transform="0.02 0 0 0 0 0.02 0 0 0 0 1 0 0 0 0 1"/></ePlot:Resources></ePlot:Page>')
        z.writestr("p\\g.w2d", stream)
    package.write_bytes(b"(DWF V06.00)" + package.read_bytes())
    p = e2e_common.run(a.program, [package, linked / "linked.svg", "-SVG", "-SP=6"], linked)
    svg = linked / "linked__Layout01.svg"
    if check(p.returncode == 0 and svg.exists(), "linked page: the SVG is written", p):
        root = ET.parse(svg).getroot()
        hrefs = [el.get("{http://www.w3.org/1999/xlink}href") for el in root.iter() if el.tag.endswith("}a")]
        check("http://example.com/road" in hrefs, f"linked page: the line's address is an SVG link: {hrefs}")

    return failures.report(f"{len(samples)} DWF samples")


if __name__ == "__main__":
    sys.exit(main())
