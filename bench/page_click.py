#!/usr/bin/env python3
"""Not a test: the time from a press on the page's drawing area to the new map's last pixel on
the canvas and to the next frame, in Chromium and Firefox ESR (headless, through
app/e2e/browser.mjs), beside the native build's work for the same press (page_press), in turns
size by size. Each press comes after a rest of 50 ms, as a person's clicks come, moves source 1
and draws the grey map again. A listener put on the page (app/e2e/press_timings.mjs) measures
from the press event's time stamp to the end of the page's handler, which ends with
putImageData, and to the next animation frame's start.

Given several pages (builds to compare), runs them in turns on the same presses.

Usage: page_click.py [--presses N] PAGE_PRESS PAGE [PAGE...]   prints medians in milliseconds.
"""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "e2e"))
from e2e_test import Browser  # noqa: E402

Sizes = ((482, 378), (1920, 1080), (3840, 2160))


def browser_presses(name, page, width, height, presses):
    """Medians of press to canvas and press to frame, and the browser's version."""
    browser = Browser(name, page)
    try:
        version = browser.call("version")
        browser.resize(width, height)
        browser.press(85, 28)
        browser.key("1")
        browser.call("watchPresses")
        to_canvas, to_frame = [], []
        last = None
        for i in range(presses):
            time.sleep(0.05)
            browser.press(width // 2 if i % 2 else width // 3, height // 2)
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                timings = browser.call("timings")
                if timings and timings["frame"] is not None and timings != last:
                    break
                time.sleep(0.01)
            else:
                raise RuntimeError(f"{name}: no frame after press {i}")
            last = timings
            to_canvas.append(timings["canvas"] - timings["press"])
            to_frame.append(timings["frame"] - timings["press"])
        return statistics.median(to_canvas), statistics.median(to_frame), version
    finally:
        browser.stop()


def main():
    arguments = sys.argv[1:]
    presses = 21
    if arguments[:1] == ["--presses"] and len(arguments) > 1:
        presses = int(arguments[1])
        arguments = arguments[2:]
    if len(arguments) < 2:
        print(__doc__)
        return 2
    native, pages = arguments[0], [os.path.abspath(p) for p in arguments[1:]]
    rows = []
    versions = {}
    for width, height in Sizes:
        native_ms = subprocess.run([native, str(width), str(height), str(presses)], check=True,
                                   capture_output=True, text=True).stdout.strip()
        for number, page in enumerate(pages, 1):
            row = [f"{width}x{height}"] + ([f"page {number}"] if len(pages) > 1 else [])
            for name in ("chromium", "firefox"):
                canvas, frame, versions[name] = browser_presses(name, page, width, height,
                                                                presses)
                row += [f"{canvas:.1f}", f"{frame:.1f}"]
            row.append(native_ms)
            rows.append(row)
            print(" ".join(row), file=sys.stderr, flush=True)
    print(f"Medians of {presses} presses, in ms; {versions['chromium']}, {versions['firefox']}")
    print()
    print("| size |" + (" page |" if len(pages) > 1 else "")
          + " Chromium: to canvas | to frame | Firefox: to canvas | to frame "
          "| native press + paint |")
    print("|---|---|---|---|---|---|" + ("---|" if len(pages) > 1 else ""))
    for row in rows:
        print("| " + " | ".join(row) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
