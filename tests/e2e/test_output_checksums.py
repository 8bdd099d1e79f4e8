"""Outputs of the samples stay what they were: SVG, JS viewer script and DXF
files byte for byte, PDF pages as poppler renders them and PNG images as
netpbm decodes them. The table output-checksums.json holds the SHA-256 of
each; it was made with the build before the output roads were sped up.

PDF and PNG files are compared by their decoded content, not their bytes:
how hard their streams and rows are deflated may change the bytes (a
different compression effort or strategy) but never the pages or pixels.

Set CVN_WRITE_CHECKSUMS=1 to rewrite the table from the program under test
(only when an output is meant to change).
"""
# ctest-label: slow
import concurrent.futures
import hashlib
import json
import os
import pathlib
import subprocess
import sys

import e2e_common

TABLE = pathlib.Path(__file__).with_name("output-checksums.json")
# Generated drawing: many small entities of every kind the benchmark drawing has.
GENERATED_ENTITIES = 3000


def sha(data):
    return hashlib.sha256(data).hexdigest()


def pdf_pages(pdf, work):
    """SHA-256 of every page rendered by poppler at 30 dpi, in page order."""
    stem = work / (pdf.stem + "-page")
    subprocess.run(["pdftoppm", "-r", "30", str(pdf), str(stem)], check=True, capture_output=True, timeout=300)
    pages = sorted(work.glob(stem.name + "*.ppm"))
    if not pages:
        raise RuntimeError(f"{pdf.name}: poppler rendered no page")
    return [sha(p.read_bytes()) for p in pages]


def png_pixels(png):
    """SHA-256 of the image as netpbm decodes it (header and pixels)."""
    return sha(subprocess.run(["pngtopnm", str(png)], check=True, capture_output=True, timeout=300).stdout)


# (road, option, output suffix, how the output is reduced to checksums)
ROADS = [
    ("svg", ["-SVG"], ".svg", lambda path, work: sha(path.read_bytes())),
    ("js", ["-JS"], ".js", lambda path, work: sha(path.read_bytes())),
    ("pdf", ["-PDF"], ".pdf", pdf_pages),
    ("png", ["-PNG"], ".png", lambda path, work: png_pixels(path)),
    ("dxf", ["-F=DXF"], ".dxf", lambda path, work: sha(path.read_bytes())),
]


def inputs(args, work):
    """Every ASCII DXF and every DWG sample, and a generated drawing."""
    samples = pathlib.Path(args.samples)
    found = sorted((samples / "dxf").glob("*_ascii.dxf")) + sorted((samples / "dwg").glob("*.dwg"))
    generated = work / "generated.dxf"
    subprocess.run(["/usr/bin/python3", str(pathlib.Path(args.source) / "bench" / "make-big-dxf.py"),
                    str(GENERATED_ENTITIES), str(generated)], check=True, timeout=300)
    return found + [generated]


def convert(args, work, drawing, road):
    """The checksum(s) of one road's output for one drawing, or an error text."""
    name, option, suffix, reduce = road
    if name == "dxf" and drawing.suffix.lower() == ".dxf":
        return None
    folder = work / f"{drawing.stem}-{name}"
    folder.mkdir()
    out = folder / ("out" + suffix)
    proc = e2e_common.run(args.program, [drawing, out, *option, "-Q"])
    if proc.returncode != 0 or not out.is_file():
        return f"ERROR: exit {proc.returncode}: {proc.stdout[-300:]} {proc.stderr[-300:]}"
    return reduce(out, folder)


def main():
    args = e2e_common.arguments()
    failures = e2e_common.Failures()
    work = e2e_common.fresh_folder(args.workdir)
    for tool in ("pdftoppm", "pngtopnm"):
        e2e_common.require_tool(tool, failures)
    if failures:
        return failures.report("output checksums")
    drawings = inputs(args, work)
    failures.check(len(drawings) > 10, f"too few samples in {args.samples}: {[d.name for d in drawings]}")

    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for drawing in drawings:
            for road in ROADS:
                jobs[(drawing.name, road[0])] = pool.submit(convert, args, work, drawing, road)
    found = {}
    for (drawing, road), job in jobs.items():
        value = job.result()
        if value is not None:
            found.setdefault(drawing, {})[road] = value

    if os.environ.get("CVN_WRITE_CHECKSUMS") == "1":
        TABLE.write_text(json.dumps(found, indent=1, sort_keys=True) + "\n")
        print(f"wrote {TABLE}")
        return 0

    expected = json.loads(TABLE.read_text())
    failures.check(set(expected) == set(found), f"drawings differ: table {sorted(expected)}, run {sorted(found)}")
    for drawing in sorted(expected):
        for road, want in sorted(expected[drawing].items()):
            got = found.get(drawing, {}).get(road)
            if isinstance(got, str) and got.startswith("ERROR"):
                failures.fail(f"{drawing} {road}: {got}")
            elif got != want:
                failures.fail(f"{drawing} {road}: output differs from the table (got {got}, want {want})")
    return failures.report(f"output checksums of {len(found)} drawings")


if __name__ == "__main__":
    sys.exit(main())
