"""What a run may replace, and what a failed run leaves on disk.

One table of cases, each a conversion of a real sample into an output that
is set up beforehand (a missing folder, /dev/full, a FIFO, a symbolic link,
a folder in the way, a full file system, a multi-view run that fails part
way). For each: the exit code, a message naming the file and the cause, and
the files on disk afterwards (outputs parsed by real tools where written,
earlier files untouched where not, no temporary files left).

A full file system is a small tmpfs when mounting works, else a file-size
limit (RLIMIT_FSIZE with SIGXFSZ ignored): both make writes fail as a full
disk does, also for root, for whom permission-based failures do not happen.
"""
import os
import pathlib
import resource
import signal
import stat
import subprocess
import sys
import xml.dom.minidom

import e2e_common

# Bytes a file may grow to under the file-size limit; smaller than every
# output of the sample, larger than the program's own small files.
FILE_SIZE_LIMIT = 20000
# The tmpfs size: room for the first views of the multi-view run, not all.
TMPFS_SIZE = "140k"


def limited_file_size():
    """Child set-up: writes beyond the limit fail with EFBIG instead of
    killing the program."""
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))


class FullDisk:
    """A folder on a file system that fills up: a small tmpfs when it can be
    mounted, else an ordinary folder with the file-size limit on the run."""

    def __init__(self, path):
        self.path = e2e_common.fresh_folder(path)
        self.mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={TMPFS_SIZE}", "tmpfs", str(path)],
                                      capture_output=True).returncode == 0
        self.preexec = None if self.mounted else limited_file_size

    def close(self):
        if self.mounted:
            subprocess.run(["umount", str(self.path)], capture_output=True)


def run(program, sample, out, options, workdir, preexec=None):
    return subprocess.run([program, str(sample), str(out), *options, "-Q"], cwd=workdir, capture_output=True,
                          text=True, errors="replace", timeout=120, preexec_fn=preexec)


def left_over_temporaries(folder):
    return [p.name for p in pathlib.Path(folder).iterdir() if p.name.startswith(".") or p.name.endswith(".part")]


def svg_parses(path):
    try:
        xml.dom.minidom.parse(str(path))
        return True
    except Exception:  # noqa: BLE001 - any parse failure is the finding
        return False


def main():
    args = e2e_common.arguments()
    program = args.program
    work = e2e_common.fresh_folder(args.workdir)
    samples = pathlib.Path(args.samples).resolve()
    dxf = samples / "dxf" / "sample_AC1015_ascii.dxf"
    dwg = samples / "dwg" / "sample_AC1015.dwg"
    problems = e2e_common.Failures()
    for needed in (dxf, dwg):
        if not needed.is_file():
            problems.fail(f"sample missing: {needed}")
    if problems:
        return problems.report("output safety")

    full = FullDisk(work / "full")
    try:
        older = {name: f"older {name}".encode() for name in (
            "multi.svg", "multi__ModelSpace.svg", "multi__PaperSpace.svg", "multi__View01.svg",
            "multi__Layout01.svg", "multi__Layout02.svg", "multi__Layout03.svg")}

        # Each case: name, input, output (relative to its own folder), options, set-up of the folder, expected
        # exit code, texts the output must print, check of the folder afterwards.
        def setup_none(d):
            pass

        def setup_fifo(d):
            os.mkfifo(d / "pipe.pdf")

        def setup_folder(d, name):
            (d / name).mkdir()

        def setup_link_to_full(d):
            (d / "dev.svg").symlink_to("/dev/full")

        def setup_link_to_file(d):
            (d / "real").mkdir()
            (d / "real" / "plan.svg").write_bytes(b"older")
            os.chmod(d / "real" / "plan.svg", 0o640)
            (d / "link.svg").symlink_to("real/plan.svg")

        def setup_older(d, names):
            for name in names:
                (d / name).write_bytes(older.get(name, b"older " + name.encode()))

        def unchanged(d, names):
            return all((d / n).read_bytes() == older.get(n, b"older " + n.encode()) for n in names)

        def linked_file_written(d):
            real = d / "real" / "plan.svg"
            return ((d / "link.svg").is_symlink() and svg_parses(real) and
                    stat.S_IMODE(real.stat().st_mode) == 0o640 and sorted(os.listdir(d / "real")) == ["plan.svg"])

        cases = [
            ("missing folder", dxf, "missing/plan.svg", ["-SVG"], setup_none, 2,
             ["Output File Open Error", "cannot create missing/plan.svg: No such file or directory"],
             lambda d: not (d / "missing").exists()),
            ("/dev/full as raster output", dxf, "/dev/full", ["-PNG"], setup_none, 2,
             ["will not replace /dev/full: it is a device, not a regular file"],
             lambda d: stat.S_ISCHR(os.stat("/dev/full").st_mode)),
            ("link to /dev/full", dxf, "dev.svg", ["-SVG"], setup_link_to_full, 2,
             ["will not replace dev.svg: it is a device, not a regular file"],
             lambda d: (d / "dev.svg").is_symlink() and stat.S_ISCHR(os.stat("/dev/full").st_mode)),
            ("FIFO", dxf, "pipe.pdf", ["-PDF"], setup_fifo, 2, ["will not replace pipe.pdf: it is a FIFO"],
             lambda d: stat.S_ISFIFO(os.lstat(d / "pipe.pdf").st_mode)),
            ("folder in the way of a script", dxf, "plan.js", ["-JS"], lambda d: setup_folder(d, "plan.js"), 2,
             ["will not replace plan.js: it is a folder"], lambda d: (d / "plan.js").is_dir()),
            ("folder in the way of a DXF", dwg, "plan.dxf", ["-F=DXF"], lambda d: setup_folder(d, "plan.dxf"), 2,
             ["will not replace plan.dxf: it is a folder"], lambda d: (d / "plan.dxf").is_dir()),
            ("link to a file", dxf, "link.svg", ["-SVG"], setup_link_to_file, 0, [], linked_file_written),
            ("raster on a full disk", dxf, "plan.png", ["-PNG"], lambda d: setup_older(d, ["plan.png"]), 2,
             ["cannot write plan.png: "], lambda d: unchanged(d, ["plan.png"])),
            ("PDF on a full disk", dxf, "plan.pdf", ["-PDF"], lambda d: setup_older(d, ["plan.pdf"]), 2,
             ["PDF File Not Written: plan.pdf: "], lambda d: unchanged(d, ["plan.pdf"])),
            ("all views on a full disk", dxf, "multi.svg", ["-SVG", "-ALL"], lambda d: setup_older(d, older), 2,
             ["cannot write multi"], lambda d: unchanged(d, older) and sorted(os.listdir(d)) == sorted(older)),
        ]
        # Single files meet the file-size limit; the multi-view run meets the full disk.
        size_limited = {"raster on a full disk", "PDF on a full disk"}
        for index, (name, sample, out, options, setup, code, texts, after) in enumerate(cases):
            on_full = name == "all views on a full disk"
            folder = full.path if on_full else work / f"case{index}"
            if not on_full:
                folder.mkdir()
            setup(folder)
            preexec = full.preexec if on_full else limited_file_size if name in size_limited else None
            try:
                proc = run(program, sample, out, options, folder, preexec)
            except subprocess.TimeoutExpired:
                problems.fail(f"{name}: the run hung")
                continue
            problems.check(proc.returncode == code, f"{name}: exit {proc.returncode}, expected {code}", proc)
            for text in texts:
                problems.check(text in proc.stdout, f"{name}: no message {text!r}", proc)
            problems.check(after(folder), f"{name}: the files afterwards are wrong: {sorted(os.listdir(folder))}",
                           proc)
            problems.check(not left_over_temporaries(folder),
                           f"{name}: temporary files left: {left_over_temporaries(folder)}", proc)
        # The multi-view run fills the disk only after some views were written.
        if full.mounted:
            proc = run(program, dxf, "multi.svg", ["-SVG", "-ALL"], work / "case0")
            sizes = sorted(p.stat().st_size for p in (work / "case0").glob("multi*.svg"))
            problems.check(len(sizes) == len(older) and sizes[0] < 140000 < sum(sizes),
                           f"the multi-view outputs no longer overflow the small disk part way: {sizes}", proc)
    finally:
        full.close()
    how = "a small tmpfs" if full.mounted else "a file-size limit"
    return problems.report(f"output safety ({how} as the full disk)")


if __name__ == "__main__":
    sys.exit(main())
