#!/usr/bin/python3
"""Writes a large, realistic DXF drawing (R2010) for the benchmarks.

Usage: make-big-dxf.py ENTITIES OUT.dxf

The tables, the block CHAIR (a closed polyline, a circle and a text) and the
objects come from ezdxf (Debian's python3-ezdxf); the entities are written as
text straight into the ENTITIES section, so that millions of them take seconds.
Twenty coloured layers; in turn lines, circles, arcs, lightweight polylines
with bulges, rotated texts, rotated and scaled references of CHAIR, ellipses
and solid hatches, spread over a 10000 x 10000 model space. The same count
always gives the same geometry; 200000 entities make about 50 MB.
"""
import io
import math
import random
import sys

import ezdxf


def skeleton():
    doc = ezdxf.new("R2010", setup=True)
    for i in range(20):
        doc.layers.add(f"L{i}", color=(i % 7) + 1)
    chair = doc.blocks.new("CHAIR")
    chair.add_lwpolyline([(0, 0), (1, 0), (1, 1), (0, 1)], close=True)
    chair.add_circle((0.5, 0.5), 0.3)
    chair.add_text("C", height=0.2).set_placement((0.2, 0.2))
    msp_owner = doc.modelspace().block_record_handle
    text = io.StringIO()
    doc.write(text)
    return text.getvalue(), msp_owner


class Writer:
    def __init__(self, out, owner, first_handle):
        self.out = out
        self.owner = owner
        self.handle = first_handle

    def start(self, kind, layer, subclass):
        h = self.handle
        self.handle += 1
        self.out.write(f"  0\n{kind}\n  5\n{h:X}\n330\n{self.owner}\n100\nAcDbEntity\n  8\n{layer}\n100\n{subclass}\n")

    def groups(self, *pairs):
        self.out.write("".join(f"{code:>3}\n{value}\n" for code, value in pairs))


def num(v):
    return f"{v:.6f}"


def entity(w, i, rnd):
    x, y = rnd.uniform(0, 10000), rnd.uniform(0, 10000)
    layer = f"L{i % 20}"
    kind = i % 8
    if kind == 0:
        w.start("LINE", layer, "AcDbLine")
        w.groups((10, num(x)), (20, num(y)), (30, 0), (11, num(x + rnd.uniform(-50, 50))),
                 (21, num(y + rnd.uniform(-50, 50))), (31, 0))
    elif kind == 1:
        w.start("CIRCLE", layer, "AcDbCircle")
        w.groups((10, num(x)), (20, num(y)), (30, 0), (40, num(rnd.uniform(1, 20))))
    elif kind == 2:
        w.start("ARC", layer, "AcDbCircle")
        w.groups((10, num(x)), (20, num(y)), (30, 0), (40, num(rnd.uniform(1, 20))),
                 (100, "AcDbArc"), (50, num(rnd.uniform(0, 360))), (51, num(rnd.uniform(0, 360))))
    elif kind == 3:
        n = rnd.randint(3, 12)
        w.start("LWPOLYLINE", layer, "AcDbPolyline")
        w.groups((90, n), (70, rnd.randint(0, 1)))
        for _ in range(n):
            w.groups((10, num(x + rnd.uniform(-30, 30))), (20, num(y + rnd.uniform(-30, 30))),
                     (42, num(rnd.choice([0, 0, 0.5, -0.3]))))
    elif kind == 4:
        w.start("TEXT", layer, "AcDbText")
        w.groups((10, num(x)), (20, num(y)), (30, 0), (40, num(rnd.uniform(2, 10))),
                 (1, f"Text {i}"), (50, num(rnd.uniform(0, 360))), (100, "AcDbText"))
    elif kind == 5:
        s = rnd.uniform(5, 20)
        w.start("INSERT", layer, "AcDbBlockReference")
        w.groups((2, "CHAIR"), (10, num(x)), (20, num(y)), (30, 0), (41, num(s)), (42, num(s)), (43, num(s)),
                 (50, num(rnd.uniform(0, 360))))
    elif kind == 6:
        a = rnd.uniform(2, 30)
        t = rnd.uniform(0, math.tau)
        w.start("ELLIPSE", layer, "AcDbEllipse")
        w.groups((10, num(x)), (20, num(y)), (30, 0), (11, num(a * math.cos(t))), (21, num(a * math.sin(t))),
                 (31, 0), (210, 0), (220, 0), (230, 1), (40, num(rnd.uniform(0.2, 1))), (41, 0), (42, num(math.tau)))
    else:
        s = rnd.uniform(2, 20)
        pts = [(x, y), (x + s, y), (x + s, y + s), (x, y + s)]
        w.start("HATCH", layer, "AcDbHatch")
        w.groups((10, 0), (20, 0), (30, 0), (210, 0), (220, 0), (230, 1), (2, "SOLID"), (70, 1), (71, 0),
                 (91, 1), (92, 3), (72, 0), (73, 1), (93, 4))
        for px, py in pts:
            w.groups((10, num(px)), (20, num(py)))
        w.groups((97, 0), (75, 0), (76, 1), (98, 0))


def main():
    count, out_path = int(sys.argv[1]), sys.argv[2]
    text, owner = skeleton()
    seed_at = text.index("$HANDSEED")
    seed_value_at = text.index("\n", text.index("\n", seed_at) + 1) + 1
    seed_end = text.index("\n", seed_value_at)
    first = int(text[seed_value_at:seed_end], 16)
    entities_at = text.index("ENTITIES\n", text.index("SECTION")) + len("ENTITIES\n")
    rnd = random.Random(7)
    body = io.StringIO()
    w = Writer(body, owner, first)
    for i in range(count):
        entity(w, i, rnd)
    head = text[:seed_value_at] + f"{w.handle:X}" + text[seed_end:entities_at]
    with open(out_path, "w", encoding="utf-8", newline="\n") as f:
        f.write(head)
        f.write(body.getvalue())
        f.write(text[entities_at:])


if __name__ == "__main__":
    main()
