"""DWG files written by the container writer, read by independent readers.

Every DWG sample of a version the writer produces is repackaged (its own
header variables, classes and objects in a container written anew, by the
dwg_repack tool) and opened with libredwg (all versions) and libdxfrw
(R2000) through tests/js/check_dwg.mjs, one file per process. The written
file must open as well as its source does: no critical error, no CRC error,
the same error code and the same entity counts as the source file read by
the same library. Samples of versions the writer does not produce must be
refused by the tool, without an output file.
"""
import json
import os
import pathlib
import shutil
import sys

import e2e_common

WRITTEN = {"AC1015", "AC1018", "AC1024", "AC1027", "AC1032"}
CRITICAL = 128   # libredwg: error flags from here up mean the file was not read
WRONG_CRC = 1


def read_with(js_dir, reader, path):
    """The reader's JSON line for one file, or None and the output."""
    p = e2e_common.run("node", ["check_dwg.mjs", reader, path], cwd=js_dir, timeout=300)
    lines = [l for l in p.stdout.splitlines() if l.startswith("{")]
    if p.returncode != 0 or not lines:
        return None, p
    return json.loads(lines[-1]), p


def main():
    a = e2e_common.arguments()
    js_dir = pathlib.Path(a.source).resolve() / "tests" / "js"
    repack = os.environ.get("CVN_DWG_REPACK", "")
    if not repack or not pathlib.Path(repack).exists():
        print("the dwg_repack tool is not given (CVN_DWG_REPACK)")
        return 1
    modules = js_dir / "node_modules" / "@mlightcad"
    if not shutil.which("node") or not (modules / "libredwg-web").exists() or not (modules / "libdxfrw-web").exists():
        print("node with @mlightcad/libredwg-web and libdxfrw-web is not installed: run npm ci in tests/js")
        return 1
    work = e2e_common.fresh_folder(a.workdir)
    samples = sorted(pathlib.Path(a.samples, "dwg").glob("*.dwg"))
    versions = {s.read_bytes()[:6].decode("ascii", "replace") for s in samples}
    failures = e2e_common.Failures()
    failures.check(WRITTEN <= versions, f"samples missing for versions {sorted(WRITTEN - versions)}")

    for sample in samples:
        version = sample.read_bytes()[:6].decode("ascii", "replace")
        out = work / f"{sample.stem}_repacked.dwg"
        p = e2e_common.run(repack, [sample, out])
        if version not in WRITTEN:
            failures.check(p.returncode == 2 and not out.exists(), f"{sample.name}: not refused", p)
            continue
        if not failures.check(p.returncode == 0 and out.exists(), f"{sample.name}: not repackaged", p):
            continue
        readers = ["libredwg"] + (["libdxfrw"] if version == "AC1015" else [])
        for reader in readers:
            before, pb = read_with(js_dir, reader, sample)
            after, pa = read_with(js_dir, reader, out)
            tag = f"{sample.name} ({reader})"
            if not failures.check(before is not None, f"{tag}: source not read", pb):
                continue
            if not failures.check(after is not None, f"{tag}: written file not read", pa):
                continue
            if reader == "libredwg":
                failures.check(after["error"] < CRITICAL, f"{tag}: critical error {after['error']}")
                failures.check(not after["error"] & WRONG_CRC, f"{tag}: CRC error")
                failures.check(after["error"] == before["error"],
                               f"{tag}: error {after['error']}, source {before['error']}")
                failures.check(sum(after["counts"].values()) > 0, f"{tag}: no entities")
            else:
                failures.check(after["ok"] and after["error"] == 0, f"{tag}: read failed, error {after['error']}")
                failures.check(sum(sum(c.values()) for c in after["counts"].values()) > 0, f"{tag}: no entities")
            failures.check(after["counts"] == before["counts"],
                           f"{tag}: counts {after['counts']}, source {before['counts']}")
    return failures.report(f"{len(samples)} DWG samples repackaged and read")


if __name__ == "__main__":
    sys.exit(main())
