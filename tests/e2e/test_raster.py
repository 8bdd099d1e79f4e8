"""Raster output of every DXF sample as PNG, JPEG and GIF, in model space and
for a layout. Each image is decoded by netpbm's decoders (pngtopnm, jpegtopnm,
giftopnm); it must have the requested size, the background the background
option asks for in its corners, and show the drawing (drawn pixels spread
over the picture). Auto-trim removes the border; the grey option gives a
grey image; a failed save leaves the previous output untouched and fails
the run with exit code 2.
"""
# ctest-label: slow
import concurrent.futures
import pathlib
import resource
import signal
import subprocess
import sys

import e2e_common

DECODERS = {".png": "pngtopnm", ".jpg": "jpegtopnm", ".gif": "giftopnm"}
FORMAT_OPTION = {".png": "-PNG", ".jpg": "-JPG", ".gif": "-GIF"}
WIDTH, HEIGHT = 600, 400


class Image:
    """A decoded picture: its netpbm kind, size and pixel bytes."""

    def __init__(self, kind, width, height, data):
        self.kind, self.width, self.height, self.data = kind, width, height, data

    def pixel(self, x, y):
        if self.kind == "P6":
            i = (y * self.width + x) * 3
            return tuple(self.data[i:i + 3])
        if self.kind == "P5":
            v = self.data[y * self.width + x]
            return (v, v, v)
        stride = (self.width + 7) // 8
        bit = self.data[y * stride + (x >> 3)] & (0x80 >> (x & 7))
        return (0, 0, 0) if bit else (255, 255, 255)

    def corners(self):
        w, h = self.width - 1, self.height - 1
        return [self.pixel(0, 0), self.pixel(w, 0), self.pixel(0, h), self.pixel(w, h)]

    def border(self):
        w, h = self.width, self.height
        return ([self.pixel(x, 0) for x in range(w)] + [self.pixel(x, h - 1) for x in range(w)] +
                [self.pixel(0, y) for y in range(h)] + [self.pixel(w - 1, y) for y in range(h)])

    def is_grey(self):
        if self.kind != "P6":
            return True
        d = self.data
        return d[0::3] == d[1::3] == d[2::3]


def decode(path):
    """The image file decoded by netpbm."""
    pnm = subprocess.run([DECODERS[path.suffix], str(path)], capture_output=True, check=True).stdout
    fields, pos = [], 0
    wanted = 4
    while len(fields) < wanted:
        while pnm[pos:pos + 1].isspace():
            pos += 1
        if pnm[pos:pos + 1] == b"#":
            pos = pnm.index(b"\n", pos) + 1
            continue
        end = pos
        while not pnm[end:end + 1].isspace():
            end += 1
        fields.append(pnm[pos:end])
        pos = end
        if fields[0] == b"P4":
            wanted = 3
    pos += 1
    return Image(fields[0].decode(), int(fields[1]), int(fields[2]), pnm[pos:])


def near(a, b, tolerance):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def drawn_share_and_cells(image, background, tolerance, step=2):
    """Share of pixels (on a grid of every `step`-th pixel) that differ from
    the background, and how many of the 8 x 8 cells of the picture hold one."""
    drawn, seen, cells = 0, 0, set()
    for y in range(0, image.height, step):
        for x in range(0, image.width, step):
            seen += 1
            if not near(image.pixel(x, y), background, tolerance):
                drawn += 1
                cells.add((x * 8 // image.width, y * 8 // image.height))
    return drawn / seen, len(cells)


def convert(program, workdir, sample, out, options):
    result = e2e_common.run(program, [str(sample), str(out), FORMAT_OPTION[out.suffix], "-Q", *options], workdir)
    return result


def check_sample(program, workdir, sample):
    problems = e2e_common.Failures()
    stem = sample.stem
    for suffix in (".png", ".jpg", ".gif"):
        tolerance = 40 if suffix == ".jpg" else 8
        for space, options in (("model", ["-MODEL"]), ("layout", ["-LAYOUT=Layout1"])):
            out = workdir / f"{stem}_{space}{suffix}"
            result = convert(program, workdir, sample, out, [*options, f"-WIDTH={WIDTH}", f"-HEIGHT={HEIGHT}"])
            if result.returncode != 0 or not out.exists():
                problems.append(f"{out.name}: exit {result.returncode}\n{result.stdout[-600:]}")
                continue
            image = decode(out)
            # A GIF whose palette holds only greys decodes as a grey image.
            if image.kind != "P6" and not (suffix == ".gif" and image.kind == "P5"):
                problems.append(f"{out.name}: a colour image was expected, got {image.kind}")
            if (image.width, image.height) != (WIDTH, HEIGHT):
                problems.append(f"{out.name}: size {image.width}x{image.height}, expected {WIDTH}x{HEIGHT}")
                continue
            background = (255, 255, 255)  # the default background option is white
            for corner in image.corners():
                if not near(corner, background, tolerance):
                    problems.append(f"{out.name}: corner {corner} is not the background {background}")
                    break
            if space != "model" or suffix != ".png":
                continue
            share, cells = drawn_share_and_cells(image, background, tolerance)
            # The model space of every sample covers about 2 % of the picture
            # and 16 (R12) to 22 of its 64 cells; the bounds leave room for
            # font and antialiasing differences, not for an empty, blackened
            # or shrunken picture.
            if not (0.01 < share < 0.04 and 13 <= cells <= 28):
                problems.append(f"{out.name}: the drawing is not shown (share {share:.4f}, cells {cells})")
    return problems


def check_options(program, workdir, sample):
    problems = e2e_common.Failures()
    # Backgrounds: black and white corners.
    for option, colour in (("-B=0", (0, 0, 0)), ("-B=1", (255, 255, 255)), ("-BLACK", (0, 0, 0))):
        out = workdir / f"bg{option.strip('-=')}.png"
        result = convert(program, workdir, sample, out, ["-MODEL", option, f"-WIDTH={WIDTH}", f"-HEIGHT={HEIGHT}"])
        if result.returncode != 0:
            problems.append(f"{option}: exit {result.returncode}")
            continue
        corner = decode(out).corners()[0]
        if not near(corner, colour, 2):
            problems.append(f"{option}: corner {corner}, expected {colour}")

    # Auto-trim crops the border of a black background too.
    for option, colour in (("-B=1", (255, 255, 255)), ("-B=0", (0, 0, 0))):
        out = workdir / f"trim{option[3:]}.png"
        result = convert(program, workdir, sample, out, ["-MODEL", "-AUTOTRIM", option, f"-WIDTH={WIDTH}", f"-HEIGHT={HEIGHT}"])
        if result.returncode != 0:
            problems.append(f"auto-trim {option}: exit {result.returncode}")
            continue
        image = decode(out)
        if image.width >= WIDTH and image.height >= HEIGHT:
            problems.append(f"auto-trim {option}: not trimmed ({image.width}x{image.height})")
        if all(near(px, colour, 2) for px in image.border()):
            problems.append(f"auto-trim {option}: a whole border of background is left")

    # Grey gives a grey image, for PNG and GIF alike.
    for suffix in (".png", ".gif"):
        out = workdir / f"grey{suffix}"
        result = convert(program, workdir, sample, out, ["-MODEL", "-GREY", f"-WIDTH={WIDTH}", f"-HEIGHT={HEIGHT}"])
        if result.returncode != 0:
            problems.append(f"grey {suffix}: exit {result.returncode}")
            continue
        if not decode(out).is_grey():
            problems.append(f"grey {suffix}: coloured pixels in a grey image")

    # A save that cannot happen fails the run and keeps the previous output:
    # a file-size limit makes the write fail as a full disk does, for root too.
    target = workdir / "keep.png"
    target.write_bytes(b"previous")

    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

    result = subprocess.run([program, str(sample), str(target), "-PNG", "-Q", "-MODEL"], cwd=workdir,
                            capture_output=True, text=True, errors="replace", timeout=300, preexec_fn=limited)
    if result.returncode != 2:
        problems.append(f"failed save: exit {result.returncode}, expected 2")
    if "cannot write " + str(target) not in result.stdout:
        problems.append(f"failed save: no message naming the file\n{result.stdout[-600:]}")
    if target.read_bytes() != b"previous":
        problems.append("failed save: the previous output was changed")
    leftovers = [p.name for p in workdir.rglob(".*.part")]
    if leftovers:
        problems.append(f"temporary files left behind: {leftovers}")
    return problems


def main():
    args = e2e_common.arguments()
    program = args.program
    workdir = pathlib.Path(args.workdir)
    workdir.mkdir(parents=True, exist_ok=True)
    samples_dir = pathlib.Path(args.samples).resolve()
    samples = sorted((samples_dir / "dxf").glob("*.dxf"))
    if not samples:
        print("no samples found")
        return 1

    problems = e2e_common.Failures()
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for found in pool.map(lambda s: check_sample(program, workdir, s), samples):
            problems.extend(found)
    problems.extend(check_options(program, workdir, samples_dir / "dxf" / "sample_AC1032_ascii.dxf"))
    return problems.report(f"{len(samples)} samples")


if __name__ == "__main__":
    sys.exit(main())
