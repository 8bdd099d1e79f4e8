"""Prints, as JSON, what ezdxf finds in a DXF file: for every block that
holds entities (the layouts' blocks included), its entities' kinds,
linetype names, normals and the points that place them, in world
coordinates.

    python3 dxf_entity_facts.py FILE.dxf

Run with a Python that has ezdxf (see test_dwg_foreign_pairs.py).
"""
import json
import sys

import ezdxf


def wcs(entity, point):
    """A point the entity keeps in its object coordinates, in world coordinates."""
    return list(entity.ocs().to_wcs(point))


def places(e):
    kind = e.dxftype()
    if kind in ("CIRCLE", "ARC"):
        return [wcs(e, e.dxf.center)]
    if kind in ("TEXT", "INSERT", "SHAPE"):
        return [wcs(e, e.dxf.insert)]
    if kind == "LINE":
        return [list(e.dxf.start), list(e.dxf.end)]
    if kind == "ELLIPSE":
        return [list(e.dxf.center), list(e.dxf.major_axis)]
    if kind in ("SOLID", "TRACE"):
        return [wcs(e, e.dxf.get(f"vtx{i}")) for i in range(4)]
    if kind == "LWPOLYLINE":
        return [wcs(e, (x, y, e.dxf.elevation)) for x, y in e.get_points("xy")]
    if kind == "MTEXT":
        return [list(e.dxf.insert)]
    return []


def normal(e):
    if not e.dxf.hasattr("extrusion") and not e.dxf.is_supported("extrusion"):
        return None
    n = ezdxf.math.Vec3(e.dxf.get("extrusion", (0, 0, 1)))
    return list(n.normalize()) if n.magnitude > 1e-12 else [0.0, 0.0, 1.0]


def main():
    doc = ezdxf.readfile(sys.argv[1])
    out = {}
    for block in doc.blocks:
        facts = []
        for e in block:
            facts.append({"kind": e.dxftype(), "linetype": e.dxf.get("linetype", "BYLAYER").upper(),
                          "normal": normal(e), "at": places(e)})
        if facts:
            out[block.name.upper()] = facts
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
