#!/usr/bin/env python3
"""The window's every device pixel on an X server at scales 1.75 and 3, at window sizes where
Qt's backing store falls a device pixel short of the window (its last column or row): before a
map, the window shows the background all over; after the grey map, each device pixel shows the
export's pixel under its centre (the lower one on a tie), a device pixel that the drawing area's
edge cuts shows its last pixel, and one wholly past the area the background. The sizes follow
one another so that a window grown and one shrunk over pixels drawn before are both met, and
one grown by a device pixel with no change of its size in its own coordinates.

Usage: window_edge_test.py FIELDMAP WM_CLOSE X11_PIXEL   (under scripts/private-x-server.sh,
with a screen of at least 1610 x 1245, where the window at scale 3 fits)
"""

import math
import os
import shutil
import sys
import tempfile
import traceback
from fractions import Fraction

from e2e_common import Checks, read_ppm, retry, tool
from x11_backend import X11

# Scale, then the window's device sizes in turn; each size has a short last column or row or both.
Cases = (
    ("1.75", ((776, 664), (482, 657), (300, 293), (845, 664), (846, 664))),
    ("3", ((1447, 1135), (301, 379), (1000, 961))),
)

# The buttons' boxes in the window's coordinates, which the comparison leaves out.
Buttons = ((48, 16, 75, 25), (144, 16, 75, 25))


def map_pixel(device, scale):
    """The map pixel under the device pixel's centre, the lower one on a tie."""
    return math.ceil(Fraction(2 * device + 1, 2) / scale) - 1


def logical(device, scale):
    """The window's size in its own coordinates, as Qt rounds it from the device size."""
    return math.floor(device / scale + Fraction(1, 2))


def expected_window(width, height, scale, export, background):
    """The device pixels the window should show: the export's under the rule, the background
    past the drawing area's device pixels (its size times the scale, rounded up)."""
    w, h = logical(width, scale), logical(height, scale)
    reach_x, reach_y = math.ceil(w * scale), math.ceil(h * scale)
    columns = [min(map_pixel(x, scale), w - 1) for x in range(width)]
    out = bytearray()
    for y in range(height):
        if y >= reach_y:
            out += background * width
            continue
        row = export[3 * w * min(map_pixel(y, scale), h - 1):][:3 * w]
        for x in range(width):
            out += row[3 * columns[x]:3 * columns[x] + 3] if x < reach_x else background
    return bytes(out)


def without_buttons(rgb, width, scale):
    """The RGB bytes with the buttons' device pixels (and one more around them) set to 0."""
    rgb = bytearray(rgb)
    height = len(rgb) // (3 * width)
    for left, top, w, h in Buttons:
        x0, x1 = math.floor(left * scale) - 1, min(math.ceil((left + w) * scale) + 1, width)
        if x0 >= x1:
            continue
        for y in range(max(math.floor(top * scale) - 1, 0),
                       min(math.ceil((top + h) * scale) + 1, height)):
            rgb[3 * (y * width + x0):3 * (y * width + x1)] = bytes(3 * (x1 - x0))
    return bytes(rgb)


def shown(program):
    canvas = program.canvas()
    rgb = bytearray(len(canvas) // 4 * 3)
    for c in range(3):
        rgb[c::3] = canvas[c::4]
    return bytes(rgb)


def check_scale(fieldmap, tools, scale_text, sizes, scratch, checks):
    scale = Fraction(scale_text)
    program = X11([fieldmap], *tools, env=dict(os.environ, QT_SCALE_FACTOR=scale_text))
    try:
        # The drawing area's background, read once the window has painted, before any map (a
        # pixel read after a resize could still be the map of the size before).
        inside = (program.width // 2, program.height // 2)
        retry(lambda: program.pixel(*inside) not in (X11.Unpainted, "none"))
        background = bytes.fromhex(program.pixel(*inside))
        def expect_shown(width, height, expected, what):
            """The window's device pixels outside the buttons equal expected's, or come to."""
            expected = without_buttons(expected, width, scale)
            actual = []
            ok = retry(lambda: actual.append(without_buttons(shown(program), width, scale))
                       or actual[-1] == expected)
            wrong = [] if ok else [
                (i // 3 % width, i // 3 // width) for i in range(0, len(expected), 3)
                if actual[-1][i:i + 3] != expected[i:i + 3]]
            checks.check(ok, what + ("" if ok else f"; {len(wrong)} differ, first {wrong[:4]}, "
                                     f"last {wrong[-4:]}"))

        drawn = None  # the logical size of the map shown, and its export
        for width, height in sizes:
            program.resize(width, height)
            what = f"at scale {scale_text}, {width} x {height} device pixels"
            if (program.width, program.height) != (width, height):
                checks.check(False, f"{what}: the window is {program.width} x {program.height}")
                continue
            size = (logical(width, scale), logical(height, scale))
            if drawn and drawn[0] == size:
                # A device pixel more, the same size in the window's coordinates: the map stays.
                expect_shown(width, height,
                             expected_window(width, height, scale, drawn[1], background),
                             f"{what}, the same map's size: every device pixel shows the map")
            else:
                # A new size shows the background all over until the next map.
                expect_shown(width, height, background * (width * height),
                             f"{what}, after the resize: every device pixel shows the background "
                             f"#{background.hex()}")

            program.key("Return")
            centre = (width // 2, height // 2)
            retry(lambda: program.pixel(*centre) != background.hex().upper())
            file = os.path.join(scratch, "map.ppm")
            tool(fieldmap, "--export", file, "--size", f"{size[0]}x{size[1]}", check=True)
            export = read_ppm(file)[2]
            drawn = (size, export)
            expect_shown(width, height, expected_window(width, height, scale, export, background),
                         f"{what}, grey map: every device pixel shows the export's "
                         f"({size[0]} x {size[1]}) pixel under it, the background past it")
    finally:
        program.stop()


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    fieldmap, tools = os.path.abspath(sys.argv[1]), sys.argv[2:]
    checks = Checks()
    scratch = tempfile.mkdtemp(prefix="fieldmap-edge-")
    try:
        for scale_text, sizes in Cases:
            check_scale(fieldmap, tools, scale_text, sizes, scratch, checks)
    except Exception as error:
        traceback.print_exc()
        checks.check(False, f"{type(error).__name__}: {error}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
