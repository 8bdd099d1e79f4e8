#!/usr/bin/env python3
"""Checks that the source folders stay in their layers.

Every folder may use only the folders below it in LAYERS (directly or
through the folders those use). Two checks:
  * includes: each #include "x.h" in a folder names a header of the folder
    itself or of a folder it may use;
  * symbols (with --lib): each symbol a library needs from another of the
    project's libraries is defined in a library of a folder it may use, so
    the libraries link in one pass in the order printed, without grouping.
Exits non-zero and lists every breach.

  check_layers.py --source <repo root> [--lib <folder>=<archive> ...]
"""
import argparse
import os
import re
import subprocess
import sys
from graphlib import CycleError, TopologicalSorter

# folder -> the folders it uses directly (docs/architecture.md draws this).
LAYERS = {
    "kit/core": [],
    "kit/ge": ["kit/core"],
    "kit/db": ["kit/ge", "kit/core"],
    "kit/dxf": ["kit/db"],
    "kit/dwg": ["kit/db", "kit/modeler"],
    "kit/host": ["kit/dxf", "kit/dwg", "kit/db"],
    "kit/modeler": ["kit/ge"],
    "kit/image": [],
    "kit/gi": ["kit/host", "kit/db", "kit/modeler", "kit/image", "platform/windows"],
    "kit/gs": ["kit/gi"],
    "kit/raster": ["kit/gs", "platform/windows"],
    "kit/dwf": ["kit/gs", "kit/host"],
    "gfl": [],
    "common": ["kit/ge", "kit/core"],
    # Windows build only: the registry's font list, the console.
    "platform/windows": ["common", "kit/core"],
    "capture": ["common", "kit/gs"],
    "writers": ["capture", "common", "kit/core", "platform/windows"],
    "convert": ["writers", "capture", "common", "gfl", "kit/raster", "kit/dwf", "platform/windows"],
    "app": ["convert", "common", "kit/core", "platform/windows"],
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def closure(folder):
    seen, todo = set(), list(LAYERS[folder])
    while todo:
        f = todo.pop()
        if f not in seen:
            seen.add(f)
            todo.extend(LAYERS[f])
    return seen


def link_order():
    try:
        return list(reversed(list(TopologicalSorter(LAYERS).static_order())))
    except CycleError as e:
        sys.exit(f"the layers form a cycle: {e.args[1]}")


def check_includes(root):
    owner = {}  # header name -> folder
    files = {}
    for folder in LAYERS:
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        names = sorted(n for n in os.listdir(path) if n.endswith((".h", ".cpp", ".c")))
        files[folder] = names
        for n in names:
            if n.endswith(".h"):
                owner.setdefault(n, folder)
    errors = []
    for folder, names in files.items():
        allowed = closure(folder) | {folder}
        for n in names:
            with open(os.path.join(root, folder, n), errors="replace") as f:
                text = f.read()
            for inc in INCLUDE.findall(text):
                base = os.path.basename(inc)
                if base in names:
                    continue
                where = owner.get(base)
                if where is None:
                    errors.append(f"{folder}/{n}: includes {inc}, which no source folder holds")
                elif where not in allowed:
                    errors.append(f"{folder}/{n}: includes {inc} of {where}, above its layer")
    return errors, sum(len(v) for v in files.values())


def symbols(archive):
    """(strong definitions, undefined references) of a static library."""
    out = subprocess.run(["nm", "-g", "-P", archive], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2 or parts[0].endswith(":") or line.endswith(":"):
            continue
        name, kind = parts[0], parts[1]
        if kind == "U":
            undefined.add(name)
        elif kind in "TDBRC" and kind.isupper():
            defined.add(name)
    return defined, undefined


def check_symbols(libs):
    table = {folder: symbols(path) for folder, path in libs.items()}
    definer = {}
    for folder, (defined, _) in table.items():
        for s in defined:
            definer.setdefault(s, folder)
    errors = []
    for folder, (defined, undefined) in table.items():
        allowed = closure(folder) | {folder}
        wrong = {}
        for s in undefined - defined:
            where = definer.get(s)
            if where and where not in allowed:
                wrong.setdefault(where, []).append(s)
        for where, names in sorted(wrong.items()):
            shown = subprocess.run(["c++filt"], input="\n".join(sorted(names)[:3]), capture_output=True,
                                   text=True).stdout.split("\n")
            errors.append(f"{folder} needs {len(names)} symbol(s) of {where}, above its layer: "
                          + "; ".join(s for s in shown if s))
    return errors


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--lib", action="append", default=[], help="<folder>=<static library>")
    args = ap.parse_args()
    order = link_order()
    errors, count = check_includes(args.source)
    if count == 0:
        errors.append(f"no sources found under {args.source}")
    libs = {}
    for item in args.lib:
        folder, _, path = item.partition("=")
        if folder not in LAYERS:
            errors.append(f"--lib names an unknown folder: {folder}")
        elif not os.path.isfile(path):
            errors.append(f"library of {folder} not found: {path}")
        else:
            libs[folder] = path
    if libs and not errors:
        errors += check_symbols(libs)
    print("link order, users first:", " ".join(order))
    print(f"{count} source files, {len(libs)} libraries checked")
    for e in errors:
        print("error:", e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
