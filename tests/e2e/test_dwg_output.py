"""Writing drawings as DWG, end to end.

Every DXF sample (text and binary) is converted to DWG by the program. The
file is written under the output name with its extension replaced, no
temporary file is left, and the program names on one line each the kinds
it left out. LibreDWG, an independent reader (tests/js/check_dwg.mjs, one
file per process), opens every written file without a critical error or a
CRC error, with no error flag the DWG sample of its version lacks, and
finds, kind by kind, as many entities as in the DWG sample of the same
drawing and release, for every kind the program did not name as left out,
and as many groups, draw-order tables, scales, multileader styles, visual
styles, materials, detail and section view styles and the other small
objects the DXF keeps as proxies. LibreDWG reads the written underlay
with the placing and display values it reads from the DWG sample, the
header variables at the end of the header as in the sample, and an
underlay scaled, rotated, tilted and faded away from the
defaults (each sample's, changed) with those values. The written file, read
back by the program and drawn as SVG, gives the same drawing as the source:
the SVG elements by kind are equal.
A DWG input is not written back as DWG (no file), and a write that fails
(the output name is taken by a folder) leaves no file.

ctest-label: slow
"""
import collections
import csv
import json
import math
import pathlib
import re
import shutil
import xml.etree.ElementTree as ET

import e2e_common

CRITICAL = 128   # libredwg: error flags from here up mean the file was not read
WRONG_CRC = 1
# The error flags LibreDWG gives the DWG samples (tests/data/samples/dwg) of
# each version the program writes. A written file may carry only flags the
# sample of its version carries too.
SAMPLE_ERRORS = {"AC1015": 64, "AC1018": 68, "AC1024": 68, "AC1027": 76, "AC1032": 68}
# libredwg's names of kinds our notes give by their DXF name.
LIBREDWG_NAMES = {"POLYLINE": {"POLYLINE2D", "POLYLINE3D", "POLYLINE_PFACE", "POLYLINE_MESH"},
                  "3DFACE": {"3DFACE"}, "INSERT": {"INSERT", "MINSERT"}}


def libredwg(js_dir, path):
    p = e2e_common.run("node", ["check_dwg.mjs", "libredwg", path], cwd=js_dir, timeout=300)
    lines = [l for l in p.stdout.splitlines() if l.startswith("{")]
    return (json.loads(lines[-1]) if p.returncode == 0 and lines else None), p


def libdxfrw(js_dir, path):
    p = e2e_common.run("node", ["check_dwg.mjs", "libdxfrw", path], cwd=js_dir, timeout=300)
    lines = [l for l in p.stdout.splitlines() if l.startswith("{")]
    return (json.loads(lines[-1]) if p.returncode == 0 and lines else None), p


def libdxfrw_model(got):
    """Model-space entities by kind as libdxfrw gives them (it keeps some in
    a block of that name), viewports left out: it puts a file's paper-space
    viewports in the model when the file keeps them so."""
    counts = collections.Counter(got["model"])
    for name, kinds in got["counts"].items():
        if name.rstrip("\0").upper() == "*MODEL_SPACE":
            counts.update(kinds)
    counts.pop("VIEWPORT", None)
    return dict(counts)


def no_worse_than_sample(got, version):
    """True when every error flag of a written file is one the DWG sample of
    its version has too."""
    return version in SAMPLE_ERRORS and not got["error"] & ~SAMPLE_ERRORS[version]


def left_out(stdout):
    """The kinds the program said it did not write."""
    kinds = set()
    for m in re.finditer(r"Warning: \d+ (\S+)(?: \(proxy\))? not written to DWG", stdout):
        kinds.add(m.group(1))
        kinds |= LIBREDWG_NAMES.get(m.group(1), set())
    return kinds


# Objects a DXF drawing keeps as proxies that the DWG file stores with
# fields, and materials.
PROXY_KINDS = ("GROUP", "SORTENTSTABLE", "DBCOLOR", "MLEADERSTYLE", "SCALE", "DICTIONARYVAR",
               "RASTERVARIABLES", "WIPEOUTVARIABLES", "SPATIAL_FILTER", "TABLESTYLE", "PDFDEFINITION", "DIMASSOC",
               "VISUALSTYLE", "ACDB_TEXTOBJECTCONTEXTDATA_CLASS", "MATERIAL", "ACDBDETAILVIEWSTYLE",
               "ACDBSECTIONVIEWSTYLE", "ACDB_BLOCKREPRESENTATION_DATA", "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION",
               "ACDBPERSSUBENTMANAGER", "ACDBASSOCPERSSUBENTMANAGER", "CELLSTYLEMAP")
# Kinds that files from a version on no longer hold, as AutoCAD's own do not:
# from 2010 the table style keeps its cell styles itself.
DROPPED_FROM = {"CELLSTYLEMAP": "AC1024"}

# Underlay groups set away from the defaults, and the values LibreDWG must
# read for them (the rotation in radians).
UNDERLAY_GROUPS = [("41", "2.0"), ("42", "3.0"), ("43", "0.5"), ("50", "30.0"),
                   ("210", "0.0"), ("220", "0.6"), ("230", "-0.8"),
                   ("280", "14"), ("281", "60"), ("282", "25")]
UNDERLAY_VALUES = {"scale": (2.0, 3.0, 0.5), "angle": math.pi / 6, "extrusion": (0.0, 0.6, -0.8),
                   "flag": 14, "contrast": 60, "fade": 25, "num_clip_verts": 0}


def underlay_variant(src, dst):
    """A copy of a text DXF whose PDFUNDERLAY has UNDERLAY_GROUPS in place of
    its own settings; False when the file has no underlay."""
    lines = src.read_bytes().decode("latin-1").replace("\r\n", "\n").split("\n")
    pairs = list(zip(lines[0::2], lines[1::2]))
    start = next((i for i, (c, v) in enumerate(pairs) if c.strip() == "0" and v.strip() == "PDFUNDERLAY"
                  and i > 0 and any(cc.strip() == "2" and vv.strip() == "ENTITIES" for cc, vv in pairs[:i])), None)
    if start is None:
        return False
    end = next(i for i in range(start + 1, len(pairs)) if pairs[i][0].strip() == "0")
    own = [(c, v) for c, v in pairs[start:end] if c.strip() not in {g for g, _ in UNDERLAY_GROUPS}]
    at = next(i for i, (c, _) in enumerate(own) if c.strip() == "30") + 1
    own[at:at] = UNDERLAY_GROUPS
    pairs[start:end] = own
    dst.write_bytes("\n".join(f"{c}\n{v}" for c, v in pairs).encode("latin-1") + b"\n")
    return True


def close(a, b):
    """Numbers, or points as dicts or tuples, equal to a millionth."""
    if isinstance(a, dict):
        a = (a["x"], a["y"], a["z"])
    if isinstance(b, dict):
        b = (b["x"], b["y"], b["z"])
    if isinstance(a, (tuple, list)) and isinstance(b, (tuple, list)):
        return len(a) == len(b) and all(close(x, y) for x, y in zip(a, b))
    return isinstance(a, (int, float)) and isinstance(b, (int, float)) and abs(a - b) <= 1e-6 * max(1.0, abs(b))


def same_underlays(got, want):
    return len(got) == len(want) and all(
        g["kind"] == w["kind"] and all(close(g[k], w[k]) for k in w if k != "kind") for g, w in zip(got, want))


def dxf_objects(path):
    """Objects of the OBJECTS section of a text DXF file, by kind."""
    # Only line feeds end lines: texts may hold other control characters.
    lines = path.read_bytes().decode("latin-1").replace("\r\n", "\n").split("\n")
    counts, inside = collections.Counter(), False
    for code, value in zip(lines[0::2], lines[1::2]):
        if code.strip() != "0":
            if code.strip() == "2" and value.strip() == "OBJECTS":
                inside = True
            continue
        value = value.strip()
        if value == "ENDSEC":
            inside = False
        elif inside:
            counts[value] += 1
    return counts


def svg_elements(path):
    """Element names of an SVG file with their counts."""
    counts = collections.Counter()
    for el in ET.parse(path).iter():
        counts[el.tag.split("}")[-1]] += 1
    return counts


def main():
    a = e2e_common.arguments()
    work = e2e_common.fresh_folder(a.workdir)
    js_dir = pathlib.Path(a.source).resolve() / "tests" / "js"
    failures = e2e_common.Failures()
    check = failures.check
    modules = js_dir / "node_modules" / "@mlightcad" / "libredwg-web"
    if not check(shutil.which("node") and modules.exists(),
                 "node with @mlightcad/libredwg-web is installed (npm ci in tests/js)"):
        return failures.report("DWG output not checked")

    dxfs = sorted(pathlib.Path(a.samples, "dxf").glob("sample_AC10*.dxf"))
    # Model-space entities per file and kind, as the drawings hold them.
    expected = {}
    with open(pathlib.Path(a.samples, "expected-entities.csv"), newline="") as f:
        for row in csv.DictReader(f):
            if row["block"] == "*Model_Space":
                expected[(row["file"], row["entity"])] = int(row["count"])
    check(len(dxfs) >= 10, "DXF samples found")
    for dxf in dxfs:
        stem = dxf.stem
        p = e2e_common.run(a.program, [dxf, work / (stem + ".svg"), "-F=DWG"], work)
        dwg = work / (stem + ".dwg")
        if not check(p.returncode == 0 and dwg.is_file(), f"{stem}: DXF to DWG writes the file", p):
            continue
        check(not list(work.glob(stem + "*.part")), f"{stem}: no temporary file is left", p)
        check(dwg.read_bytes()[:4] == b"AC10", f"{stem}: the file starts with a DWG version")
        got, pg = libredwg(js_dir, dwg)
        if not check(got is not None, f"{stem}: libredwg reads the written file", pg):
            continue
        check(got["error"] < CRITICAL, f"{stem}: libredwg critical error {got['error']}")
        check(not got["error"] & WRONG_CRC, f"{stem}: libredwg CRC error")
        version = stem.split("_")[1]
        written_version = dwg.read_bytes()[:6].decode("ascii", "replace")
        check(no_worse_than_sample(got, written_version),
              f"{stem}: libredwg error flags {got['error']}, the {written_version} sample's "
              f"{SAMPLE_ERRORS.get(written_version)}")
        if not check(got["counts"] is not None, f"{stem}: libredwg's model is made of the file: "
                     f"{got.get('convertError')}"):
            continue
        check(sum(got["counts"].values()) > 0, f"{stem}: libredwg finds entities")
        # The objects a text DXF keeps as proxies: LibreDWG finds each one
        # the program did not name as left out.
        source_objects = dxf_objects(dxf) if stem.endswith("_ascii") else {}
        for kind in PROXY_KINDS if source_objects else ():
            if kind not in left_out(p.stdout):
                want = 0 if written_version >= DROPPED_FROM.get(kind, "AC9999") else source_objects[kind]
                check(got["objects"].get(kind, 0) == want,
                      f"{stem}: libredwg finds {got['objects'].get(kind, 0)} {kind}, {want} written")
        # Tables: written in every version, with their grid in the entity
        # (2000, 2004) or in its embedded content (2010 on); LibreDWG finds
        # each one written. (R12 drawings have none.)
        tables = expected.get((dxf.name, "ACAD_TABLE"), 0)
        check(tables == (0 if version == "AC1009" else 2), f"{stem}: the drawing has {tables} tables")
        if tables:
            check("ACAD_TABLE" not in left_out(p.stdout), f"{stem}: tables are written", p)
            check("TABLESTYLE" not in left_out(p.stdout), f"{stem}: table styles are written", p)
            check(got["objects"].get("ACAD_TABLE", 0) == tables,
                  f"{stem}: libredwg finds {got['objects'].get('ACAD_TABLE', 0)} ACAD_TABLE, the DXF has {tables}")
        # LibreDWG reads the grid of 2000 files (its reading of the tables of
        # 2004 and 2007 files fails alike for the DWG samples of those years):
        # the samples' two grids, each with its style and block.
        if tables and written_version == "AC1015":
            grids = sorted((t["rows"], t["columns"]) for t in got["tables"])
            check(grids == [(4, 5), (7, 3)], f"{stem}: libredwg reads the table grids {grids}")
            check(all(t["style"] and t["block"] for t in got["tables"]),
                  f"{stem}: libredwg finds each table's style and block {got['tables']}")
        # The DWG sample of the same drawing and release, where there is one.
        source = pathlib.Path(a.samples, "dwg", f"sample_{version}.dwg")
        if source.is_file() and written_version == version:
            want, pw = libredwg(js_dir, source)
            if check(want is not None, f"{stem}: libredwg reads the DWG sample", pw):
                check(want["error"] == SAMPLE_ERRORS[version],
                      f"{stem}: libredwg error flags {want['error']} on the DWG sample, "
                      f"recorded {SAMPLE_ERRORS[version]}")
                # LibreDWG misses the underlay of the 2004 sample (as it
                # misses other class-defined kinds there): the written one
                # must be found all the same.
                check(len(got["underlays"]) == 1 and
                      (not want["underlays"] or same_underlays(got["underlays"], want["underlays"])),
                      f"{stem}: libredwg reads the underlays {got['underlays']}, "
                      f"from the DWG sample {want['underlays']}")
                # The variables at the end of the header (from 2007) read as
                # in AutoCAD's own file: the list is whole and in its order.
                check(got["header"] == want["header"],
                      f"{stem}: libredwg reads the header tail {got['header']}, from the DWG sample "
                      f"{want['header']}")
                skipped = left_out(p.stdout)
                for kind in sorted(set(want["counts"]) | set(got["counts"])):
                    if kind in skipped:
                        continue
                    # LibreDWG misses some class-defined kinds in the 2004
                    # sample; the drawing's own count of the kind stands then.
                    if want["counts"].get(kind, 0) == 0 and got["counts"].get(kind, 0) == expected.get((dxf.name, kind)):
                        continue
                    check(got["counts"].get(kind, 0) == want["counts"].get(kind, 0),
                          f"{stem}: {kind} {got['counts'].get(kind, 0)} entities, the DWG sample has "
                          f"{want['counts'].get(kind, 0)}")
        # libdxfrw reads R2000 files: ours read whole, with the model-space
        # entities of the DWG sample.
        if written_version == "AC1015" and version == "AC1015":
            got_rw, prw = libdxfrw(js_dir, dwg)
            want_rw, _ = libdxfrw(js_dir, source)
            if check(got_rw is not None and want_rw is not None, f"{stem}: libdxfrw reads the files", prw):
                check(got_rw["ok"] and got_rw["error"] == 0,
                      f"{stem}: libdxfrw reads the written file whole (error {got_rw['error']})")
                check(libdxfrw_model(got_rw) == libdxfrw_model(want_rw),
                      f"{stem}: libdxfrw model space {libdxfrw_model(got_rw)}, "
                      f"the DWG sample's {libdxfrw_model(want_rw)}")
        # Drawn from the written DWG and from the source: the same SVG.
        svg_src, svg_dwg = work / (stem + "_src.svg"), work / (stem + "_dwg.svg")
        ps = e2e_common.run(a.program, [dxf, svg_src, "-F=SVG"], work)
        pd = e2e_common.run(a.program, [dwg, svg_dwg, "-F=SVG"], work)
        if check(ps.returncode == 0 and svg_src.is_file(), f"{stem}: source drawn", ps) and \
           check(pd.returncode == 0 and svg_dwg.is_file(), f"{stem}: written DWG drawn", pd):
            if not left_out(p.stdout):
                check(svg_elements(svg_dwg) == svg_elements(svg_src),
                      f"{stem}: SVG of the written DWG {dict(svg_elements(svg_dwg))}, "
                      f"of the source {dict(svg_elements(svg_src))}")
            else:
                check(svg_elements(svg_dwg)["path"] + svg_elements(svg_dwg)["text"] > 0,
                      f"{stem}: the written DWG draws something")

    # An underlay away from the defaults, written in each version: LibreDWG
    # reads the values the DXF gave it.
    for dxf in dxfs:
        stem = dxf.stem + "_underlay"
        if not dxf.stem.endswith("_ascii") or not underlay_variant(dxf, work / (stem + ".dxf")):
            continue
        p = e2e_common.run(a.program, [work / (stem + ".dxf"), work / (stem + ".svg"), "-F=DWG"], work)
        dwg = work / (stem + ".dwg")
        if not check(p.returncode == 0 and dwg.is_file(), f"{stem}: written as DWG", p):
            continue
        check("PDFUNDERLAY" not in left_out(p.stdout), f"{stem}: the underlay is written", p)
        got, pg = libredwg(js_dir, dwg)
        if check(got is not None, f"{stem}: libredwg reads the written file", pg):
            check(len(got["underlays"]) == 1 and
                  all(close(got["underlays"][0][k], v) for k, v in UNDERLAY_VALUES.items()),
                  f"{stem}: libredwg reads the underlay {got['underlays']}, the DXF gave {UNDERLAY_VALUES}")

    # The kinds beyond the basic ones, from a small drawing made with ezdxf
    # (tests/tools/make_dwg_kinds_fixture.py) and saved in each DXF version
    # the writer writes: none is left out, LibreDWG reads the files (see
    # below for which) without a critical or CRC error and finds as many of
    # each kind, and each written file draws the same SVG as the source.
    kinds_dir = pathlib.Path(a.source, "tests", "fixtures", "dwgkinds")
    want_kinds = {"LEADER": 2, "TOLERANCE": 2, "MLINE": 2, "IMAGE": 1, "WIPEOUT": 2, "MULTILEADER": 2,
                  "LINE": 1, "CIRCLE": 1, "MTEXT": 1}
    kinds_sources = sorted(kinds_dir.glob("annotations_AC10*.dxf"))
    check(len(kinds_sources) == 5, "the fixture of kinds is there in five versions")
    for src in kinds_sources:
        stem = src.stem
        p = e2e_common.run(a.program, [src, work / (stem + ".svg"), "-F=DWG"], work)
        dwg = work / (stem + ".dwg")
        if not check(p.returncode == 0 and dwg.is_file(), f"{stem}: written as DWG", p):
            continue
        check(dwg.read_bytes()[:6].decode() == stem.split("_")[1], f"{stem}: written in its own version")
        skipped = left_out(p.stdout)
        for kind in ("LEADER", "TOLERANCE", "MLINE", "IMAGE", "WIPEOUT", "MULTILEADER", "MESH"):
            check(kind not in skipped, f"{stem}: {kind} is written", p)
        if stem.endswith("AC1015"):
            got_rw, prw = libdxfrw(js_dir, dwg)
            if check(got_rw is not None, f"{stem}: libdxfrw reads the written file", prw):
                check(got_rw["ok"] and got_rw["error"] == 0, f"{stem}: libdxfrw error {got_rw['error']}")
        got, pg = libredwg(js_dir, dwg)
        if check(got is not None, f"{stem}: libredwg reads the written file", pg):
            check(got["error"] < CRITICAL and not got["error"] & WRONG_CRC and
                  no_worse_than_sample(got, stem.split("_")[1]),
                  f"{stem}: libredwg error flags {got['error']}")
            if check(got["counts"] is not None, f"{stem}: libredwg's model is made: {got.get('convertError')}"):
                for kind, n in want_kinds.items():
                    check(got["counts"].get(kind, 0) == n, f"{stem}: libredwg finds {got['counts'].get(kind, 0)} "
                          f"{kind}, the source has {n}")
        svg_src, svg_dwg = work / (stem + "_src.svg"), work / (stem + "_dwg.svg")
        ps = e2e_common.run(a.program, [src, svg_src, "-F=SVG"], work)
        pd = e2e_common.run(a.program, [dwg, svg_dwg, "-F=SVG"], work)
        if check(ps.returncode == 0 and pd.returncode == 0 and svg_src.is_file() and svg_dwg.is_file(),
                 f"{stem}: source and written DWG drawn", pd):
            check(svg_elements(svg_dwg) == svg_elements(svg_src),
                  f"{stem}: SVG of the written DWG {dict(svg_elements(svg_dwg))}, "
                  f"of the source {dict(svg_elements(svg_src))}")

    # A DWG input is not written back as DWG.
    dwg_in = pathlib.Path(a.samples, "dwg", "sample_AC1015.dwg")
    p = e2e_common.run(a.program, [dwg_in, work / "again.dwg", "-F=DWG"], work)
    check("Input and Output Formats must differ" in p.stdout and not (work / "again.dwg").exists(),
          "DWG to DWG is refused without a file", p)
    # A failed write leaves nothing behind.
    (work / "taken.dwg").mkdir()
    p = e2e_common.run(a.program, [dxfs[0], work / "taken.svg", "-F=DWG"], work)
    check("Error" in p.stdout and (work / "taken.dwg").is_dir() and not list(work.glob("taken*.part")),
          "a write into a folder's name fails without a file", p)
    return failures.report(f"{len(dxfs)} DXF samples written as DWG")


if __name__ == "__main__":
    raise SystemExit(main())
