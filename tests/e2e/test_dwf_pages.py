"""A DWF package of three pages built here, through the whole program: the
files each output format writes for a multi-page DWF (SVG, viewer script,
PDF, PNG) and what the pages' streams carry: a linked outline (SVG link
layer and the script's URL objects), a raster image inside the page (the
PNG shows its pixels), compressed runs of opcodes, zlib and the older
history-buffer coding (their texts reach the SVG), and clip regions, ASCII
and binary (geometry outside them is not drawn). Checked with
an XML parser, node with jsdom, qpdf and an image decoder."""
import json
import pathlib
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile
import zlib

import e2e_common
from test_raster import decode

PAGES = ["Alpha-Sheet", "Beta-Sheet", "Gamma-Sheet"]  # plot order and sorted order agree
XLINK = "{http://www.w3.org/1999/xlink}href"


def extended(opcode, operands):
    return b"{" + struct.pack("<IH", len(operands) + 3, opcode) + operands + b"}"


def rgb_image(columns, rows, lower, upper, rgb):
    """An RGB image opcode whose every pixel has the colour rgb; the corners
    are relative to the current point."""
    data = bytes(rgb) * (columns * rows)
    return extended(0x0006, struct.pack("<HH4iII", columns, rows, *lower, *upper, 0, len(data)) + data)


def page_stream(index):
    """The W2D stream of a page. Logical units: 0..10000 across the page."""
    body = b"(W2D V06.00)(Layer 1 Roads)"
    if index == 0:
        body += (b"(URL (1 'http://example.com/road' 'Road'))"
                 + b"p\x05" + struct.pack("<10i", 1000, 1000, 6000, 0, 0, 4000, -6000, 0, 0, -4000) + b"(URL)")
        # A red picture from (7000,1000) to (9000,3000): the current point is
        # (1000,1000) after the outline.
        body += rgb_image(4, 4, (6000, 0), (2000, 2000), (255, 0, 0))
        packed = b"(Text 1500,6000 'Packed')" + b"l" + struct.pack("<4i", 500, 5000, 8000, 0)
        body += extended(0x0011, zlib.compress(packed))
        # Clipped to the left half: the second line's right part is cut away
        # and the blue picture right of the clip is not drawn.
        body += (b"(Viewport 'left' (Contour 1 4 0,0 5000,0 5000,10000 0,10000))"
                 + b"(Text 6000,8000 'Hidden')(Text 1000,8000 'Shown')")
    else:
        body += b"(Text 2000,5000 'Page%d')" % (index + 1) + b"l" + struct.pack("<4i", 1000, 1000, 8000, 8000)
        if index == 1:
            # A run in the coding of older streams (one code of 24 literal
            # bytes, then the closing zero code), and a binary viewport over
            # the left half, from the current point, which the run's text put
            # at (2000,3000).
            older = b"(Text 2000,3000 'Older')"
            body += extended(0x0010, bytes([0x0F, len(older) - 15]) + older + b"\0")
            body += (extended(0x0131, b"'left'\x01\x04" + struct.pack("<8i", -2000, -3000, 5000, 0, 0, 10000, -5000, 0))
                     + b"(Text 1000,4000 'Kept')(Text 6000,4000 'Cut')" + extended(0x0131, b""))
    return body + b"(EndOfDWF)"


def build_package(path):
    with zipfile.ZipFile(path, "w") as z:
        sections = ""
        for i, title in enumerate(PAGES):
            sections += (f'<dwf:Section type="com.autodesk.dwf.ePlot" name="p{i}" title="{title}"><dwf:Toc>'
                         f'<dwf:Resource role="descriptor" href="p{i}\\descriptor.xml"/>'
                         f'<dwf:Resource role="2d streaming graphics" href="p{i}\\g.w2d"/>'
                         '</dwf:Toc></dwf:Section>')
            z.writestr(f"p{i}\\descriptor.xml",
                       f'<ePlot:Page xmlns:ePlot="DWF-ePlot:1.2" name="{title}" plotOrder="{i + 1}">'
                       '<ePlot:Paper units="mm" width="297" height="210"/><ePlot:Resources>'
                       f'<ePlot:GraphicResource role="2d streaming graphics" href="p{i}\\g.w2d" '
                       'transform="0.0297 0 0 0 0 0.021 0 0 0 0 1 0 0 0 0 1"/></ePlot:Resources></ePlot:Page>')
            z.writestr(f"p{i}\\g.w2d", page_stream(i))
        z.writestr("manifest.xml", '<dwf:Manifest xmlns:dwf="DWF-Manifest:6.0" version="6.0"><dwf:Sections>'
                   + sections + "</dwf:Sections></dwf:Manifest>")
    path.write_bytes(b"(DWF V06.00)" + path.read_bytes())


def svg_texts(path):
    return {"".join(t.itertext()) for t in ET.parse(path).getroot().iter() if t.tag.endswith("}text")}


def main():
    a = e2e_common.arguments()
    failures = e2e_common.Failures()
    check = failures.check
    work = e2e_common.fresh_folder(a.workdir)
    js_dir = pathlib.Path(a.source).resolve() / "tests" / "js"
    for tool in ("qpdf", "node"):
        e2e_common.require_tool(tool, failures)
    check((js_dir / "node_modules" / "jsdom").exists(), "jsdom is installed in tests/js")
    if failures:
        return failures.report("tools missing")
    package = work / "pages.dwf"
    build_package(package)

    # File names. The SVG writer suffixes every layout, the first one too; the
    # script writer gives the first layout of a DWF input the plain name.
    expected = {
        6: {".svg": ["plan__Layout01.svg", "plan__Layout02.svg", "plan__Layout03.svg"],
            ".js": ["plan.js", "plan__Layout01.js", "plan__Layout02.js"]},
        9: {".svg": ["plan__Layout01.svg", "plan__Layout02.svg", "plan__Layout03.svg"],
            ".js": ["plan.js", "plan__Layout01.js", "plan__Layout02.js"]},
        3: {".svg": ["plan.svg", "plan__Layout01.svg", "plan__Layout02.svg", "plan__Layout03.svg",
                     "plan__ModelSpace.svg", "plan__PaperSpace.svg"],
            ".js": ["plan.js", "plan__Layout01.js", "plan__Layout02.js", "plan__Layout03.js",
                    "plan__ModelSpace.js", "plan__PaperSpace.js"]},
    }
    for mode, names in expected.items():
        out = work / f"m{mode}"
        out.mkdir()
        for fmt, target, extra in (("-SVG", "plan.svg", []), ("-JS", "plan.js", []), ("-PDF", "plan.pdf", []),
                                   ("-PNG", "plan.png", ["-WIDTH=400", "-HEIGHT=300"])):
            p = e2e_common.run(a.program, [package, out / target, fmt, f"-SP={mode}", *extra], out)
            check(p.returncode == 0 and "Exception" not in p.stdout, f"mode {mode} {fmt}: the run ends normally", p)
        for ext, want in names.items():
            got = sorted(f.name for f in out.glob("*" + ext))
            check(got == want, f"mode {mode}: {ext} files {got}, expected {want}")
        check(sorted(f.name for f in out.glob("*.pdf")) == ["plan.pdf"], f"mode {mode}: one PDF")
        check(sorted(f.name for f in out.glob("*.png")) == ["plan.png"], f"mode {mode}: one PNG")
        if mode == 6:
            n = subprocess.run(["qpdf", "--show-npages", str(out / "plan.pdf")], capture_output=True, text=True)
            check(n.stdout.strip() == "3", f"mode 6: one PDF page per DWF page: {n.stdout}{n.stderr}")
        # The script header lists the pages under the names of the files written.
        for script in out.glob("*.js"):
            text = script.read_text()
            listed = [line.split('fileName:"')[1].split('"')[0] for line in text.splitlines() if "fileName:" in line]
            written = {f.stem for f in out.glob("*.js")}
            check(set(listed) <= written and len(listed) == len(written),
                  f"mode {mode}: {script.name} lists the pages {listed}; written {sorted(written)}")
        image = decode(out / "plan.png")
        check(image.width > 0 and image.height > 0, f"mode {mode}: the PNG decodes")

    out = work / "m6"
    first_svg = out / "plan__Layout01.svg"
    texts = svg_texts(first_svg)
    check("Packed" in texts, f"the compressed run's text is drawn: {texts}")
    check("Shown" in texts and "Hidden" not in texts, f"the clip region leaves out what lies outside it: {texts}")
    second = svg_texts(out / "plan__Layout02.svg")
    check("Page2" in second, "the second page has its own file")
    check("Older" in second, f"the run in the older coding is expanded and drawn: {second}")
    check("Kept" in second and "Cut" not in second, f"the binary viewport clips what follows it: {second}")
    hrefs = [el.get(XLINK) for el in ET.parse(first_svg).getroot().iter() if el.tag.endswith("}a")]
    check("http://example.com/road" in hrefs, f"the outline's address is an SVG link: {hrefs}")

    # Links reach the viewer script of their page, and only that page's.
    scripts = [out / "plan.js", out / "plan__Layout01.js"]
    p = subprocess.run(["node", "check_script.js", *map(str, scripts)], cwd=js_dir, capture_output=True, text=True)
    if check(p.returncode == 0, f"node runs the scripts: {p.stderr[-500:]}"):
        summaries = [json.loads(line) for line in p.stdout.splitlines() if line.strip()]
        check(summaries[0]["urls"] == 1, f"the first page's script draws its link: {summaries[0]}")
        check(summaries[1]["urls"] == 0, f"the second page's script has no link: {summaries[1]}")
    check('url: "http://example.com/road"' in (out / "plan.js").read_text(), "the script's URL object names the address")

    # The picture inside the first page is drawn with its pixels.
    png = work / "alpha.png"
    p = e2e_common.run(a.program, [package, png, "-PNG", "-LAYOUT=Alpha-Sheet", "-WIDTH=800", "-HEIGHT=600"], work)
    if check(p.returncode == 0 and png.exists(), "the first page renders as PNG", p):
        image = decode(png)
        red = sum(1 for y in range(image.height) for x in range(image.width)
                  if image.pixel(x, y)[:3] == (255, 0, 0)) if image.kind == "P6" else 0
        check(red > 100, f"the page's picture shows its red pixels ({red} found, {image.kind})")

    return failures.report("DWF pages")


if __name__ == "__main__":
    sys.exit(main())
