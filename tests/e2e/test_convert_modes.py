"""Every DXF sample in every space mode: the run succeeds, each view file is
written, and the page list of the viewer script names exactly the files
written. The SVG road writes the same set of files, each well-formed XML.
"""
# ctest-label: slow
import pathlib
import re
import subprocess
import sys

import e2e_common

PAGE_FILE = re.compile(r'fileName:"([^"]*)"')


def main():
    a = e2e_common.arguments()
    work = e2e_common.fresh_folder(a.workdir)
    samples = sorted((pathlib.Path(a.samples) / "dxf").glob("*.dxf"))
    if not samples:
        print("FAIL: no DXF samples found")
        return 1
    failures = e2e_common.Failures()
    xmllint = e2e_common.require_tool("xmllint", failures)
    if not xmllint:
        return failures.report("convert modes")

    for sample in samples:
        for mode in range(11):
            tag = f"{sample.name} mode {mode}"
            js_dir = work / f"{sample.stem}_m{mode}_js"
            svg_dir = work / f"{sample.stem}_m{mode}_svg"
            js_dir.mkdir()
            svg_dir.mkdir()

            p = e2e_common.run(a.program, [str(sample), str(js_dir / "plan.js"), "-JS", f"-SP={mode}"], js_dir)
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

            p = e2e_common.run(a.program, [str(sample), str(svg_dir / "plan.svg"), "-SVG", f"-SP={mode}"], svg_dir)
            if p.returncode != 0:
                failures.append(f"{tag}: SVG run exit {p.returncode}\n{p.stdout[-2000:]}")
                continue
            svgs = sorted(f.name for f in svg_dir.glob("*.svg"))
            if svgs != [n[:-3] + ".svg" for n in expected]:
                failures.append(f"{tag}: SVG files {svgs}, script pages {expected}")
            for f in svgs:
                x = subprocess.run([xmllint, "--noout", str(svg_dir / f)], capture_output=True, text=True)
                if x.returncode != 0:
                    failures.append(f"{tag}: {f} is not well-formed: {x.stderr[:500]}")

    # The file set of each mode, named, for a drawing with a named view and
    # three layouts: the first view keeps the plain name unless it is a
    # layout or a named view, the others carry their kind and counter.
    layouts = ["__Layout01", "__Layout02", "__Layout03"]
    expected_sets = {
        0: [""], 1: [""], 2: [""], 10: [""],
        3: ["", "__ModelSpace", "__PaperSpace", "__View01", *layouts],
        4: ["", *layouts], 5: ["", "__View01"], 6: layouts, 7: ["__View01"],
        8: ["", "__PaperSpace", "__View01", *layouts], 9: ["", *layouts],
    }
    named_sample = pathlib.Path(a.samples) / "dxf" / "sample_AC1015_ascii.dxf"
    for mode, suffixes in expected_sets.items():
        for ext, option in ((".svg", "-SVG"), (".js", "-JS")):
            folder = e2e_common.fresh_folder(work / f"set_m{mode}{ext}")
            p = e2e_common.run(a.program, [str(named_sample), str(folder / ("plan" + ext)), option, f"-SP={mode}"],
                               folder)
            got = sorted(f.name for f in folder.iterdir())
            want = sorted("plan" + s + ext for s in suffixes)
            failures.check(p.returncode == 0 and got == want,
                           f"mode {mode} {option}: files {got}, expected {want}", p)

    return failures.report(f"{len(samples)} samples x 11 modes, and the named file sets")


if __name__ == "__main__":
    sys.exit(main())
