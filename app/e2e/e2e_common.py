"""What the end-to-end test's backends share: waits that give up with a reason, the tools' runs,
the checks counted, and the comparison of a drawing area with the native export."""

import os
import re
import shutil
import subprocess
import tempfile
import time

# The Wayland app id the program gives its window: its desktop entry's name, from the build.
AppId = os.environ.get("FIELDMAP_APP_ID")

TestUser = "fieldmap-test"
# How long one wait for the program, a display server or a tool may take.
WaitSeconds = 30
# How long the whole test may take: it gives up with a message well before CTest's timeout of
# 300 s, which would stop it without one.
TestSeconds = 200
Deadline = time.monotonic() + TestSeconds

# Mouse buttons, as X11 numbers them.
Left, Right = 1, 3

# The processes the test drives, by name: once one has ended, no wait can succeed.
watched = {}


class GaveUp(RuntimeError):
    """The test cannot go on: a process it drives has ended, or its time is spent."""


def retry(check, seconds=WaitSeconds):
    """Calls check until it returns something true or the time is up; returns its last result.
    Raises GaveUp once a watched process has ended or the test's own time is spent."""
    end = min(time.monotonic() + seconds, Deadline)
    while True:
        result = check()
        if result:
            return result
        for name, process in watched.items():
            if process.poll() is not None:
                raise GaveUp(f"{name} ended with status {process.returncode}")
        if time.monotonic() >= end:
            if end == Deadline:
                raise GaveUp(f"gave up: the test took more than {TestSeconds} s")
            return result
        time.sleep(0.1)


def tool(*arguments, check=False, **options):
    """Runs a command of the X or Wayland tools, which must end within WaitSeconds."""
    arguments = [str(a) for a in arguments]
    try:
        result = subprocess.run(arguments, timeout=WaitSeconds, **options)
    except subprocess.TimeoutExpired:
        raise RuntimeError(f"'{' '.join(arguments)}' did not end within {WaitSeconds} s")
    if check and result.returncode != 0:
        raise RuntimeError(f"'{' '.join(arguments)}' failed with status {result.returncode}")
    return result


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what):
        print(("ok: " if ok else "FAIL: ") + what, flush=True)
        if ok:
            self.passed += 1
        else:
            self.failed += 1


def read_ppm(path):
    """The width, height and RGB bytes of a binary PPM file."""
    with open(path, "rb") as f:
        data = f.read()
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    if not header:
        raise RuntimeError(f"{path} is not a binary PPM file of 8-bit samples")
    return int(header[1]), int(header[2]), data[header.end():]


def expect_export(program, fieldmap, mode, sources, what, checks, covered=()):
    """The drawing area's pixels (the page's canvas, or a window's pixels outside the boxes
    covered, its buttons) equal those of the native program's export of the same map, size and
    sources ({slot: (x, y)})."""
    scratch = tempfile.mkdtemp(prefix="fieldmap-page-")
    try:
        file = os.path.join(scratch, "map.ppm")
        placed = [a for k, (x, y) in sources.items() for a in ("--source", f"{k}={x},{y}")]
        tool(fieldmap, "--export", file, "--map", mode, "--size",
             f"{program.width}x{program.height}", *placed, check=True)
        width, height, rgb = read_ppm(file)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    def uncovered(rgb):
        """The RGB bytes with the covered boxes' pixels set to 0."""
        rgb = bytearray(rgb)
        for left, top, w, h in covered:
            for y in range(top, top + h):
                rgb[3 * (y * width + left):3 * (y * width + left + w)] = bytes(3 * w)
        return rgb

    canvas = program.canvas()
    shown = bytearray(len(canvas) // 4 * 3)
    for c in range(3):
        shown[c::3] = canvas[c::4]
    same = len(canvas) == 4 * width * height and len(rgb) == 3 * width * height \
        and uncovered(shown) == uncovered(rgb) and canvas[3::4] == b"\xff" * (width * height)
    checks.check(same, f"{what}: the canvas's {program.width} x {program.height} pixels "
                 f"equal the native export's ({width} x {height})")
