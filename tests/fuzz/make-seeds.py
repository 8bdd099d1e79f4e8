#!/usr/bin/env python3
"""Derives small seed corpora for the fuzz targets.

usage: make-seeds.py SAMPLES_DIR FIXTURES_DIR OUT_DIR

Writes OUT_DIR/{dxf,dwg,ctb,convert,dwf,modeler,image,roundtrip_dxf_dwg,roundtrip_dwg}/. DXF seeds are cut from the text
samples: one small drawing per entity type (with the blocks it inserts kept
out, so each seed stays a few kilobytes), a header-only drawing, a tables-only
drawing, and the same pieces converted to binary DXF; the whole-road seeds
are the DXF seeds behind a byte choosing the space mode and the writer. DWG
seeds are the samples cut to a few sizes plus the whole files. CTB seeds are
built here. DWF seeds are the sample packages, their page streams as bare
DWF files, and one small stream per opcode family.
Modeler seeds are the solids' data of the samples: the SAT text
of the 2000 format as stored (ciphered) and deciphered, the SAB data of
the 2013 and 2018 formats' data section, and the same data as the data
storage section of a DWG file holds it. Image seeds are the small pictures of the
fixtures (tests/fixtures/images/*.png, .jpg, .gif, .tif, .bmp).
The DXF-to-DWG round trip takes the DXF seeds behind a byte choosing the
DWG version written, each piece every version in turn, and the whole text
samples of up to 256 KB; the DWG round trip takes the DWG samples cut short, and the
small DWG drawings of tests/fixtures/dwgkinds (also DWG reader seeds).
"""
import os
import struct
import sys
import zlib

MAX_SEED = 64 * 1024


def pairs_of(text):
    lines = text.splitlines()
    out = []
    for i in range(0, len(lines) - 1, 2):
        out.append((lines[i].strip(), lines[i + 1]))
    return out


def sections(pairs):
    """name -> list of pairs inside the section (without SECTION/ENDSEC)."""
    out = {}
    i = 0
    while i < len(pairs):
        if pairs[i] == ("0", "SECTION") and i + 1 < len(pairs):
            name = pairs[i + 1][1].strip()
            j = i + 2
            while j < len(pairs) and pairs[j] != ("0", "ENDSEC"):
                j += 1
            out[name] = pairs[i + 2:j]
            i = j + 1
        else:
            i += 1
    return out


def objects(pairs):
    """Splits a section body at each group 0."""
    out = []
    for code, value in pairs:
        if code == "0":
            out.append([(code, value)])
        elif out:
            out[-1].append((code, value))
    return out


def wrap(secs):
    body = []
    for name, content in secs:
        body += [("0", "SECTION"), ("2", name)] + content + [("0", "ENDSEC")]
    body.append(("0", "EOF"))
    return body


def to_text(pairs):
    return "".join("%3s\n%s\n" % (c, v.strip()) for c, v in pairs).encode("latin-1", "replace")


def value_kind(code):
    if 0 <= code <= 9 or 100 <= code <= 109 and code != 105 or code in (105,) or 300 <= code <= 309 \
            or 320 <= code <= 369 or 390 <= code <= 399 or 410 <= code <= 419 or 430 <= code <= 439 \
            or 470 <= code <= 481 or code == 999 or 1000 <= code <= 1003 or 1005 <= code <= 1009:
        return "s"
    if 10 <= code <= 59 or 110 <= code <= 149 or 210 <= code <= 239 or 460 <= code <= 469 \
            or 1010 <= code <= 1059:
        return "d"
    if 60 <= code <= 79 or 170 <= code <= 179 or 270 <= code <= 289 or 370 <= code <= 389 \
            or 400 <= code <= 409:
        return "h"
    if 90 <= code <= 99 or 420 <= code <= 429 or 440 <= code <= 449 or code == 1071:
        return "l"
    if 160 <= code <= 169 or 450 <= code <= 459:
        return "q"
    if 290 <= code <= 299:
        return "b"
    if 310 <= code <= 319 or code == 1004:
        return "x"
    return "s"


def to_binary(pairs):
    out = bytearray(b"AutoCAD Binary DXF\r\n\x1a\x00")
    for c, v in pairs:
        code = int(c)
        out += struct.pack("<H", code)
        v = v.strip()
        kind = value_kind(code)
        try:
            if kind == "d":
                out += struct.pack("<d", float(v))
            elif kind == "h":
                out += struct.pack("<h", int(v))
            elif kind == "l":
                out += struct.pack("<i", int(v))
            elif kind == "q":
                out += struct.pack("<q", int(v))
            elif kind == "b":
                out += struct.pack("<B", int(v) & 0xFF)
            elif kind == "x":
                data = bytes.fromhex(v)[:127]
                out += struct.pack("<B", len(data)) + data
            else:
                out += v.encode("latin-1", "replace") + b"\x00"
        except ValueError:
            out += v.encode("latin-1", "replace") + b"\x00"
    return bytes(out)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def dxf_seeds(samples, fixtures, out):
    dxf_dir = os.path.join(out, "dxf")
    dxf_dir_text = os.path.join(samples, "dxf")
    names = sorted(n for n in os.listdir(dxf_dir_text) if n.endswith("_ascii.dxf")) if os.path.isdir(dxf_dir_text) else []
    for name in names:
        stem = name[:-len("_ascii.dxf")]
        with open(os.path.join(dxf_dir_text, name), "rb") as f:
            text = f.read().decode("latin-1")
        secs = sections(pairs_of(text))
        header = secs.get("HEADER", [])
        pieces = {}
        for obj in objects(secs.get("ENTITIES", [])):
            kind = obj[0][1].strip()
            if kind in ("SEQEND", "VERTEX", "ATTRIB"):
                continue
            # Polylines and inserts carry their vertices / attributes after them.
            pieces.setdefault(kind, obj)
        small_header = [p for p in header[:60]]
        for kind, obj in sorted(pieces.items()):
            drawing = wrap([("HEADER", small_header), ("ENTITIES", obj)])
            data = to_text(drawing)
            if len(data) <= MAX_SEED:
                write(dxf_dir, "%s_%s.dxf" % (stem, kind), data)
                write(dxf_dir, "%s_%s_bin.dxf" % (stem, kind), to_binary(drawing))
        # A drawing with a few blocks and the inserts that use them.
        blocks = objects(secs.get("BLOCKS", []))
        inserts = [o for o in objects(secs.get("ENTITIES", [])) if o[0][1].strip() == "INSERT"][:3]
        used = {v.strip() for o in inserts for c, v in o if c == "2"}
        kept = []
        inside = False
        for o in blocks:
            if o[0][1].strip() == "BLOCK":
                inside = any(c == "2" and v.strip() in used for c, v in o)
            if inside:
                kept += o
        drawing = wrap([("BLOCKS", kept), ("ENTITIES", sum(inserts, []))])
        data = to_text(drawing)
        if len(data) <= MAX_SEED:
            write(dxf_dir, "%s_blocks.dxf" % stem, data)
            write(dxf_dir, "%s_blocks_bin.dxf" % stem, to_binary(drawing))
        # Tables alone, cut to size.
        tables = secs.get("TABLES", [])
        drawing = wrap([("HEADER", small_header), ("TABLES", tables)])
        data = to_text(drawing)
        if len(data) <= MAX_SEED:
            write(dxf_dir, "%s_tables.dxf" % stem, data)
    for sub in ("dxf", "convert", "gi", "xref", "dwgkinds"):
        folder = os.path.join(fixtures, sub)
        if not os.path.isdir(folder):
            continue
        for n in sorted(os.listdir(folder)):
            path = os.path.join(folder, n)
            if n.lower().endswith(".dxf") and os.path.getsize(path) <= MAX_SEED:
                with open(path, "rb") as f:
                    write(dxf_dir, "fixture_%s_%s" % (sub, n), f.read())


def dwg_seeds(samples, out):
    dwg_dir = os.path.join(out, "dwg")
    folder = os.path.join(samples, "dwg")
    if not os.path.isdir(folder):
        return
    for n in sorted(os.listdir(folder)):
        with open(os.path.join(folder, n), "rb") as f:
            data = f.read()
        for cut in (256, 4096, 65536):
            write(dwg_dir, "%s_%d" % (n, cut), data[:cut])
        # Whole drawings, so that mutations reach the objects (and, in the
        # 2018 file, the data storage section).
        if n in ("sample_AC1015.dwg", "sample_AC1018.dwg", "sample_AC1032.dwg"):
            write(dwg_dir, n, data)


def ctb_seeds(out):
    ctb_dir = os.path.join(out, "ctb")
    body = ['description="seed"', "aci_table_available=TRUE", "plot_style{"]
    for i in range(8):
        body += [" %d{" % i, '  name="Color_%d' % (i + 1), "  color=%d" % (-1006632961 + i * 65793),
                 "  lineweight=%d" % (i if i < 7 else 255), "  screening=%d" % (100 - i), " }"]
    body += ["}", "custom_lineweight_table{", " 0=0.0", " 1=0.05", " 2=0.35", "}"]
    text = ("\n".join(body) + "\n").encode()
    write(ctb_dir, "text_body.txt", text)
    packed = zlib.compress(text)
    head = b"PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec"
    write(ctb_dir, "table.ctb", head + struct.pack("<III", zlib.adler32(packed), len(text), len(packed)) + packed)


def dwf_seeds(samples, fixtures, out):
    import zipfile
    dwf_dir = os.path.join(out, "dwf")
    folder = os.path.join(samples, "dwf")
    bare = b"(DWF V00.55)"
    for n in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not n.endswith(".dwf"):
            continue
        with open(os.path.join(folder, n), "rb") as f:
            data = f.read()
        write(dwf_dir, n, data)
        with zipfile.ZipFile(os.path.join(folder, n)) as z:
            for i, entry in enumerate(x for x in z.namelist() if x.endswith(".w2d")):
                stream = z.read(entry)
                write(dwf_dir, "%s_page%d.dwf" % (n, i), bare + stream[:MAX_SEED])
    s16 = lambda *v: struct.pack("<%dh" % len(v), *v)
    s32 = lambda *v: struct.pack("<%di" % len(v), *v)
    families = {
        "polyline16": b"\x10\x03" + s16(10, 10, 5, 0, 0, 5),
        "polyline32": b"p\x02" + s32(1000, 1000, -50, 20),
        "polygon_fill": b"F\x10\x03" + s16(0, 0, 9, 0, 0, 9) + b"f",
        "lines": b"\x0c" + s16(1, 1, 2, 2) + b"l" + s32(3, 3, 4, 4) + b"\x8c\x01" + s16(0, 0, 5, 5),
        "ascii": b"L 1,2 30,40 P 3 0,0 10,0 10,10 R 5,5 3 E 9,9 4,2 T 3 0,0 5,0 0,5 C 3",
        "circles": b"\x12" + s16(50, 60) + b"\x07\x00r" + s32(5, 5, 9) + b"\x92" + s32(1, 1, 30) + b"\x00\x40\x00\x80",
        "ellipse": b"e" + s32(0, 0, 40, 20) + b"\x00\x00\x00\x00\x00\x20(Ellipse 5,5 8,4 0,16384 0)",
        "triangles": b"\x14\x04" + s16(0, 0, 4, 0, -4, 4, 4, 0) + b"t\x03" + s32(0, 0, 9, 0, 0, 9),
        "contours": b"k\x02\x03\x03" + s32(0, 0, 10, 0, 0, 10, 2, -8, 1, 0, 0, 1) + b"(Contour 1 3 0,0 4,0 4,4)",
        "bezier": b"b\x01" + s32(0, 0, 0, 10, 10, 0, 0, -10) + b"(Bezier 1 0,0 0,5 5,5 5,0)",
        "text": b"(Font (Name 'Arial') (Height 120) (Rotation 16384))x" + s32(100, 50) + b"'Hello'"
                + b"\x06\x21\x00'Courier'" + s32(80) + b"(Text 3,4 \"00480049\")",
        "text_advanced": b"\x18" + s32(7, 8) + b"'ABC'\x01\x02\x03" + s32(0, 0, 1, 0, 1, 1, 0, 1) + b"\x01",
        "state": b"(Layer 3 Walls)\xac\x03c\x01\x03\x10\x20\x30\xff\x17" + s32(25)
                 + b"(LinePattern Dashed)(URL (1 'http://example.com/' 'Example'))(Node 4)N" + s32(5) + b"\x0e"
                 + b"(Color 1,2,3,255)(ColorMap 2 1,2,3,255 4,5,6,255)v\x0c" + s16(0, 0, 1, 1) + b"V",
        "extended_binary": b"{" + struct.pack("<IH", 12, 1) + b"\x02\x0a\x14\x1e\xff\x28\x32\x3c\xff}"
                           + b"{" + struct.pack("<IH", 6, 0x999) + b"abc}",
        "plotinfo": b"(PlotInfo show 90 in 11 8.5 0.25 0.25 10.75 8.25 ((0.001 0 0)(0 0.001 0)(1 2 1)))(Title T)",
    }
    def history(literal, repeat=0, back=0):
        # One code of the history-buffer coding of older streams.
        rep = repeat - 3 if repeat else 0
        out = bytes([(min(rep, 15) << 4) | min(len(literal), 15)])
        if len(literal) >= 15:
            out += bytes([len(literal) - 15])
        out += literal
        if rep >= 15:
            out += bytes([rep - 15])
        if repeat:
            out += struct.pack("<H", back)
        return out

    def ext(opcode, operands):
        return b"{" + struct.pack("<IH", len(operands) + 3, opcode) + operands + b"}"

    def image(fmt, cols, rows, colour_map, data):
        return ext(fmt, struct.pack("<HH4iI", cols, rows, 10, 10, cols * 10, rows * 10, 1) + colour_map
                   + struct.pack("<I", len(data)) + data)

    def fixture(name):
        path = os.path.join(fixtures, "images", name)
        with open(path, "rb") as f:
            return f.read()

    two = b"\x02\xff\xff\xff\xff\xc8\x00\x00\xff"
    families.update({
        "image_bitonal": image(2, 10, 2, two, b"\x80\x00\x00\x40"),
        "image_indexed": b"(ColorMap 2 1,2,3,255 9,8,7,128)" + image(4, 2, 1, b"", b"\x00\x01"),
        "image_mapped": image(5, 2, 2, two, b"\x01\x00\x00\x00"),
        "image_rgb": image(6, 2, 1, b"", b"\x0a\x14\x1e\x28\x32\x3c"),
        "image_rgba": image(7, 1, 2, b"", b"\x0a\x14\x1e\x80\x28\x32\x3c\xff"),
        "image_png": image(12, 4, 2, b"", fixture("pixels.png")),
        "image_jpeg": image(8, 16, 8, b"", fixture("flat.jpg")),
        "image_group4": image(9, 8, 2, b"", b"\x26\xaf\xc0\x04\x00\x40"),
        "image_group3x": image(3, 8, 1, two, b"\x01\x02"),
        "image_group3x_rows": image(3, 8, 2, two, b"\x00\x13\x57\x60\x02\x6a\xec"),
        # History-coded runs: literals, an overlapping repeat, extended counts.
        "history": ext(0x10, history(b"(Layer 5 Old)l" + s32(1, 2, 3, 4)) + history(b"", 17, 16)
                       + history(b"(Text 1,1 'aaaa") + history(b"", 30, 0) + history(b"')") + b"\x00")
                   + ext(0x123, history(b"(V)") + b"\x00"),
        "viewport_binary": ext(0x131, b"'frame'\x01\x04" + s32(10, 10, 90, 0, 0, 40, -90, 0) + b"(Units m)")
                           + b"l" + s32(0, 0, 50, 50) + ext(0x131, b"'named'") + ext(0x131, b""),
        "compressed": ext(0x11, zlib.compress(b"(Layer 4 Inside)l" + s32(10, 10, 5, 5)
                                              + ext(0x11, zlib.compress(b"(Text 1,1 'Deep')")))),
        "clip": b"(Clip 0,0 100,50)L -10,10 200,10(Viewport 'v' (Contour 2 4 3 0,0 90,0 90,90 0,90 10,10 20,10 10,20))"
                + b"F\x10\x03" + s16(0, 0, 90, 0, 0, 90) + b"fr" + s32(0, 0, 60) + b"(Text 5,5 'In')"
                + b"(Viewport 'old' 4 0,0 9,0 9,9 0,9 m ((1 0 0 0)(0 1 0 0)(0 0 1 0)(0 0 0 1)))"
                + image(6, 1, 1, b"", b"\x01\x02\x03") + b"(Viewport)(Clip)",
    })
    for name, body in families.items():
        write(dwf_dir, "family_%s.dwf" % name, bare + b"(W2D V06.00)" + body + b"(EndOfDWF)")


def modeler_seeds(samples, out):
    folder = os.path.join(out, "modeler")
    sat = os.path.join(samples, "dxf", "sample_AC1015_ascii.dxf")
    if os.path.exists(sat):
        with open(sat, encoding="latin-1") as f:
            pairs = pairs_of(f.read())
        n = 0
        for obj in objects(sections(pairs).get("ENTITIES", [])):
            if obj[0][1].strip() not in ("3DSOLID", "REGION", "BODY"):
                continue
            lines = []
            for code, value in obj:
                if code == "1":
                    lines.append(value)
                elif code == "3" and lines:
                    lines[-1] += value
            text = "\n".join(lines) + "\n"
            plain = "".join(c if c in " \n" or not 32 < ord(c) < 159 else chr(159 - ord(c)) for c in text)
            write(folder, "sat_%d_ciphered.txt" % n, text.encode("latin-1"))
            write(folder, "sat_%d_plain.txt" % n, plain.encode("latin-1"))
            n += 1
    # The oldest text form (R13 and R14 drawings): one header line, records
    # without numbers, no end marker.
    write(folder, "sat_oldest.txt", b"106 6 1 0\nbody $-1 $-1 $-1 $1 #\n"
          b"transform $-1 1 0 0 0 1 0 0 0 1 10 0 0 2 0 0 0 #\npoint $-1 1 0 0 #\nvertex $-1 $-1 $2 #\n"
          b"point $-1 0 1 0 #\nvertex $-1 $-1 $4 #\nstraight-curve $-1 1 0 0 -1 1 0 #\nedge $-1 $3 $5 $6 forward #\n")
    for version in ("AC1027", "AC1032"):
        sab = os.path.join(samples, "dxf", "sample_%s_ascii.dxf" % version)
        if not os.path.exists(sab):
            continue
        with open(sab, encoding="latin-1") as f:
            lines = f.read().splitlines()
        # The data section alone, paired from its name on (group pairs before
        # it need not line up for this).
        start = next((i for i in range(1, len(lines)) if lines[i].strip() == "ACDSDATA"
                      and lines[i - 1].strip() == "2"), len(lines))
        pairs = [(lines[i].strip(), lines[i + 1]) for i in range(start + 1, len(lines) - 1, 2)]
        chunks, blobs, inside, handle = [], [], False, 0
        for code, value in pairs:
            if code == "0":
                if chunks:
                    blobs.append((handle, bytes.fromhex("".join(chunks))))
                chunks, inside, handle = [], False, 0
            elif code == "2":
                inside = value.strip() == "ASM_Data"
            elif code == "320":
                handle = int(value.strip() or "0", 16)
            elif code == "310" and inside:
                chunks.append(value.strip())
            if (code, value.strip()) == ("0", "ENDSEC"):
                break
        for n, (_, blob) in enumerate(blobs):
            write(folder, "sab_%s_%d.bin" % (version, n), blob)
        # The same data as a DWG file's data storage section holds it.
        write(folder, "acds_%s.bin" % version, data_storage_section(blobs))
        write(folder, "acds_%s_first.bin" % version, data_storage_section(blobs[:1]))
        # Records too large for a data segment are kept in blob pages.
        write(folder, "acds_%s_paged.bin" % version, data_storage_section(blobs, page_size=2048))


def data_storage_section(blobs, page_size=0):
    """A DWG data storage section ("jard") holding the blobs by handle, laid
    out as the 2013+ files do: header, segment index (segment 1), data index
    (segment 2), one data segment (segment 3) with its entries, then from the
    next 16-byte boundary each record's size and bytes. With a page size, each
    record holds instead a reference to blob pages (segments from 4 on)."""
    def segment(name, number, data):
        size = (48 + len(data) + 127) // 128 * 128
        head = struct.pack("<H6sQQQQ", 0xD5AC, name, number, size, 0x70, 0) + b"U" * 8
        return (head + data).ljust(size, b"p")
    pages = []

    def paged(blob):
        count = (len(blob) + page_size - 1) // page_size
        ref = struct.pack("<QIIIII", len(blob), count, len(blob), page_size, len(blob) - (count - 1) * page_size, 0)
        for i in range(count):
            part = blob[i * page_size:(i + 1) * page_size]
            number = 4 + len(pages)
            pages.append(segment(b"blob01", number,
                                 struct.pack("<QQIIQ", len(blob), i * page_size, i, count, len(part)) + part))
            ref += struct.pack("<II", number, page_size)
        return ref
    entries, records, index = b"", b"", b""
    for handle, blob in blobs:
        index += struct.pack("<III", 3, len(entries), 5)
        entries += struct.pack("<IIQI", 20, 1, handle, len(records))
        stored = paged(blob) if page_size else blob
        records += struct.pack("<I", len(stored)) + stored
    entries += b"b" * ((16 - (48 + len(entries)) % 16) % 16)
    data = segment(b"_data_", 3, entries + records)
    datidx = segment(b"datidx", 2, struct.pack("<II", len(blobs), 0) + index)
    count = 4 + len(pages)
    segidx_size = (48 + count * 12 + 127) // 128 * 128
    at = [0, 0x80, 0x80 + segidx_size, 0x80 + segidx_size + len(datidx)]
    sizes = [0, segidx_size, len(datidx), len(data)]
    for page in pages:
        at.append(at[-1] + sizes[-1])
        sizes.append(len(page))
    segidx = segment(b"segidx", 1, b"".join(struct.pack("<QI", a, s) for a, s in zip(at, sizes)))
    head = b"jard" + struct.pack("<10I", 0x10080, 8, 2, 0, 0x70, 0x80, 0, count, 0, 2)
    return head.ljust(0x80, b"\0") + segidx + datidx + data + b"".join(pages)


def image_seeds(fixtures, out):
    folder = os.path.join(fixtures, "images")
    if not os.path.isdir(folder):
        return
    for name in sorted(os.listdir(folder)):
        if name.rsplit(".", 1)[-1] in ("png", "jpg", "gif", "tif", "bmp"):
            with open(os.path.join(folder, name), "rb") as f:
                write(os.path.join(out, "image"), name, f.read())


def main():
    samples, fixtures, out = sys.argv[1:4]
    modeler_seeds(samples, out)
    image_seeds(fixtures, out)
    dxf_seeds(samples, fixtures, out)
    dwg_seeds(samples, out)
    ctb_seeds(out)
    dwf_seeds(samples, fixtures, out)
    # The whole road takes the DXF pieces behind a first byte that chooses
    # the space mode (low four bits, 0 to 10) and the writer (high four bits:
    # 0 SVG, 1 JS, 2 PDF). The pieces take the combinations in turn; the
    # small drawings of the converter's fixtures (views, layouts) take every
    # writer with all passes (mode 3) and with the first layout (mode 10).
    conv = os.path.join(out, "convert")
    dxf_dir = os.path.join(out, "dxf")
    for i, n in enumerate(sorted(os.listdir(dxf_dir))):
        with open(os.path.join(dxf_dir, n), "rb") as f:
            data = f.read()
        write(conv, n, bytes([selector(i % SPACE_MODES, i % WRITERS)]) + data)
        if n.startswith("fixture_convert_"):
            for writer in range(WRITERS):
                for mode in (3, 10):
                    write(conv, "%s_m%d_w%d" % (n, mode, writer), bytes([selector(mode, writer)]) + data)
    roundtrip_seeds(samples, fixtures, out)


DWG_VERSIONS = 5


def roundtrip_seeds(samples, fixtures, out):
    dxf_dir = os.path.join(out, "dxf")
    folder = os.path.join(out, "roundtrip_dxf_dwg")
    for i, n in enumerate(sorted(os.listdir(dxf_dir))):
        with open(os.path.join(dxf_dir, n), "rb") as f:
            write(folder, n, bytes([i % DWG_VERSIONS]) + f.read())
    text = os.path.join(samples, "dxf")
    for n in sorted(os.listdir(text)) if os.path.isdir(text) else []:
        path = os.path.join(text, n)
        if n.endswith(".dxf") and os.path.getsize(path) <= 256 * 1024:
            with open(path, "rb") as f:
                data = f.read()
            for v in range(DWG_VERSIONS):
                write(folder, "%s_v%d" % (n, v), bytes([v]) + data)
    # Small drawings of many kinds, as the writer wrote them, reach the
    # objects quickly.
    kinds = os.path.join(fixtures, "dwgkinds")
    for n in sorted(os.listdir(kinds)) if os.path.isdir(kinds) else []:
        if n.endswith(".dwg"):
            with open(os.path.join(kinds, n), "rb") as f:
                data = f.read()
            write(os.path.join(out, "roundtrip_dwg"), n, data)
            write(os.path.join(out, "dwg"), n, data)
    dwg = os.path.join(samples, "dwg")
    for n in sorted(os.listdir(dwg)) if os.path.isdir(dwg) else []:
        with open(os.path.join(dwg, n), "rb") as f:
            data = f.read()
        # Cut short (the recovering read keeps what it can): a whole sample
        # takes seconds a run under the sanitizers.
        for cut in (65536, 262144):
            write(os.path.join(out, "roundtrip_dwg"), "%s_%d" % (n, cut), data[:cut])


SPACE_MODES = 11
WRITERS = 3


def selector(mode, writer):
    return (writer << 4) | mode


if __name__ == "__main__":
    main()
