"""Converts every DXF and DWG sample to each output format with the Linux
program and with the Windows program under Wine, and checks that the two
give the same outputs, apart from the documented differences:

- SVG and script files are written in text mode on Windows: their line ends
  are CR LF (checked), and everything else is compared once those become LF;
- the Windows program hands each polyline to the capture base as one list
  of its points (DrawPolyline) instead of segment by segment, and sends a
  two-point figure both as its segment and as a path. Its SVG and script
  outputs therefore hold other path texts: fills without their repeated
  points, and two-point lines drawn twice. So when their texts differ:
  - SVG files are rendered by rsvg-convert (white background) and compared
    as pixels: no pixel may be white on one side and more than COVER_STEP
    from white on the other (both sides ink the same pixels; a line drawn
    twice is only darker, with the SVG opacity of 0.7), and at most
    DRAWN_PIXELS_DIFFERING of the pixels may differ by more than
    CHANNEL_STEP;
  - viewer scripts are run by the Node harness of tests/js (jsdom and
    Snap.svg; it draws but renders no pixels): both must run and draw the
    same texts, circles, layers, rooms and links; then their drawing
    commands are read, and each drawing function must have the same
    circles and texts and its paths the same box, within SCRIPT_BOX_SHARE;
- PDF files are checked with qpdf and compared as rendered by pdftoppm
  (the embedded font file may be another copy of the same face); when the
  pages differ, by the same pixel rule as SVG (the same paths as in SVG);
- DXF output is compared after the line-end step, exactly: it does not go
  through the capture base;
- PNG and JPEG files are compared as decoded pixels (netpbm), exactly:
  their writers draw opaque, so a line drawn twice and a fill without its
  repeated points give the same pixels;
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
format. The outputs that are alike but not equal are counted by type at the
end. Exits 1 when anything differs. Needs rsvg-convert, node and the
modules of tests/js (npm ci).
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

FORMATS = [("-SVG", "svg"), ("-JS", "js"), ("-PDF", "pdf"), ("-PNG", "png"), ("-JPG", "jpg"),
           ("-GIF", "gif"), ("-F=DXF", "dxf")]
TOOLS = ["qpdf", "pdftoppm", "pngtopnm", "jpegtopnm", "giftopnm", "xmllint", "rsvg-convert", "node"]
DECODERS = {".png": "pngtopnm", ".jpg": "jpegtopnm", ".gif": "giftopnm"}
# Rendered SVG and PDF drawings: a pixel differs when one of its channels
# is more than CHANNEL_STEP apart; at most this share of pixels may differ.
CHANNEL_STEP = 64
DRAWN_PIXELS_DIFFERING = 1 / 1000
# No pixel may be background (white) on one side and further than
# COVER_STEP from it on the other: both draw on the same pixels.
COVER_STEP = 16
WHITE = b"\xff\xff\xff"
# GIF pixels of the Windows program that may differ, by any amount.
GIF_PIXELS_DIFFERING = 1 / 10000
# Viewer scripts: each side of the box around a drawing function's paths
# may move by this share of the box's size.
SCRIPT_BOX_SHARE = 1 / 1000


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


def pixel_difference(a, b, limit, step=CHANNEL_STEP, cover_step=None):
    """None when two decoded images (PPM) are alike: the same size, and at
    most the share `limit` of pixels with a channel more than `step` apart;
    with `cover_step`, no pixel that is white on one side and more than
    `cover_step` away on the other (the same pixels are inked). Otherwise
    what differs."""
    try:
        wa, ha, pa = pnm_pixels(a)
        wb, hb, pb = pnm_pixels(b)
    except (ValueError, IndexError):
        return "pixels differ (not a PPM)"
    if (wa, ha) != (wb, hb) or len(pa) != len(pb):
        return f"size {wb}x{hb} on Windows, {wa}x{ha} on Linux"
    row = 3 * wa
    differing = uncovered = 0
    for start in range(0, len(pa), row):
        ra, rb = pa[start:start + row], pb[start:start + row]
        if ra == rb:
            continue
        for i in range(0, row, 3):
            d = max(abs(ra[i] - rb[i]), abs(ra[i + 1] - rb[i + 1]), abs(ra[i + 2] - rb[i + 2]))
            if d > step:
                differing += 1
            if cover_step is not None and d > cover_step and (ra[i:i + 3] == WHITE or rb[i:i + 3] == WHITE):
                uncovered += 1
    if uncovered:
        return f"{uncovered} pixels inked on one side only"
    if differing > limit * wa * ha:
        return f"{differing} of {wa * ha} pixels differ"
    return None


def svg_rendered(svg, folder, tag):
    png = folder / f"svg-{tag}.png"
    p = subprocess.run(["rsvg-convert", "-b", "white", "-o", str(png), str(svg)], capture_output=True)
    return decoded(png)[1] if p.returncode == 0 else None


# The harness that runs viewer scripts.
JS_DIR = pathlib.Path(__file__).resolve().parent.parent / "js"
# The drawing commands of a viewer script: each drawing function's paths,
# circles and texts.
SCRIPT_FUNCTION = re.compile(r"^function (\w+) ?\(paper\)", re.M)
SCRIPT_PATH = re.compile(r'paper\.path\("([^"]*)"\)')
SCRIPT_CIRCLE = re.compile(r"paper\.circle\(([^,()]+),([^,()]+),([^,()]+)\)")
SCRIPT_TEXT = re.compile(r'paper\.text\(([^,()]+),([^,()]+),("(?:[^"\\]|\\.)*")')
PATH_TOKEN = re.compile(r"[A-Za-z]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
# Numbers each path command takes, and the pairs among them that are points.
PATH_ARGS = {"M": 2, "L": 2, "T": 2, "H": 1, "V": 1, "C": 6, "S": 4, "Q": 4, "A": 7, "Z": 0}


def path_points(d):
    """The end and control points of an SVG path text, in absolute terms."""
    tokens = PATH_TOKEN.findall(d)
    points, x, y, sx, sy, cmd, i = [], 0.0, 0.0, 0.0, 0.0, None, 0
    while i < len(tokens):
        if tokens[i].isalpha():
            cmd = tokens[i]
            i += 1
            if cmd in "Zz":
                x, y = sx, sy
                continue
        if cmd is None or cmd.upper() not in PATH_ARGS or i + PATH_ARGS[cmd.upper()] > len(tokens):
            raise ValueError(f"path command {cmd!r} cannot be read")
        n = PATH_ARGS[cmd.upper()]
        args = [float(t) for t in tokens[i:i + n]]
        i += n
        ox, oy = (x, y) if cmd.islower() else (0.0, 0.0)
        up = cmd.upper()
        if up == "H":
            x = args[0] + ox
        elif up == "V":
            y = args[0] + oy
        elif up == "A":
            x, y = args[5] + ox, args[6] + oy
        else:
            pairs = [(args[k] + ox, args[k + 1] + oy) for k in range(0, n, 2)]
            points.extend(pairs[:-1])
            x, y = pairs[-1]
        points.append((x, y))
        if up == "M":
            sx, sy = x, y
            # Further pairs after a move are lines.
            cmd = "l" if cmd == "m" else "L"
    return points


def script_drawing(text):
    """Per drawing function: the box around its paths, its circles and its
    texts."""
    marks = list(SCRIPT_FUNCTION.finditer(text))
    drawing = {}
    for k, m in enumerate(marks):
        body = text[m.end():marks[k + 1].start() if k + 1 < len(marks) else len(text)]
        points = [p for d in SCRIPT_PATH.findall(body) for p in path_points(d)]
        circles = [tuple(float(v) for v in c) for c in SCRIPT_CIRCLE.findall(body)]
        texts = [(float(tx), float(ty), t) for tx, ty, t in SCRIPT_TEXT.findall(body)]
        box = None
        if points:
            xs, ys = [p[0] for p in points], [p[1] for p in points]
            box = (min(xs), min(ys), max(xs), max(ys))
        drawing[m.group(1)] = {"box": box, "circles": circles, "texts": texts}
    return drawing


def script_summary(script):
    """What the viewer script draws when run by the Node harness (tests/js),
    or a text that says why it cannot be run."""
    p = subprocess.run(["node", "check_script.js", str(script.resolve())], cwd=JS_DIR, capture_output=True,
                       text=True, timeout=300)
    if p.returncode != 0:
        return (p.stderr or p.stdout)[-300:]
    return json.loads(p.stdout)


def script_difference(lin, win):
    """None when two viewer scripts draw alike: both run in the harness
    with the same texts, circles, layers and links; each drawing function
    has the same circles and texts, and its paths cover the same box within
    SCRIPT_BOX_SHARE of its size. Otherwise what differs."""
    ra, rb = script_summary(lin), script_summary(win)
    if isinstance(rb, str):
        return "does not run: " + rb
    if isinstance(ra, str):
        return "the Linux script does not run: " + ra
    for key in ("texts", "circles", "ellipses", "rooms", "urls", "layerTable", "multiPages"):
        if ra.get(key) != rb.get(key):
            return f"draws other {key}"
    try:
        da, db = script_drawing(lin.read_text("utf-8")), script_drawing(win.read_text("utf-8"))
    except ValueError as e:
        return str(e)
    if da.keys() != db.keys():
        return f"drawing functions {sorted(db)} on Windows, {sorted(da)} on Linux"
    for name, a in da.items():
        b = db[name]
        if a["circles"] != b["circles"] or a["texts"] != b["texts"]:
            return f"{name}: other circles or texts"
        if (a["box"] is None) != (b["box"] is None):
            return f"{name}: draws nothing on one side"
        if a["box"] is None:
            continue
        size = max(a["box"][2] - a["box"][0], a["box"][3] - a["box"][1], 1.0)
        if any(abs(u - v) > SCRIPT_BOX_SHARE * size for u, v in zip(a["box"], b["box"])):
            return f"{name}: drawing box {b['box']} on Windows, {a['box']} on Linux"
    return None


def compare_file(lin, win, scratch, alike=None):
    """What differs between one Linux output and its Windows twin, or None.
    Outputs that are not equal but alike are named in the list `alike`."""
    why = compare_output(lin, win, scratch)
    if why is None and alike is not None and not equal_output(lin, win):
        alike.append(lin.name)
    return why


def equal_output(lin, win):
    a, b = lin.read_bytes(), win.read_bytes()
    if lin.suffix.lower() in (".svg", ".js", ".htm", ".html", ".dxf"):
        return a.replace(b"\r\n", b"\n") == b.replace(b"\r\n", b"\n")
    if lin.suffix.lower() in DECODERS:
        return decoded(lin) == decoded(win)
    if lin.suffix.lower() == ".pdf":
        with tempfile.TemporaryDirectory() as scratch:
            return rendered(lin, pathlib.Path(scratch), "l") == rendered(win, pathlib.Path(scratch), "w")
    return a == b


def compare_output(lin, win, scratch):
    suffix = lin.suffix.lower()
    a, b = lin.read_bytes(), win.read_bytes()
    if suffix in (".svg", ".js", ".htm", ".html"):
        if b.replace(b"\r\n", b"").find(b"\n") >= 0:
            return "line ends that are not CR LF"
        if suffix == ".svg":
            x = subprocess.run(["xmllint", "--noout", str(win)], capture_output=True, text=True)
            if x.returncode != 0:
                return "not well-formed XML: " + x.stderr[-300:]
        if a == b.replace(b"\r\n", b"\n"):
            return None
        if suffix == ".svg":
            ra, rb = svg_rendered(lin, scratch, "linux"), svg_rendered(win, scratch, "windows")
            if rb is None:
                return "rsvg-convert cannot render it"
            return pixel_difference(ra, rb, DRAWN_PIXELS_DIFFERING, cover_step=COVER_STEP)
        if suffix == ".js":
            return script_difference(lin, win)
        return "text differs"
    if suffix == ".dxf":
        return None if a.replace(b"\r\n", b"\n") == b.replace(b"\r\n", b"\n") else "DXF text differs"
    if suffix == ".pdf":
        q = subprocess.run(["qpdf", "--check", str(win)], capture_output=True, text=True)
        if q.returncode != 0:
            return "qpdf finds faults: " + q.stdout[-300:]
        ra, rb = rendered(lin, scratch, "linux"), rendered(win, scratch, "windows")
        if rb is None:
            return "pdftoppm cannot render it"
        if ra == rb:
            return None
        if len(ra) != len(rb):
            return f"{len(rb)} pages on Windows, {len(ra)} on Linux"
        for page, (pa, pb) in enumerate(zip(ra, rb), 1):
            why = pixel_difference(pa, pb, DRAWN_PIXELS_DIFFERING, cover_step=COVER_STEP)
            if why:
                return f"page {page}: {why}"
        return None
    if suffix in DECODERS:
        ca, pa = decoded(lin)
        cb, pb = decoded(win)
        if cb != 0:
            return "does not decode"
        if (ca, pa) == (cb, pb):
            return None
        if suffix == ".gif" and ca == 0:
            return pixel_difference(pa, pb, GIF_PIXELS_DIFFERING, 0)
        return "pixels differ"
    return None if a == b else "bytes differ"


def check_pair(sample, flag, ext, work, linux_cmd, windows_cmd, stem=None, alike=None):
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
        why = compare_file(lin_dir / f, win_dir / f, scratch, alike)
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
    if not (JS_DIR / "node_modules" / "jsdom").is_dir():
        failures.append(f"the script harness's modules are not installed: run npm ci in {JS_DIR}")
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
    alike = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        results = pool.map(lambda t: check_pair(*t[:3], work, linux_cmd, windows_cmd, t[3], alike), pairs)
        for problems in results:
            failures.extend(problems)
    for f in failures:
        print("FAIL:", f)
    by_suffix = {}
    for name in alike:
        suffix = pathlib.Path(name).suffix.lower()
        by_suffix[suffix] = by_suffix.get(suffix, 0) + 1
    print("alike but not equal:", ", ".join(f"{n} {s}" for s, n in sorted(by_suffix.items())) or "none")
    print(f"{len(pairs) - len({f.split(':')[0] for f in failures})} passed, "
          f"{len({f.split(':')[0] for f in failures})} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
