"""Converts every DXF and DWG sample to each output format with the Linux
program and with the Windows program under Wine, and checks that the two
give the same outputs, apart from the documented differences:

- SVG and script files are written in text mode on Windows: their line ends
  are CR LF (checked), and the texts are equal once those become LF;
- DXF output is compared after the same line-end step;
- PDF files are checked with qpdf and compared as rendered by pdftoppm
  (the embedded font file may be another copy of the same face);
- PNG and JPEG files are compared as decoded pixels (netpbm);
- GIF files are compared as decoded pixels too, but may differ in at most
  one pixel in 10,000 (by any amount): the palette reduction
  (libimagequant, the same version on both) chooses another colour for a
  rare pixel in the cross-built library. Thread count, the C run time's
  qsort and its pow/powf were ruled out as the cause.

    python3 compare_with_linux.py --windows cvn2017.exe --linux cvn2017
        --samples tests/data/samples --workdir DIR [--wine wine]

Every conversion runs in a folder of its own; the files the two programs
leave there must have the same names. One sample also runs under an input
and output name in Cyrillic and Chinese, outside any ANSI code page, in every
format. Exits 1 when anything differs.
"""
import argparse
import concurrent.futures
import os
import pathlib
import shutil
import subprocess
import sys

FORMATS = [("-SVG", "svg"), ("-JS", "js"), ("-PDF", "pdf"), ("-PNG", "png"), ("-JPG", "jpg"),
           ("-GIF", "gif"), ("-F=DXF", "dxf")]
TOOLS = ["qpdf", "pdftoppm", "pngtopnm", "jpegtopnm", "giftopnm", "xmllint"]
DECODERS = {".png": "pngtopnm", ".jpg": "jpegtopnm", ".gif": "giftopnm"}
# GIF pixels of the Windows program that may differ from the Linux ones.
GIF_PIXELS_DIFFERING = 1 / 10000


def run(cmd, cwd, timeout=300):
    # Wine reads the arguments as UTF-8 only in a UTF-8 locale.
    env = dict(os.environ, LC_ALL="C.UTF-8") if cmd[0].endswith("wine") else None
    return subprocess.run(cmd, cwd=cwd, capture_output=True, timeout=timeout, env=env)


# The input and output names of the run with names outside the ANSI code pages.
WIDE_INPUT = "\u041f\u043b\u0430\u043d-\u56f3\u9762"
WIDE_OUTPUT = "\u0412\u044b\u0445\u043e\u0434-\u8f93\u51fa"


def convert(program_cmd, sample, flag, ext, folder, stem=None):
    folder.mkdir(parents=True)
    out = folder / f"{stem or sample.stem}.{ext}"
    p = run([*program_cmd, str(sample), out.name, flag, "-Q"], folder)
    return p.returncode, p.stdout.decode("utf-8", "replace")


def decoded(path):
    p = subprocess.run([DECODERS[path.suffix.lower()], str(path)], capture_output=True)
    return p.returncode, p.stdout


def rendered(pdf, folder, tag):
    prefix = folder / f"render-{tag}"
    p = subprocess.run(["pdftoppm", "-r", "24", "-png", str(pdf), str(prefix)], capture_output=True)
    if p.returncode != 0:
        return None
    pages = sorted(folder.glob(f"render-{tag}*.png"))
    return [decoded(page)[1] for page in pages]


def pnm_pixels(data):
    """Width, height and RGB bytes of a binary PPM (P6, maxval 255)."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit PPM")
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def gif_difference(a, b):
    """None when two decoded GIF images differ in few enough pixels."""
    try:
        wa, ha, pa = pnm_pixels(a)
        wb, hb, pb = pnm_pixels(b)
    except (ValueError, IndexError):
        return "pixels differ (not a PPM)"
    if (wa, ha) != (wb, hb) or len(pa) != len(pb):
        return f"size {wb}x{hb} on Windows, {wa}x{ha} on Linux"
    differing = sum(1 for i in range(0, len(pa), 3) if pa[i:i + 3] != pb[i:i + 3])
    if differing > GIF_PIXELS_DIFFERING * wa * ha:
        return f"{differing} of {wa * ha} pixels differ"
    return None


def compare_file(lin, win, scratch):
    """What differs between one Linux output and its Windows twin, or None."""
    suffix = lin.suffix.lower()
    a, b = lin.read_bytes(), win.read_bytes()
    if suffix in (".svg", ".js", ".htm", ".html"):
        if b.replace(b"\r\n", b"") .find(b"\n") >= 0:
            return "line ends that are not CR LF"
        if a != b.replace(b"\r\n", b"\n"):
            return "text differs"
        if suffix == ".svg":
            x = subprocess.run(["xmllint", "--noout", str(win)], capture_output=True, text=True)
            if x.returncode != 0:
                return "not well-formed XML: " + x.stderr[-300:]
        return None
    if suffix == ".dxf":
        return None if a.replace(b"\r\n", b"\n") == b.replace(b"\r\n", b"\n") else "DXF text differs"
    if suffix == ".pdf":
        q = subprocess.run(["qpdf", "--check", str(win)], capture_output=True, text=True)
        if q.returncode != 0:
            return "qpdf finds faults: " + q.stdout[-300:]
        ra, rb = rendered(lin, scratch, "linux"), rendered(win, scratch, "windows")
        if rb is None:
            return "pdftoppm cannot render it"
        return None if ra == rb else "renders differently"
    if suffix in DECODERS:
        ca, pa = decoded(lin)
        cb, pb = decoded(win)
        if cb != 0:
            return "does not decode"
        if (ca, pa) == (cb, pb):
            return None
        if suffix == ".gif" and ca == 0:
            return gif_difference(pa, pb)
        return "pixels differ"
    return None if a == b else "bytes differ"


def check_pair(sample, flag, ext, work, linux_cmd, windows_cmd, stem=None):
    name = f"{sample.parent.name}-{sample.stem}-{ext}"
    lin_dir, win_dir = work / "linux" / name, work / "windows" / name
    lin_rc, _ = convert(linux_cmd, sample, flag, ext, lin_dir, stem)
    win_rc, win_out = convert(windows_cmd, sample, flag, ext, win_dir, stem)
    problems = []
    if lin_rc != win_rc:
        problems.append(f"exit code {win_rc} on Windows, {lin_rc} on Linux\n{win_out[-1500:]}")
    lin_files = sorted(p.name for p in lin_dir.iterdir())
    win_files = sorted(p.name for p in win_dir.iterdir())
    if lin_files != win_files:
        problems.append(f"files {win_files} on Windows, {lin_files} on Linux")
    if lin_rc == 0 and not lin_files:
        problems.append("the Linux program wrote nothing")
    if stem and lin_rc == 0 and not any(f.startswith(stem) for f in win_files):
        problems.append(f"no output named {stem} on Windows")
    scratch = work / "scratch" / name
    scratch.mkdir(parents=True)
    for f in set(lin_files) & set(win_files):
        why = compare_file(lin_dir / f, win_dir / f, scratch)
        if why:
            problems.append(f"{f}: {why}")
    return [f"{sample.name} {flag}: {p}" for p in problems]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--windows", required=True)
    ap.add_argument("--linux", required=True)
    ap.add_argument("--samples", required=True)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("--wine", default="wine")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    a = ap.parse_args()

    failures = []
    for tool in TOOLS + [a.wine]:
        if not shutil.which(tool):
            failures.append(f"tool {tool} not found")
    for prog in (a.windows, a.linux):
        if not pathlib.Path(prog).is_file():
            failures.append(f"program {prog} not found")
    samples_dir = pathlib.Path(a.samples).resolve()
    samples = sorted(samples_dir.glob("dxf/*.dxf")) + sorted(samples_dir.glob("dwg/*.dwg"))
    if not samples:
        failures.append(f"no DXF or DWG samples under {samples_dir}")
    if failures:
        for f in failures:
            print("FAIL:", f)
        return 1

    work = pathlib.Path(a.workdir).resolve()
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    linux_cmd = [str(pathlib.Path(a.linux).resolve())]
    windows_cmd = [a.wine, str(pathlib.Path(a.windows).resolve())]
    pairs = [(s, flag, ext, None) for s in samples for flag, ext in FORMATS]
    # One drawing under a name outside the ANSI code pages, written under another.
    wide_dir = work / "input" / "wide"
    wide_dir.mkdir(parents=True)
    # A DWG drawing, so that DXF output is written too.
    source = next((s for s in samples if s.suffix.lower() == ".dwg"), samples[0])
    wide = wide_dir / f"{WIDE_INPUT}{source.suffix}"
    shutil.copyfile(source, wide)
    pairs += [(wide, flag, ext, WIDE_OUTPUT) for flag, ext in FORMATS]
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        results = pool.map(lambda t: check_pair(*t[:3], work, linux_cmd, windows_cmd, t[3]), pairs)
        for problems in results:
            failures.extend(problems)
    for f in failures:
        print("FAIL:", f)
    print(f"{len(pairs) - len({f.split(':')[0] for f in failures})} passed, "
          f"{len({f.split(':')[0] for f in failures})} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
