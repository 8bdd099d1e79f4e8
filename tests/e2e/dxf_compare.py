"""Reads a DXF file written by the converter with ezdxf and compares it with its source.

    python3 dxf_compare.py WRITTEN [--source SOURCE.dxf] [--expected expected-entities.csv --name FILE [--proxies]]

ezdxf's recovering loader and its audit must find nothing to report or
repair in WRITTEN.
With --expected, every (block, entity kind) count listed for FILE must be
found in WRITTEN. With --proxies, kinds a DWG reader keeps only as proxy entities may
come back as ACAD_PROXY_ENTITY: per block, the entities missing from the
listed counts must be made up by as many proxy entities, so that none is
lost. With --source (a DXF that ezdxf reads too), the counts
must be equal, and the key fields of hatches (loops, pattern name),
dimensions (type, block name, measurement points) and splines (degree,
control points) must match, entity by entity in file order, and so must the modeler data
of solids and regions between files that keep it in the same form.
Prints what differs and exits 1 when anything does.
Used by test_dxf_output.py and by the DXF writer's unit tests.
"""
import argparse
import collections
import csv
import math
import sys

import ezdxf
from ezdxf import recover


def load(path, problems, label):
    try:
        with open(path, "rb") as f:
            binary = f.read(22) == b"AutoCAD Binary DXF\r\n\x1a\x00"
        if binary:
            # The recovering loader reads text files only; the strict one reads both.
            doc = ezdxf.readfile(path)
        else:
            doc, auditor = recover.readfile(path)
            for err in auditor.errors:
                problems.append(f"{label}: ezdxf recover: {err.message}")
            # What the loader had to repair is a fault of the writer too.
            for fix in auditor.fixes:
                problems.append(f"{label}: ezdxf recover repaired: {fix.message}")
    except Exception as exc:  # noqa: BLE001 - any failure to load is the finding
        problems.append(f"{label}: ezdxf cannot read the file: {exc!r}")
        return None
    audit = doc.audit()
    for err in audit.errors:
        problems.append(f"{label}: ezdxf audit: {err.message}")
    for fix in audit.fixes:
        problems.append(f"{label}: ezdxf audit repaired: {fix.message}")
    return doc


def layouts(doc):
    """(block name, entities) for every block, the layouts' blocks included."""
    for block in doc.blocks:
        yield block.name, list(block)


def counts(doc):
    c = collections.Counter()
    for name, entities in layouts(doc):
        for e in entities:
            c[(name.upper(), e.dxftype())] += 1
    return c


def close(a, b, tol=1e-9):
    a, b = tuple(a), tuple(b)
    return len(a) == len(b) and all(math.isclose(x, y, rel_tol=tol, abs_tol=tol) for x, y in zip(a, b))


def hatch_key(e):
    return {
        "loops": len(e.paths),
        "pattern": e.dxf.pattern_name,
        "solid": e.dxf.solid_fill,
    }


DIM_POINTS = ("defpoint", "defpoint2", "defpoint3", "defpoint4", "defpoint5", "text_midpoint")


def dimension_key(e):
    key = {"type": e.dxf.dimtype & 7, "block": e.dxf.get("geometry", "")}
    for name in DIM_POINTS:
        if e.dxf.hasattr(name):
            key[name] = tuple(e.dxf.get(name))
    return key


def spline_key(e):
    return {"degree": e.dxf.degree, "control_points": [tuple(p) for p in e.control_points]}


def same(a, b):
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, (list, tuple)) and a and isinstance(a[0], (list, tuple)):
        return len(a) == len(b) and all(close(x, y) for x, y in zip(a, b))
    if isinstance(a, tuple):
        return close(a, b)
    return a == b


def modeler_key(e):
    return {"binary": e.has_binary_data, "data": bytes(e.sab) if e.has_binary_data else "\n".join(e.sat)}


KEYS = {"HATCH": hatch_key, "DIMENSION": dimension_key, "SPLINE": spline_key,
        "3DSOLID": modeler_key, "REGION": modeler_key, "BODY": modeler_key}


def keyed(doc, modeler=True):
    out = collections.defaultdict(list)
    for name, entities in layouts(doc):
        for e in entities:
            if not modeler and e.dxftype() in ("3DSOLID", "REGION", "BODY"):
                continue
            f = KEYS.get(e.dxftype())
            if f:
                out[(name.upper(), e.dxftype())].append(f(e))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("written")
    ap.add_argument("--source")
    ap.add_argument("--expected")
    ap.add_argument("--name")
    ap.add_argument("--proxies", action="store_true")
    a = ap.parse_args()
    problems = []
    doc = load(a.written, problems, "written")
    if doc is None:
        print("\n".join(problems))
        return 1
    got = counts(doc)
    if a.expected:
        with open(a.expected, newline="") as f:
            rows = [r for r in csv.DictReader(f) if r["file"] == a.name]
        if not rows:
            problems.append(f"no expected counts for {a.name}")
        short = collections.Counter()
        listed_proxies = collections.Counter()
        for r in rows:
            k = (r["block"].upper(), r["entity"])
            want = int(r["count"])
            if r["entity"] == "ACAD_PROXY_ENTITY":
                listed_proxies[k[0]] += want
                continue
            if a.proxies and got[k] < want:
                short[k[0]] += want - got[k]
            elif got[k] != want:
                problems.append(f"block {r['block']}: {r['entity']} expected {r['count']}, written {got[k]}")
        blocks = {b for b, _ in got} | set(short) | set(listed_proxies)
        for b in sorted(blocks):
            proxies = got[(b, "ACAD_PROXY_ENTITY")] - listed_proxies[b]
            if proxies != short[b]:
                problems.append(f"block {b}: {short[b]} entities missing from the listed kinds, {proxies} proxy entities in their place")
    if a.source:
        src_problems = []
        src = load(a.source, src_problems, "source")
        if src is None:
            problems += src_problems
        else:
            want = counts(src)
            for k in sorted(set(want) | set(got)):
                if want[k] != got[k]:
                    problems.append(f"block {k[0]}: {k[1]} in source {want[k]}, written {got[k]}")
            # Files from 2013 on keep the solids' data (binary) apart from the
            # entity, older ones as text in it; the kit converts neither form
            # into the other, so the data is compared between files of one form.
            same_form = (src.dxfversion >= "AC1027") == (doc.dxfversion >= "AC1027")
            a_keys, b_keys = keyed(src, same_form), keyed(doc, same_form)
            for k in sorted(a_keys):
                for i, (x, y) in enumerate(zip(a_keys[k], b_keys.get(k, []))):
                    if not same(x, y):
                        problems.append(f"block {k[0]}: {k[1]} #{i} differs: source {x}, written {y}")
    print("\n".join(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
