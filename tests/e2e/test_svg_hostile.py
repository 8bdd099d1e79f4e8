"""A hostile drawing (texts and layer names with "<", "&", quotes, comment and
CDATA closers, non-ASCII letters, Hebrew and an emoji; hyperlinks with
javascript: URLs) converts to valid SVG: well-formed for xmllint and Python's
XML parser, no script element or event attribute, no link that runs script,
texts that keep their characters (no "\\u" escapes, no doubled backslashes),
unique and valid ids, and a rendering by rsvg-convert.
"""
import pathlib
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

import e2e_common

SVG_NS = "{http://www.w3.org/2000/svg}"
XLINK_HREF = "{http://www.w3.org/1999/xlink}href"
NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_.\-]*$")


def main():
    a = e2e_common.arguments()
    work = e2e_common.fresh_folder(a.workdir)
    fixture = pathlib.Path(a.source).resolve() / "tests" / "fixtures" / "svg" / "hostile_r12.dxf"
    failures = e2e_common.Failures()

    out = work / "hostile \u00e9.svg"
    p = subprocess.run([a.program, str(fixture), str(out), "-SVG"], cwd=work, capture_output=True, text=True,
                       errors="replace", timeout=300)
    if p.returncode != 0:
        print(f"FAIL: exit {p.returncode}\n{p.stdout[-3000:]}")
        return 1
    if not out.exists():
        print(f"FAIL: {out.name} not written; files: {sorted(f.name for f in work.iterdir())}")
        return 1

    xmllint = e2e_common.require_tool("xmllint", failures)
    if xmllint:
        r = subprocess.run([xmllint, "--noout", str(out)], capture_output=True, text=True)
        if r.returncode != 0:
            failures.append(f"xmllint: {r.stderr[:1000]}")
    try:
        root = ET.parse(out).getroot()
    except ET.ParseError as e:
        print(f"FAIL: not well-formed: {e}")
        return 1

    ids = [e.get("id") for e in root.iter() if e.get("id") is not None]
    if len(ids) != len(set(ids)):
        failures.append(f"duplicate ids: {sorted({i for i in ids if ids.count(i) > 1})}")
    bad = [i for i in ids if not NAME.match(i)]
    if bad:
        failures.append(f"ids that are not names: {bad}")
    texts = []
    for e in root.iter():
        if e.tag in (SVG_NS + "script", SVG_NS + "foreignObject"):
            failures.append(f"element {e.tag}")
        if any(k.lower().startswith("on") for k in e.attrib):
            failures.append(f"event attribute on {e.tag}")
        href = e.get(XLINK_HREF) or e.get("href") or ""
        if re.match(r"^\s*(javascript|vbscript|data)\s*:", href, re.IGNORECASE):
            failures.append(f"script link {href}")
        if e.tag == SVG_NS + "text":
            texts.append("".join(e.itertext()))
    joined = "\n".join(texts)
    for wanted in ("<script>alert('x')</script>", "R&D", "caf\u00e9", "\u05d0\u05d1", "\u00d6lzufuhr Stra\u00dfe",
                   "]]>", "C:\\temp"):
        if wanted not in joined:
            failures.append(f"text {wanted!r} not found in {texts}")
    for unwanted in ("\\u", "\\U+", "\\\\"):
        if unwanted in joined:
            failures.append(f"text holds {unwanted!r}: {texts}")
    layer_groups = [i for i in ids if i.startswith("Layer_")]
    if len(layer_groups) < 6:
        failures.append(f"expected a group per layer, found {layer_groups}")

    png = work / "hostile.png"
    r = subprocess.run(["rsvg-convert", "-a", "-w", "400", "-h", "400", str(out), "-o", str(png)],
                       capture_output=True, text=True)
    if r.returncode != 0:
        failures.append(f"rsvg-convert: {r.stderr[:500]}")

    return failures.report("hostile drawing")


if __name__ == "__main__":
    sys.exit(main())
