"""Viewer-script output of every DXF sample, in the default mode and in mode 3
(all views): the run ends with exit 0, and every script written loads in a
browser window with Snap.svg (node with jsdom, tests/js) and draws: drawPaths,
drawThumb and drawDrawing run without an error and the model-space file draws
its layers. A hostile drawing (layer names and texts with quotes, backslashes,
markup, non-ASCII letters) still loads and draws, with its names and texts
intact. No temporary file is left behind.
"""
# ctest-label: slow
import concurrent.futures
import json
import pathlib
import shutil
import subprocess
import sys

import e2e_common

HOSTILE_LAYERS = [
    ('<script>alert("x")</script>', "</script><b>bold</b>"),
    ("A&B 'quoted'", "R&D \"quoted\" 'single'"),
    ("caf\\U+00E9 \\U+05D0", "Stra\\U+00DFe 45\\U+00B0"),
    ("Wall 1.2", "C:\\temp\\new"),
    ("Wall-1.2", "two\\\\backslashes"),
    ("thumb", "layer_thumb"),
    ("A+B", "a+b=c"),
]


def decoded(text):
    """A DXF text as the drawing means it: \\U+XXXX escapes as their letters."""
    out, i = "", 0
    while i < len(text):
        if text.startswith("\\U+", i) and len(text) >= i + 7:
            out += chr(int(text[i + 3:i + 7], 16))
            i += 7
        else:
            out += text[i]
            i += 1
    return out


def hostile_dxf(path):
    """A small R12 drawing: one layer per hostile name, each with a line and a text."""
    rows = ["0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009", "9", "$DWGCODEPAGE", "3", "ANSI_1252",
            "0", "ENDSEC", "0", "SECTION", "2", "TABLES",
            "0", "TABLE", "2", "LTYPE", "70", "1", "0", "LTYPE", "2", "CONTINUOUS", "70", "0", "3", "Solid line",
            "72", "65", "73", "0", "40", "0.0", "0", "ENDTAB", "0", "TABLE", "2", "LAYER", "70", str(len(HOSTILE_LAYERS) + 1),
            "0", "LAYER", "2", "0", "70", "0", "62", "7", "6", "CONTINUOUS"]
    for i, (name, _) in enumerate(HOSTILE_LAYERS):
        rows += ["0", "LAYER", "2", name, "70", "0", "62", str(1 + i % 6), "6", "CONTINUOUS"]
    rows += ["0", "ENDTAB", "0", "TABLE", "2", "STYLE", "70", "1", "0", "STYLE", "2", "STANDARD", "70", "0", "40", "0.0",
             "41", "1.0", "50", "0.0", "71", "0", "42", "2.5", "3", "arial.ttf", "4", "", "0", "ENDTAB"]
    rows += ["0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"]
    for i, (name, text) in enumerate(HOSTILE_LAYERS):
        y = 20 * i
        rows += ["0", "LINE", "8", name, "10", "0", "20", str(y), "30", "0", "11", "100", "21", str(y + 5), "31", "0"]
        rows += ["0", "TEXT", "8", name, "10", "110", "20", str(y), "30", "0", "40", "8", "1", text]
    rows += ["0", "ENDSEC", "0", "EOF"]
    path.write_bytes(("\r\n".join(rows) + "\r\n").encode("cp1252"))


def run(args, cwd=None):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True, errors="replace", timeout=300)


def load(js_dir, scripts):
    """The node checker's summaries of the scripts, in order, or an error text."""
    p = run(["node", "check_script.js", *[str(s) for s in scripts]], cwd=js_dir)
    if p.returncode != 0:
        return None, (p.stdout + p.stderr)[-1500:]
    return [json.loads(line) for line in p.stdout.splitlines() if line.strip()], None


def main():
    a = e2e_common.arguments()
    js_dir = pathlib.Path(a.source).resolve() / "tests" / "js"
    if not (js_dir / "node_modules" / "jsdom").exists() or not shutil.which("node"):
        print("node with jsdom is not installed: run npm ci in tests/js")
        return 1
    work = e2e_common.fresh_folder(a.workdir)
    samples = sorted(pathlib.Path(a.samples, "dxf").glob("*.dxf"))
    failures = e2e_common.Failures()
    if not samples:
        failures.fail(f"no DXF samples in {a.samples}")
        return failures.report("0 samples")

    def convert(sample, mode):
        found = []
        tag = f"{sample.name} mode {mode if mode is not None else 'default'}"
        out = work / f"{sample.stem}_m{mode if mode is not None else 'd'}"
        out.mkdir()
        args = [a.program, str(sample), str(out / "plan.js"), "-JS"]
        if mode is not None:
            args.append(f"-SP={mode}")
        p = run(args, cwd=out)
        scripts = sorted(out.glob("*.js"))
        if p.returncode != 0 or not scripts:
            return [f"{tag}: exit {p.returncode}, {len(scripts)} scripts: {p.stdout[-300:]}"]
        leftovers = [f.name for f in out.iterdir() if ".part" in f.name]
        if leftovers:
            found.append(f"{tag}: temporary files left: {leftovers}")
        summaries, error = load(js_dir, scripts)
        if error:
            return found + [f"{tag}: {error}"]
        for script, summary in zip(scripts, summaries):
            if not summary["layers"]:
                found.append(f"{tag} {script.name}: no layer drawn")
            table = summary["layerTable"]
            if not table or table["numberOfLayers"] != len(table["names"]) or table["numberOfLayers"] < 1:
                found.append(f"{tag} {script.name}: layer table {table}")
            if script.name == "plan.js" and sum(l["paths"] + l["circles"] for l in summary["layers"].values()) == 0:
                found.append(f"{tag}: plan.js draws no paths or circles")
        return found

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        jobs = [pool.submit(convert, sample, mode) for sample in samples for mode in (None, 3)]
        for job in jobs:
            failures += job.result()

    out = work / "hostile"
    out.mkdir()
    dxf = out / "hostile.dxf"
    hostile_dxf(dxf)
    p = run([a.program, str(dxf), str(out / "hostile \u00e9.js"), "-JS"], cwd=out)
    script = out / "hostile \u00e9.js"
    if p.returncode != 0 or not script.exists():
        failures.append(f"hostile: exit {p.returncode}, files {sorted(f.name for f in out.iterdir())}")
    else:
        summaries, error = load(js_dir, [script])
        summary = summaries[0] if summaries else None
        if error:
            failures.append(f"hostile: {error}")
        else:
            names = summary["layerTable"]["names"]
            classes = summary["layerTable"]["classes"]
            for name, text in HOSTILE_LAYERS:
                if decoded(name) not in names:
                    failures.append(f"hostile: layer {decoded(name)!r} not in {names}")
                if decoded(text) not in summary["texts"]:
                    failures.append(f"hostile: text {decoded(text)!r} not in {summary['texts']}")
            if len(set(classes)) != len(classes):
                failures.append(f"hostile: layer classes not unique: {classes}")
            if summary["layerTable"]["bound"] != len(names):
                failures.append(f"hostile: {len(names) - summary['layerTable']['bound']} layers not drawn")

    return failures.report(f"{len(samples)} samples")


if __name__ == "__main__":
    sys.exit(main())
