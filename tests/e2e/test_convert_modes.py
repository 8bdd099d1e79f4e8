"""Every DXF sample in every space mode: the run succeeds, each view file is
written, and the page list of the viewer script names exactly the files
written. The SVG road writes the same set of files, each well-formed XML.
"""
# ctest-label: slow
import argparse
import pathlib
import re
import shutil
import subprocess
import sys

PAGE_FILE = re.compile(r'fileName:"([^"]*)"')


def run(program, args, cwd):
    return subprocess.run([program, *args], cwd=cwd, capture_output=True, text=True, timeout=300)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--samples", required=True)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("--source", required=True)
    a = ap.parse_args()
    a.program = str(pathlib.Path(a.program).resolve())
    work = pathlib.Path(a.workdir)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    xmllint = shutil.which("xmllint")
    samples = sorted((pathlib.Path(a.samples) / "dxf").glob("*.dxf"))
    if not samples:
        print("FAIL: no DXF samples found")
        return 1
    failures = []

    for sample in samples:
        for mode in range(11):
            tag = f"{sample.name} mode {mode}"
            js_dir = work / f"{sample.stem}_m{mode}_js"
            svg_dir = work / f"{sample.stem}_m{mode}_svg"
            js_dir.mkdir()
            svg_dir.mkdir()

            p = run(a.program, [str(sample), str(js_dir / "plan.js"), "-JS", f"-SP={mode}"], js_dir)
            if p.returncode != 0:
                failures.append(f"{tag}: script run exit {p.returncode}\n{p.stdout[-2000:]}")
                continue
            written = sorted(f.name for f in js_dir.glob("*.js"))
            named = set()
            for f in written:
                named.update(PAGE_FILE.findall((js_dir / f).read_text(errors="replace")))
            expected = sorted(n + ".js" for n in named)
            if not written:
                failures.append(f"{tag}: no script file written")
            elif written != expected:
                failures.append(f"{tag}: script files {written} but pages name {expected}")

            p = run(a.program, [str(sample), str(svg_dir / "plan.svg"), "-SVG", f"-SP={mode}"], svg_dir)
            if p.returncode != 0:
                failures.append(f"{tag}: SVG run exit {p.returncode}\n{p.stdout[-2000:]}")
                continue
            svgs = sorted(f.name for f in svg_dir.glob("*.svg"))
            if svgs != [n[:-3] + ".svg" for n in expected]:
                failures.append(f"{tag}: SVG files {svgs}, script pages {expected}")
            if xmllint:
                for f in svgs:
                    x = subprocess.run([xmllint, "--noout", str(svg_dir / f)], capture_output=True, text=True)
                    if x.returncode != 0:
                        failures.append(f"{tag}: {f} is not well-formed: {x.stderr[:500]}")

    for f in failures:
        print("FAIL:", f)
    print(f"{len(samples)} samples x 11 modes, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
