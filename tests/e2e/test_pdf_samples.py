"""PDF output of every DXF sample, in the default mode and in mode 3 (all
views): the run ends with exit 0 and writes one document that qpdf checks
without complaint, with one page per outline entry under a root entry named
after the file, page sizes within the PDF range, every font embedded, and
pages that poppler renders with the drawing on them. A protected run needs its
password and denies what was asked. No temporary file is left behind. A page
large enough to be deflated in several pieces at once comes out the same,
byte for byte, on one core as on all of them.
"""
# ctest-label: slow
import json
import pathlib
import re
import shutil
import subprocess
import sys

import e2e_common


# Lowest and highest share of drawn pixels on the first page at 10 dpi.
FIRST_PAGE_SHARE = (0.03, 0.15)


def run(args, cwd=None):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True, errors="replace", timeout=300)


def drawn_share(pgm):
    """Share of pixels darker than white in a binary PGM (P5) file."""
    data = pgm.read_bytes()
    parts = data.split(maxsplit=4)
    if parts[0] != b"P5":
        raise ValueError("not a binary PGM")
    width, height = int(parts[1]), int(parts[2])
    pixels = parts[4][: width * height]
    return sum(1 for p in pixels if p < 250) / max(1, width * height)


def check_document(pdf, stem, tag, failures):
    check = run(["qpdf", "--check", str(pdf)])
    if check.returncode != 0 or "WARNING" in check.stdout + check.stderr:
        failures.append(f"{tag}: qpdf --check: {check.stdout[-400:]} {check.stderr[-400:]}")
        return
    info = run(["pdfinfo", "-f", "1", "-l", "9999", str(pdf)])
    sizes = [(float(w), float(h)) for w, h in re.findall(r"Page +\d+ size: +([0-9.]+) x ([0-9.]+) pts", info.stdout)]
    pages = int(re.search(r"Pages: +(\d+)", info.stdout).group(1))
    if pages < 1 or len(sizes) != pages:
        failures.append(f"{tag}: {pages} pages, sizes {sizes}")
    for w, h in sizes:
        if not (3 <= w <= 14400 and 3 <= h <= 14400):
            failures.append(f"{tag}: page size {w} x {h} outside the PDF range")
    outlines = json.loads(run(["qpdf", "--json", "--json-key=outlines", str(pdf)]).stdout)["outlines"]
    if len(outlines) != 1 or outlines[0]["title"] != stem:
        failures.append(f"{tag}: root outline entry {[o.get('title') for o in outlines]}")
    elif len(outlines[0]["kids"]) != pages:
        failures.append(f"{tag}: {len(outlines[0]['kids'])} outline entries for {pages} pages")
    elif [k["destpageposfrom1"] for k in outlines[0]["kids"]] != list(range(1, pages + 1)):
        failures.append(f"{tag}: outline entries do not lead to their pages in order")
    fonts = run(["pdffonts", str(pdf)]).stdout.splitlines()[2:]
    for line in fonts:
        if " yes " not in line:
            failures.append(f"{tag}: font not embedded: {line}")
    render = pdf.parent / f"{pdf.stem}_page"
    r = run(["pdftoppm", "-r", "10", "-gray", str(pdf), str(render)])
    if r.returncode != 0:
        failures.append(f"{tag}: pdftoppm failed: {r.stderr[-300:]}")
        return
    shares = [drawn_share(p) for p in sorted(pdf.parent.glob(f"{pdf.stem}_page*.pgm"))]
    if len(shares) != pages:
        failures.append(f"{tag}: {len(shares)} pages rendered of {pages}")
    # The first page shows the drawing's model space (the last saved view):
    # at this small resolution its line work, texts and frames cover about
    # 6 % (10 % for the R12 drawing) of the page; the bounds leave room for
    # font and antialiasing differences, not for an empty or blackened page.
    if shares and not FIRST_PAGE_SHARE[0] <= shares[0] <= FIRST_PAGE_SHARE[1]:
        failures.append(f"{tag}: the first page's drawn share {shares[0]:.4f} is outside {FIRST_PAGE_SHARE}")
    if not any(s > 0 for s in shares):
        failures.append(f"{tag}: no page shows anything")


def check_cores_agree(a, work, failures):
    """A drawing whose page content is deflated in several slices on helper
    threads: the document written on one core equals the one written on all."""
    python = e2e_common.ezdxf_python()
    taskset = e2e_common.require_tool("taskset", failures)
    if python is None:
        failures.append("cores: python3 with ezdxf is not installed")
        return
    if taskset is None:
        return
    out = work / "cores"
    out.mkdir()
    drawing = out / "many.dxf"
    made = run([python, f"{a.source}/bench/make-big-dxf.py", "30000", str(drawing)])
    if made.returncode != 0:
        failures.append(f"cores: the drawing was not made: {made.stderr[-300:]}")
        return
    documents = []
    for name, prefix in (("one", [taskset, "-c", "0"]), ("all", [])):
        folder = out / name
        folder.mkdir()
        pdf = folder / "many.pdf"
        p = run([*prefix, a.program, str(drawing), str(pdf), "-PDF"], cwd=folder)
        if p.returncode != 0 or not pdf.exists():
            failures.append(f"cores: {name}: exit {p.returncode}, written {pdf.exists()}: {p.stdout[-300:]}")
            return
        documents.append(pdf.read_bytes())
    check = run(["qpdf", "--check", str(out / "all" / "many.pdf")])
    if check.returncode != 0 or "WARNING" in check.stdout + check.stderr:
        failures.append(f"cores: qpdf --check: {check.stdout[-400:]} {check.stderr[-400:]}")
    # More than 4 MB deflated is well over one slice of text.
    if len(documents[1]) < 4_000_000:
        failures.append(f"cores: the page is too small to need several slices ({len(documents[1])} bytes)")
    if documents[0] != documents[1]:
        at = next((i for i, (x, y) in enumerate(zip(*documents)) if x != y), min(map(len, documents)))
        failures.append(f"cores: one core and all differ from byte {at} (sizes {len(documents[0])}, {len(documents[1])})")


def main():
    a = e2e_common.arguments()
    for tool in ("qpdf", "pdfinfo", "pdffonts", "pdftoppm"):
        if not shutil.which(tool):
            print(f"missing tool {tool}")
            return 1
    work = e2e_common.fresh_folder(a.workdir)
    samples = sorted(pathlib.Path(a.samples, "dxf").glob("*.dxf"))
    if not samples:
        print("no samples")
        return 1
    failures = e2e_common.Failures()
    for sample in samples:
        for mode in (None, 3):
            tag = f"{sample.name} mode {mode if mode is not None else 'default'}"
            out = work / f"{sample.stem}_m{mode if mode is not None else 'd'}"
            out.mkdir()
            args = [a.program, str(sample), str(out / f"{sample.stem}.pdf"), "-PDF"]
            if mode is not None:
                args.append(f"-SP={mode}")
            p = run(args, cwd=out)
            pdf = out / f"{sample.stem}.pdf"
            if p.returncode != 0 or not pdf.exists():
                failures.append(f"{tag}: exit {p.returncode}, written {pdf.exists()}: {p.stdout[-300:]}")
                continue
            check_document(pdf, sample.stem, tag, failures)
            leftovers = [f.name for f in out.iterdir() if ".part" in f.name]
            if leftovers:
                failures.append(f"{tag}: temporary files left: {leftovers}")

    # A protected document: the user password opens it, the denied actions
    # are denied and the passwords are never printed.
    sample = samples[0]
    out = work / "protected"
    out.mkdir()
    pdf = out / "secret.pdf"
    p = run([a.program, str(sample), str(pdf), "-PDF", "-UP=opensesame", "-MP=masterkey", "-DENY=Print,Copy"], cwd=out)
    if p.returncode != 0 or not pdf.exists():
        failures.append(f"protected: exit {p.returncode}, written {pdf.exists()}")
    else:
        if "opensesame" in p.stdout or "masterkey" in p.stdout:
            failures.append("protected: a password was printed")
        if run(["qpdf", "--check", str(pdf)]).returncode == 0:
            failures.append("protected: opens without its password")
        if run(["qpdf", "--password=opensesame", "--check", str(pdf)]).returncode != 0:
            failures.append("protected: the user password does not open it")
        shown = run(["qpdf", "--password=opensesame", "--show-encryption", str(pdf)]).stdout
        for denied in ("print low resolution: not allowed", "extract for any purpose: not allowed"):
            if denied not in shown:
                failures.append(f"protected: '{denied}' missing in {shown}")
        if "Supplied password is owner password" not in run(
                ["qpdf", "--password=masterkey", "--show-encryption", str(pdf)]).stdout:
            failures.append("protected: the master password is not the owner password")

    check_cores_agree(a, work, failures)

    return failures.report(f"{len(samples)} samples")


if __name__ == "__main__":
    sys.exit(main())
