"""The page in Chromium, Firefox ESR or WebKitGTK, driven by browser.mjs, and the checks that
only the page has."""

import base64
import json
import os
import re
import select
import subprocess
import tempfile

from e2e_common import Left, Right, WaitSeconds, watched, retry, expect_export


class Browser:
    """The page in a browser, driven through browser.mjs, one command at a time."""

    Unpainted = "000000"

    Buttons = {Left: "left", Right: "right"}

    def __init__(self, name, page, **options):
        """Opens the page at 482 x 378; options are those of browser.mjs's open (phone, simd,
        wasm, script)."""
        self.name = name
        self.log = tempfile.TemporaryFile(mode="w+")
        here = os.path.dirname(os.path.abspath(__file__))
        if not os.path.isdir(os.path.join(here, "node_modules", "puppeteer-core")):
            raise RuntimeError(f"no puppeteer-core: run 'npm ci' in {here} (scripts/deps.sh test "
                               "does)")
        driver = os.path.join(here, "browser.mjs")
        self.process = subprocess.Popen(["node", driver, name, page], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self.log, text=True)
        watched["the browser driver"] = self.process
        try:
            self.call("open", width=482, height=378, **options)
            if all(options.get(k, True) for k in ("simd", "wasm", "script")):
                self.locate()
        except BaseException:
            self.stop()
            raise
        if name == "chromium":
            # Only the DevTools protocol sends a key with a character of another layout.
            self.set_layout = lambda layout: None
        elif name == "webkit":
            # WebKit's keys are X events: the X server's layout changes.
            self.set_layout = lambda layout: self.call("layout", layout=layout)

    def call(self, command, **arguments):
        self.process.stdin.write(json.dumps({"do": command, **arguments}) + "\n")
        self.process.stdin.flush()
        # Each command is answered with one line, which nothing reads ahead of.
        if not select.select([self.process.stdout], [], [], 2 * WaitSeconds)[0]:
            raise RuntimeError(f"the browser driver did not answer '{command}' within "
                               f"{2 * WaitSeconds} s:\n" + self.output())
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError(f"the browser driver ended at '{command}':\n" + self.output())
        answer = json.loads(line)
        if "error" in answer:
            raise RuntimeError(f"{command}: {answer['error']}")
        return answer["ok"]

    def locate(self):
        self.width, self.height = self.call("size")
        return True

    def caption(self):
        return self.call("caption")

    def pixel(self, x, y):
        return self.call("pixel", x=x, y=y)

    def press(self, x, y, button=Left):
        self.call("press", x=x, y=y, button=self.Buttons[button])

    def double_click(self, x, y):
        self.call("double_click", x=x, y=y)

    def key(self, name, shift=False):
        self.call("key", name=name, shift=shift)

    def hold_left(self, x, y):
        self.call("hold", x=x, y=y, button="left")

    def right_click_outside_then_release(self):
        """A page has no outside: the right press lands on Button2 while the left is held."""
        self.call("move", x=150, y=20)
        self.call("down", button="right")
        self.call("up", button="right")
        self.call("up", button="left")

    def hide_and_show(self):
        self.call("hide_and_show")

    def resize(self, width, height):
        self.call("resize", width=width, height=height)
        self.locate()

    def close(self):
        """Closes the browser; the driver's status tells whether the page's script failed."""
        watched.pop("the browser driver", None)
        self.process.stdin.write(json.dumps({"do": "close"}) + "\n")
        self.process.stdin.flush()

    def canvas(self):
        return base64.b64decode(self.call("canvas"))

    def output(self):
        self.log.seek(0)
        return self.log.read()

    def stop(self):
        """Ends the driver, which closes the browser as its input ends; a killed driver would
        leave the browser's processes behind."""
        watched.pop("the browser driver", None)
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(WaitSeconds)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def page_extras(program, checks):
    """What only the page has: what screen readers are given, as Chromium's accessibility tree
    holds it, and in every browser the live region's announcement and axe-core's checks. With a
    fine pointer there are no on-screen digits, and a press with no slot chosen shows nothing."""
    program.press(300, 50)
    shown = program.call("digits")
    checks.check(not any(d["shown"] for d in shown["digits"]) and shown["notice"] is None,
                 f"with a mouse the page shows no digits and no notice ({shown})")
    program.key("2")
    program.press(300, 50)
    sentence = ("Grey map drawn, 482 by 378 pixels, origin top left; source 1 at 100, 100; "
                "2 at 300, 50; 3 at 100, 300; slot 2 chosen.")
    spoken = program.call("spoken")
    checks.check(spoken["announcement"] == "Source 2 moved to 300, 50. Grey map drawn",
                 f"the live region tells of the press ('{spoken['announcement']}')")
    expect_no_violations(program, "with a mouse", checks)
    if program.name != "chromium":
        return
    nodes = {(n["role"], n["name"]): n["description"] for n in program.call("accessibility")}
    expected = {
        ("image", "Field map"): sentence,
        ("toolbar", sentence): "",
        ("button", "Button1, grey map"): "The stronger the field, the darker",
        ("button", "Button2, threshold map"): "Red above level 192",
    }
    for (role, name), description in expected.items():
        got = nodes.get((role, name))
        checks.check(got == description, f"accessibility tree: {role} '{name}'"
                     + (f" described as '{description}'" if description else "")
                     + ("" if got == description else f", not '{got}'"))
    checks.check(list(nodes.keys()).count(("StaticText", sentence)) == 0,
                 "the sentence is not also read as text of the page")


def unsupported(name, page, checks):
    """A browser without WebAssembly SIMD, without WebAssembly or without scripts gets its own
    plain sentence, no half-working window and no error of the page's script. Not in WebKit:
    its WebDriver runs no script before the page's own, to take WebAssembly away."""
    if name == "webkit":
        return
    cases = [("WebAssembly SIMD", {"simd": False}, "needs a browser with WebAssembly SIMD"),
             ("WebAssembly", {"wasm": False}, "needs WebAssembly, which this browser does not")]
    if name == "chromium":
        # Only the DevTools protocol turns a page's scripts off.
        cases.append(("scripts", {"script": False}, "needs JavaScript, which is turned off"))
    for what, options, sentence in cases:
        program = Browser(name, page, **options)
        try:
            shown = retry(lambda: sentence in program.call("text")["text"], 10)
            text = program.call("text")
            errors = program.call("errors")
            checks.check(shown and text["buttons"] == 0 and errors == 0,
                         f"without {what} the page says so ('{text['text']}'), shows no buttons "
                         f"and its script fails nowhere ({errors} errors)")
        finally:
            program.stop()


def expect_no_violations(program, what, checks):
    violations = program.call("axe")
    checks.check(not violations, f"axe-core finds no violation {what}"
                 + ("" if not violations else f": {violations}"))


# Display scales, each with the side in CSS pixels of the square whose device pixels repeat its
# pattern of map pixels (two map pixels at least): 4 CSS pixels are 5 device pixels at 1.25.
Scales = ((1, 2), (1.25, 4), (1.5, 2), (1.75, 4), (2, 2), (3, 2))


def exact_presses(program, checks):
    """At every display scale, a press on any device pixel moves the source to the map pixel
    shown on it: each device pixel of two squares of the threshold map is pressed, and the
    device pixel then shows the yellow marker. One square lies near the area's corner, the other
    far from it. The screenshot after a press is taken once for each map pixel the source lands
    on, as the same map shows the same there."""
    program.resize(1280, 200)
    program.press(180, 28)
    program.key("2")
    for scale, side in Scales:
        got = program.call("scale", factor=scale)
        missed = []
        for left, top in ((200, 160), (1200, 160)):
            count = round(side * scale)
            shown = {}
            for row in range(count):
                for column in range(count):
                    x, y = left * scale + column, top * scale + row
                    program.press(x / scale, y / scale)
                    landed = re.search(r"; 2 at (-?\d+), (-?\d+);",
                                       program.call("spoken")["description"]).groups()
                    if landed not in shown:
                        shown[landed] = retry(lambda: program.call(
                            "device_pixels", x=left, y=top, width=side, height=side)["pixels"],
                            0)
                    if shown[landed][row * count + column] != "FFFF00":
                        missed.append((x, y))
        checks.check(got == scale and not missed,
                     f"at a scale of {scale} ({got}) every device pixel pressed shows the moved "
                     f"marker" + ("" if not missed else f"; not {len(missed)}: {missed[:6]}"))
    program.call("scale", factor=1)


def shown_as_drawn(program, checks):
    """Where the display's scale is not whole the page scales the map itself, a canvas pixel to
    each device pixel: the browser shows the canvas's pixels as they are, at the top left corner
    and far from it, with nothing scaled again."""
    program.resize(1280, 200)
    program.press(85, 28)
    for scale, side in Scales:
        if scale == int(scale):
            continue
        program.call("scale", factor=scale)
        count = round(side * scale)
        differ = []
        for left, top in ((0, 40), (1200, 160)):
            shown = program.call("device_pixels", x=left, y=top, width=side, height=side)
            drawn = program.call("canvas_pixels", x=round(left * scale), y=round(top * scale),
                                 width=count, height=count)
            if shown["pixels"] != drawn:
                differ.append((left, top))
        checks.check(not differ, f"at a scale of {scale} the screen shows the canvas's own "
                     "device pixels" + ("" if not differ else f", not at {differ}"))
    program.call("scale", factor=1)


def phone(page, fieldmap, checks):
    """On an emulated phone, with touch alone: the on-screen digits choose a slot and taps move
    it; a tap with no slot chosen says so on screen; a second finger moves nothing; no pinch
    zooms the page, wherever it starts."""
    program = Browser("chromium", page, phone=True)
    try:
        shown = program.call("digits")
        digits = {d["name"]: d for d in shown["digits"] if d["shown"]}
        checks.check(list(digits) == ["1", "2", "3", "4", "5"],
                     f"the phone shows the digits 1 to 5 ({list(digits)})")
        program.call("tap", x=200, y=500)
        notice = program.call("digits")["notice"]
        checks.check(notice == "No slot chosen; choose 1 to 5",
                     f"a tap with no slot chosen says so on screen ('{notice}')")
        program.call("tap", x=digits["2"]["x"], y=digits["2"]["y"])
        expect = ("2", "Slot 2 chosen", ["2"], "Button1", None)
        shown = program.call("digits")
        got = (program.caption(), program.call("spoken")["announcement"],
               [d["name"] for d in shown["digits"] if d["pressed"]], shown["focused"],
               shown["notice"])
        checks.check(got == expect, "a tap on the digit 2 chooses slot 2 as its key does: caption, "
                     f"announcement, the digit pressed, the focus kept, the notice gone ({got})")
        program.call("tap", x=200, y=500)
        program.locate()
        expect_export(program, fieldmap, "grey", {2: (200, 500)},
                      "grey map on the phone, source 2 moved by a tap", checks)
        # Two fingers, which then move apart: only the first presses.
        program.call("touches", steps=[[[1, 120, 400]], [[1, 120, 400], [2, 300, 650]],
                                       [[1, 110, 390], [2, 320, 670]], [[2, 320, 670]]])
        expect_export(program, fieldmap, "grey", {2: (120, 400)},
                      "two fingers: source 2 moved by the first alone", checks)
        zooms = {where: program.call("pinch", x=x, y=y)
                 for where, (x, y) in (("the buttons", (85, 28)), ("the map", (250, 600)),
                                       ("the digits", (digits["3"]["x"], digits["3"]["y"])))}
        checks.check(all(z == 1 for z in zooms.values()),
                     f"no pinch zooms the page ({zooms})")
        expect_no_violations(program, "on the phone", checks)
    finally:
        program.stop()
