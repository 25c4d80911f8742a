#!/usr/bin/env python3
"""The real program used as a person would, on a real display server, through one scenario and
one table of expected pixels and captions for both platforms:

- x11: an X server (Xvfb, run by scripts/private-x-server.sh); clicks and keys go through the X
  server with xdotool, pixels are read back one at a time (x11_pixel), and the window is closed
  as a window manager closes it (wm_close). Also checks what only X11 has here: the window icon
  and a second keyboard layout (AZERTY).
- wayland: a native client of sway, headless; pointer and key events come from a VNC client
  through wayvnc's virtual pointer and keyboard, so they reach the program as a real seat's
  would, and pixels are read back with grim. sway refuses to run as root: run as root, the test
  runs the compositor and the program as the unprivileged user fieldmap-test, which it creates
  when missing.

- windows: the Windows program (win32/) under Wine, on an X server of its own as for x11, in a
  Wine prefix of its own; besides the scenario, its pixels after moves at two sizes equal the
  native program's exports outside the buttons.

- chromium, firefox, webkit: the page (web/) in Debian's Chromium or Firefox ESR, headless, or
  in WebKitGTK's MiniBrowser under Xvfb, driven by browser.mjs (puppeteer-core: the DevTools
  protocol, WebDriver BiDi; WebKitWebDriver with X events from xdotool); pixels are read from
  screenshots of the page, not from its canvas. With a native FIELDMAP, the canvas's pixels at
  two sizes are also compared with its exports of the same maps.

The scenario is here; each backend lives in a module of its own (x11_backend.py with the Windows
program, wayland_backend.py, browser_backend.py), and what they share in e2e_common.py.

Usage: e2e_test.py x11 FIELDMAP WM_CLOSE X11_PIXEL
       e2e_test.py windows FIELDMAP.EXE WM_CLOSE X11_PIXEL WINEPREFIX NATIVE_FIELDMAP
       e2e_test.py wayland FIELDMAP [EMULATOR...]   (a cross-built program runs under EMULATOR)
       e2e_test.py chromium|firefox|webkit PAGE [FIELDMAP]   (webkit on an X server of its own)
"""

import os
import subprocess
import sys
import traceback

from browser_backend import (Browser, exact_presses, page_extras, phone, shown_as_drawn,
                             unsupported)
from e2e_common import Checks, Right, WaitSeconds, expect_export, retry
from wayland_backend import Wayland
from x11_backend import X11, Windows, windows_extras


def run(program, checks):
    """The scenario, the same on every platform; the platform's extras where it has them."""
    x11 = isinstance(program, X11)

    def expect_pixel(x, y, want, what):
        got = None

        def shows():
            nonlocal got
            got = program.pixel(x, y)
            return got == want

        retry(shows)
        checks.check(got == want,
                     f"{what}: ({x},{y}) is {want}" + ("" if got == want else f", not {got}"))

    def expect_caption(want):
        got = retry(lambda: program.caption() == want) and want or program.caption()
        checks.check(got == want,
                     f"caption is '{want}'" + ("" if got == want else f", not '{got}'"))

    def first_paint_done():
        colour = program.pixel(300, 200)
        return colour not in (program.Unpainted, "none") and program.pixel(0, 377) == colour \
            and program.pixel(481, 0) == colour

    checks.check((program.width, program.height) == (482, 378),
                 f"client area is 482 x 378 ({program.width} x {program.height})")
    expect_caption("Form1")
    if x11:
        checks.check(retry(program.has_icon), "the window has an icon")
    checks.check(retry(first_paint_done), "blank at start")
    background = program.pixel(300, 200)
    # Two corners of the buttons as the style draws them (rounded or square), before any map.
    corners = {at: retry(lambda: program.pixel(*at) not in (program.Unpainted, "none"))
               and program.pixel(*at) for at in ((48, 16), (218, 40))}

    # Button1 with the pointer: the grey map, exact, with white markers on the three sources.
    # Under load, sway can send a client no pointer event at all for a press made as soon as
    # its new window has shown: there the first press is made again until the map shows.
    for _ in range(3 if isinstance(program, Wayland) else 1):
        program.press(85, 28)
        if retry(lambda: program.pixel(0, 0) == "BABABA", 10):
            break
    expect_pixel(0, 0, "BABABA", "grey map")
    expect_pixel(481, 377, "E7E7E7", "grey map")
    expect_pixel(101, 100, "000000", "grey map")
    for x, y in ((100, 100), (270, 200), (100, 300)):
        expect_pixel(x, y, "FFFFFF", "grey marker")
    expect_pixel(300, 200, "000000", "no marker for slot 4")
    # The buttons stay above the map, which does not show through their corners.
    for (x, y), colour in corners.items():
        expect_pixel(x, y, colour, "a button's corner as before the map")
    expect_caption("Form1")

    # The pointer click gave Button1 the focus; Tab moves it to Button2, Enter clicks it.
    program.key("Tab")
    program.key("Return")
    expect_pixel(196, 100, "FF0000", "threshold map")
    expect_pixel(197, 100, "000000", "threshold map")
    expect_pixel(100, 300, "FFFF00", "threshold marker")
    expect_caption("Form1")

    # A digit chooses a slot; a press on the area moves it and redraws the threshold map.
    program.key("2")
    expect_caption("2")
    program.press(300, 50)
    expect_pixel(300, 50, "FFFF00", "moved source 2 marked")
    expect_pixel(100, 100, "FFFF00", "source 1 still marked")
    checks.check(program.pixel(270, 200) != "FFFF00", "old place of source 2 unmarked")

    # The keypad's digits choose nothing, with Num Lock on (KP_3) or off (KP_Next). Events reach
    # the program in the order sent, so once the press after the keys has drawn, the keys have
    # been handled.
    program.key("KP_3")
    program.key("KP_Next")
    program.key("0")
    program.press(320, 60)
    expect_pixel(320, 60, "FFFF00", "source 2 moved again")
    expect_pixel(100, 300, "FFFF00", "the keypad left source 3 where it was")
    expect_caption("2")

    # Shift+3 types '#' but is the digit key 3; a right press moves like a left one.
    program.key("3", shift=True)
    expect_caption("3")
    program.press(150, 250, Right)
    expect_pixel(150, 250, "FFFF00", "moved source 3 marked")

    if hasattr(program, "set_layout"):
        # On an AZERTY keyboard the number row types '&' unshifted: it is still the digit key 1.
        program.set_layout("fr")
        program.key("ampersand")
        expect_caption("1")
        program.set_layout("us")
        program.key("0")
        expect_caption("1")

    # Tab moves the focus back to Button1; the keypad's Enter clicks it.
    program.key("Tab")
    program.key("KP_Enter")
    expect_pixel(150, 250, "FFFFFF", "keypad Enter drew the grey map")
    expect_pixel(320, 60, "FFFFFF", "grey marker of moved source 2")

    # A double-click moves the source (twice, to the same place).
    program.key("1")
    expect_caption("1")
    program.double_click(60, 200)
    expect_pixel(60, 200, "FFFFFF", "double-click moved source 1")
    checks.check(program.pixel(100, 100) != "FFFFFF", "old place of source 1 unmarked")

    # While a left press made on the area is held, a right press outside the window still
    # reaches the area: the source moves outside and its marker is clipped away.
    program.key("3")
    expect_caption("3")
    program.hold_left(10, 300)
    expect_pixel(10, 300, "FFFFFF", "left press moved source 3")
    program.right_click_outside_then_release()
    checks.check(retry(lambda: program.pixel(10, 300) not in ("FFFFFF", "none")),
                 "a right press outside while the left is held moved source 3 out of the area")
    checks.check(program.process.poll() is None, "the program is still running")

    # Hidden and shown again, the window still shows the map.
    corner = program.pixel(0, 0)
    far_corner = program.pixel(481, 377)
    program.hide_and_show()
    expect_pixel(60, 200, "FFFFFF", "map kept over hiding and showing")
    expect_pixel(0, 0, corner, "map kept over hiding and showing")

    # A new size clears the area to the background until the next map covers it.
    program.resize(600, 450)
    checks.check((program.width, program.height) == (600, 450),
                 f"resized to 600 x 450 ({program.width} x {program.height})")
    expect_pixel(0, 0, background, "cleared after resize")
    expect_pixel(599, 449, background, "cleared after resize")
    expect_pixel(60, 200, background, "cleared after resize")
    program.press(85, 28)
    expect_pixel(0, 0, corner, "grey map after resize")
    expect_pixel(481, 377, far_corner, "grey map after resize")
    checks.check(retry(lambda: program.pixel(599, 449) not in (background, "none")),
                 "the new part of the area is drawn")

    # Closing the window as a window manager or the compositor does ends the program with 0.
    program.close()
    try:
        status = program.process.wait(WaitSeconds)
    except subprocess.TimeoutExpired:
        status = "still running"
    checks.check(status == 0, f"closing the window exits with status 0 ({status})")


def compare_with_export(program, fieldmap, checks, covered=()):
    """Maps drawn through the buttons, keys and presses, at two sizes: the drawing area shows
    the native program's export of the same map, size and sources."""
    sources = {}

    def move(slot, x, y):
        program.key(str(slot))
        program.press(x, y)
        sources[slot] = (x, y)

    program.press(180, 28)
    move(2, 300, 50)
    expect_export(program, fieldmap, "threshold", sources, "threshold map, source 2 moved", checks,
                  covered)
    if hasattr(program, "move_to_origin"):
        program.move_to_origin()
    program.resize(1920, 1080)
    move(3, 1700, 900)
    expect_export(program, fieldmap, "threshold", sources,
                  "threshold map at 1920 x 1080, source 3 moved", checks, covered)
    program.press(85, 28)
    move(1, 1919, 1079)
    expect_export(program, fieldmap, "grey", sources,
                  "grey map at 1920 x 1080, source 1 moved to the last pixel", checks, covered)


def main():
    arguments = sys.argv[1:]
    browsers = ("chromium", "firefox", "webkit")
    if len(arguments) < 2 or arguments[0] not in ("x11", "windows", "wayland") + browsers \
            or (arguments[0] == "x11" and len(arguments) != 4) \
            or (arguments[0] == "windows" and len(arguments) != 6) \
            or (arguments[0] in browsers and len(arguments) > 3):
        print(__doc__)
        return 2
    checks = Checks()
    program = None
    try:
        if arguments[0] == "x11":
            program = X11([arguments[1]], *arguments[2:])
        elif arguments[0] == "windows":
            program = Windows(os.path.abspath(arguments[1]), *arguments[2:5])
        elif arguments[0] == "wayland":
            program = Wayland(os.path.abspath(arguments[1]), arguments[2:])
        else:
            program = Browser(arguments[0], os.path.abspath(arguments[1]))
        run(program, checks)
        if arguments[0] in browsers:
            page = os.path.abspath(arguments[1])
            program.stop()
            program = Browser(arguments[0], page)
            page_extras(program, checks)
            unsupported(arguments[0], page, checks)
        if arguments[0] == "windows":
            program.stop()
            program = Windows(os.path.abspath(arguments[1]), *arguments[2:5])
            compare_with_export(program, os.path.abspath(arguments[5]), checks,
                                covered=[(48, 16, 75, 25), (144, 16, 75, 25)])
            program.stop()
            program = None
            windows_extras(lambda dpi: Windows(os.path.abspath(arguments[1]), *arguments[2:5],
                                               dpi=dpi), os.path.abspath(arguments[5]), checks)
        if arguments[0] in browsers and len(arguments) == 3:
            if not os.access(arguments[2], os.X_OK):
                raise RuntimeError(f"no native program at {arguments[2]}: build the default "
                                   "preset first")
            program.stop()
            program = Browser(arguments[0], page)
            compare_with_export(program, os.path.abspath(arguments[2]), checks)
            if arguments[0] == "chromium":
                # Only Chromium presses between CSS pixels and emulates a touch screen: Firefox's
                # WebDriver rounds a pointer's position to whole CSS pixels and has no touch;
                # WebKitGTK has no touch and its display scale is set for the process, whole.
                exact_presses(program, checks)
                phone(page, os.path.abspath(arguments[2]), checks)
            if arguments[0] == "firefox":
                shown_as_drawn(program, checks)
    except RuntimeError as error:
        checks.check(False, str(error))
    except Exception as error:
        traceback.print_exc()
        checks.check(False, f"{type(error).__name__}: {error}")
    finally:
        if program:
            if checks.failed:
                print("--- fieldmap output:\n" + program.output())
            program.stop()
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
