#!/usr/bin/python3
"""The program as a screen reader sees it, through AT-SPI: the window is a frame named by its
caption, with its children top-most first; the drawing area is an image whose description
states the map, its size, the sources and the chosen slot, and the buttons sit in a tool bar
named with the same sentence; the buttons say which map they draw; the hit test finds the
widget on top; a slot chosen, a map drawn, a source moved and a press that moves nothing are
each announced by a notification shown, with the description-change and (for the caption)
name-change events.

Run on an X server of its own and a private session bus, with Debian's Python, which has
pyatspi:
    scripts/private-x-server.sh 1280x1024 dbus-run-session -- /usr/bin/python3 atspi_test.py FIELDMAP
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

WaitSeconds = 30
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_for(what, find):
    deadline = time.monotonic() + WaitSeconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    sys.exit("timed out waiting for " + what)


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name and app.childCount > 0:
            return app
    return None


def events_during(action, event_types, done):
    """Runs action, then records the events of those types until done(events) holds."""
    events = []

    def record(event):
        events.append((event.type, event.source.getRoleName(), event.source.name,
                       event.source.description, event.detail1))
        if done(events):
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(record, *event_types)
    GLib.timeout_add(100, lambda: action() and False)
    GLib.timeout_add(WaitSeconds * 1000, lambda: pyatspi.Registry.stop() and False)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(record, *event_types)
    return events


def announced(message):
    """Whether the events hold a notification shown with that name."""
    return lambda events: any(
        kind.startswith("object:state-changed:showing") and role == "notification"
        and name == message and shown == 1 for kind, role, name, _, shown in events)


def main():
    program = sys.argv[1:]
    display = os.environ.get("FIELDMAP_PRIVATE_X")
    if not display:
        sys.exit("run under scripts/private-x-server.sh, not on a real display")
    scratch = tempfile.mkdtemp()
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=scratch,
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("WAYLAND_DISPLAY", None)
    app_process = subprocess.Popen(program, env=env)
    try:
        run(display, app_process)
    finally:
        app_process.terminate()
        app_process.wait()
        bus.terminate()
        bus.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


def run(display, app_process):
    # Qt names the application after the program's file.
    name = os.path.basename(app_process.args[-1])
    app = wait_for("the program on the accessibility bus", lambda: find_app(name))
    frame = app[0]
    check(frame.getRoleName() == "frame", f"the window is a frame ({frame.getRoleName()})")
    check(frame.name == "Form1", f"the frame is named by the caption ({frame.name!r})")

    nodes = list(descendants(frame))
    images = [n for n in nodes if n.getRoleName() == "image"]
    buttons = {n.name: n for n in nodes if n.getRoleName() == "push button"}
    notifications = [n for n in nodes if n.getRoleName() == "notification"]
    check(len(images) == 1 and images[0].name == "Field map", "the drawing area is an image "
          f"named 'Field map' ({[(n.getRoleName(), n.name) for n in nodes]})")
    if not images:
        return
    area = images[0]
    check(area.description == "No map drawn yet, 482 by 378 pixels, origin top left; source 1 at "
          "100, 100; 2 at 270, 200; 3 at 100, 300; no slot chosen.",
          f"its description at start ({area.description!r})")
    for caption, map_name in (("Button1", "grey map"), ("Button2", "threshold map")):
        named = [b for name, b in buttons.items() if caption in name]
        check(len(named) == 1 and map_name in named[0].name.lower()
              and map_name not in named[0].description.lower(),
              f"{caption} keeps its caption and says it draws the {map_name}, once ({list(buttons)})")

    # Top-most first: the notification, the buttons' bar (Button2 over Button1), the image.
    children = [(c.getRoleName(), c.name) for c in frame]
    check([role for role, _ in children] == ["notification", "tool bar", "image"],
          f"the frame's children, top-most first ({children})")
    bars = [n for n in nodes if n.getRoleName() == "tool bar"]
    if bars:
        bar = bars[0]
        check([b.name for b in bar] == ["Button2, threshold map", "Button1, grey map"]
              and all(b.parent == bar and b.getIndexInParent() == i for i, b in enumerate(bar)),
              f"the bar holds the buttons, top-most first ({[b.name for b in bar]})")
        check(bar.name == area.description, f"the bar is named as the map is described ({bar.name!r})")
    check(len(notifications) == 1, "one notification")
    notification = notifications[0]
    states = notification.getState()
    check(not states.contains(pyatspi.STATE_FOCUSABLE)
          and not states.contains(pyatspi.STATE_SHOWING), "it can take no focus, and is not shown")

    # The hit test, in screen coordinates, finds what lies on top.
    x, y = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[:2]
    for point, expected in (((85, 28), "Button1"), ((181, 28), "Button2"), ((300, 200), "Field map"),
                            ((133, 28), "Field map"), ((0, 0), "Field map"), ((481, 377), "Field map")):
        hit = frame.queryComponent().getAccessibleAtPoint(x + point[0], y + point[1],
                                                          pyatspi.DESKTOP_COORDS)
        check(hit is not None and expected in hit.name,
              f"at {point}: {expected} ({hit.name if hit else None})")

    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Form1$"],
                            env={"DISPLAY": display}, capture_output=True, text=True).stdout.split()[0]

    def xdotool(*arguments):
        subprocess.run(["xdotool", *arguments], env={"DISPLAY": display}, check=True)
        return True

    xdotool("windowfocus", "--sync", window)
    types = ["object:state-changed:showing", "object:property-change:accessible-description",
             "object:property-change:accessible-name"]

    message = "No slot chosen; choose 1 to 5"
    events = events_during(lambda: xdotool("mousemove", "--window", window, "300", "200", "click", "1"),
                           types, announced(message))
    check(announced(message)(events), f"a press with no slot chosen is announced ({events})")

    events = events_during(lambda: xdotool("key", "2"), types, announced("Slot 2 chosen"))
    check(announced("Slot 2 chosen")(events), f"the digit 2 is announced ({events})")
    check(any(kind.endswith("accessible-description") and role == "image"
              and description.endswith("slot 2 chosen.") for kind, role, _, description, _ in events),
          "the drawing area's description changes to slot 2")
    check(any(kind.endswith("accessible-name") and role == "frame" and name == "2"
              for kind, role, name, _, _ in events), "the caption's change is told")

    events = events_during(lambda: buttons["Button1, grey map"].queryAction().doAction(0) or True,
                           types, announced("Grey map drawn"))
    check(announced("Grey map drawn")(events), f"the grey map drawn by the Press action ({events})")
    check(area.description.startswith("Grey map drawn, 482 by 378 pixels"),
          f"described ({area.description!r})")
    if bars:
        check(bars[0].name == area.description, f"the bar's name follows ({bars[0].name!r})")

    message = "Source 2 moved to 300, 200. Grey map drawn"
    events = events_during(lambda: xdotool("mousemove", "--window", window, "300", "200", "click", "1"),
                           types, announced(message))
    check(announced(message)(events), f"the press moving source 2 is announced ({events})")
    check("2 at 300, 200;" in area.description, f"described ({area.description!r})")

    # A new size clears the map; the description says so, and gives the new size.
    xdotool("windowsize", "--sync", window, "600", "400")
    deadline = time.monotonic() + WaitSeconds
    while "600 by 400" not in area.description and time.monotonic() < deadline:
        time.sleep(0.1)
    check(area.description.startswith("Grey map cleared by a resize, 600 by 400 pixels"),
          f"described after a resize ({area.description!r})")
    check(app_process.poll() is None, "the program is still running")


if __name__ == "__main__":
    sys.exit(main())
