"""The program on an X server of its own (x11), and the Windows program there under Wine."""

import os
import shutil
import subprocess
import tempfile

from e2e_common import Left, Right, watched, retry, tool, read_ppm


class X11:
    """The program on an X server of its own, which DISPLAY names."""

    # What the screen shows where the window has not painted yet: the server's black root.
    Unpainted = "000000"

    def __init__(self, command, wm_close, x11_pixel, env=None):
        if not os.environ.get("FIELDMAP_PRIVATE_X"):
            raise RuntimeError("run under scripts/private-x-server.sh, not on a real display")
        self.wm_close = wm_close
        self.x11_pixel = x11_pixel
        self.log = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT, env=env)
        watched["fieldmap"] = self.process
        self.window = retry(self.find_window)
        if not self.window:
            output = self.output()
            self.stop()
            raise RuntimeError("no window named Form1 appeared:\n" + output)
        # With no window manager, nothing gives the window the keyboard focus: do it as one would.
        self.xdotool("windowfocus", "--sync", self.window)
        self.locate()

    def find_window(self):
        """The program's window once it is mapped: before that it takes no focus."""
        found = tool("xdotool", "search", "--onlyvisible", "--name", "^Form1$",
                     capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def xdotool(self, *arguments):
        tool("xdotool", *arguments, check=True)

    def locate(self):
        info = tool("xwininfo", "-id", self.window, capture_output=True, text=True).stdout
        fields = {}
        for line in info.splitlines():
            name, _, value = line.strip().partition(":")
            fields[name] = value.strip()
        self.x = int(fields["Absolute upper-left X"])
        self.y = int(fields["Absolute upper-left Y"])
        self.width = int(fields["Width"])
        self.height = int(fields["Height"])
        return True

    def caption(self):
        return tool("xdotool", "getwindowname", self.window, capture_output=True,
                    text=True).stdout.rstrip("\n")

    def pixel(self, x, y):
        result = tool(self.x11_pixel, self.window, x, y, capture_output=True, text=True)
        return result.stdout.strip() if result.returncode == 0 else "none"

    def press(self, x, y, button=Left):
        self.xdotool("mousemove", "--window", self.window, x, y, "click", button)

    def double_click(self, x, y):
        self.xdotool("mousemove", "--window", self.window, x, y, "click", "--repeat", 2,
                     "--delay", 50, Left)

    def key(self, name, shift=False):
        self.xdotool("key", ("shift+" if shift else "") + name)

    def hold_left(self, x, y):
        self.xdotool("mousemove", "--window", self.window, x, y, "mousedown", Left)

    def right_click_outside_then_release(self):
        """A right click off the window while the left button is held, then the left released."""
        self.xdotool("mousemove", self.x + self.width + 100, self.y + 100, "mousedown", Right,
                     "mouseup", Right, "mouseup", Left)

    def hide_and_show(self):
        self.xdotool("windowunmap", "--sync", self.window)
        self.xdotool("windowmap", "--sync", self.window)

    def resize(self, width, height):
        self.xdotool("windowsize", "--sync", self.window, width, height)
        self.locate()

    def close(self):
        tool(self.wm_close, self.window, check=True)

    def has_icon(self):
        icon = tool("xprop", "-id", self.window, "_NET_WM_ICON", capture_output=True,
                    text=True).stdout
        return "CARDINAL" in icon

    def canvas(self):
        """The window's pixels as bytes R, G, B, 255, read back from the X server."""
        rgb = tool("import", "-window", self.window, "-depth", "8", "rgb:-",
                   capture_output=True, check=True).stdout
        out = bytearray(len(rgb) // 3 * 4)
        for c in range(3):
            out[c::4] = rgb[c::3]
        out[3::4] = b"\xff" * (len(rgb) // 3)
        return bytes(out)

    def set_layout(self, layout):
        tool("setxkbmap", "-display", os.environ["DISPLAY"], layout, check=True)

    def output(self):
        self.log.seek(0)
        return self.log.read()

    def stop(self):
        watched.pop("fieldmap", None)
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


class Windows(X11):
    """The Windows program under Wine, its window an X window of the private X server."""

    def __init__(self, exe, wm_close, x11_pixel, prefix, dpi=96):
        self.prefix = prefix
        env = dict(os.environ, WINEPREFIX=os.path.abspath(prefix), WINEDEBUG="-all")
        # The display's scale, as Windows users set it. A server left by another run of the
        # prefix may know another display: a new one is started for this one. The prefix is made
        # beforehand (scripts/wine.sh).
        tool("wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
             "REG_DWORD", "/d", dpi, "/f", env=env, capture_output=True, check=True)
        tool("wineserver", "-k", env=env)
        tool("wineserver", "-w", env=env)
        super().__init__(["wine", exe], wm_close, x11_pixel, env=env)

    def hide_and_show(self):
        """Windows has no unmapping: covered by another window and uncovered again."""
        tool("xdotool", "windowminimize", "--sync", self.window)
        self.xdotool("windowmap", "--sync", self.window)
        self.xdotool("windowfocus", "--sync", self.window)

    def move_to_origin(self):
        """Puts the window in the screen's top-left corner, so that all of a large size shows."""
        self.xdotool("windowmove", "--sync", self.window, 0, 0)
        retry(lambda: self.locate() and (self.x, self.y) == (0, 0))


def windows_extras(start, fieldmap, checks):
    """What the Windows program meets on its own platform: the dialog keys as Windows delivers
    them (Alt's keys as system keys, Space to the focused button), and a display at 200%, where
    each map pixel is 2 x 2 device pixels, a press lands on the map pixel shown under it, and
    what the window shows equals the export of the same map, doubled."""
    program = start(96)
    try:
        program.key("Left")
        program.key("space")
        retry(lambda: program.pixel(196, 100) == "FF0000")
        checks.check(program.pixel(196, 100) == "FF0000" and program.caption() == "0",
                     "Left moved the focus to Button2, whose Space wrote the caption and drew")
        program.key("Tab", shift=True)
        program.key("Return")
        program.key("alt+3")
        retry(lambda: program.caption() == "3")
        checks.check(program.pixel(196, 100) != "FF0000" and program.caption() == "3",
                     "Shift+Tab and Enter drew the grey map; Alt+3 chose slot 3")
        program.key("ctrl+Tab")
        program.key("Return")
        program.key("1")
        retry(lambda: program.caption() == "1")
        checks.check(program.pixel(196, 100) != "FF0000",
                     "Ctrl+Tab left the focus on Button1, which Enter clicked")
    finally:
        program.stop()

    program = start(192)
    scratch = tempfile.mkdtemp(prefix="fieldmap-windows-")
    try:
        checks.check((program.width, program.height) == (964, 756),
                     f"at 200% the client area is 964 x 756 ({program.width} x {program.height})")

        def expect_doubled_export(what, *sources):
            file = os.path.join(scratch, "map.ppm")
            placed = [a for k, x, y in sources for a in ("--source", f"{k}={x},{y}")]
            tool(fieldmap, "--export", file, *placed, check=True)
            width, height, rgb = read_ppm(file)
            doubled = bytearray()
            for y in range(height):
                row = b"".join(2 * rgb[3 * i:3 * i + 3] for i in range(y * width,
                                                                        (y + 1) * width))
                doubled += row + row
            canvas = program.canvas()
            shown = bytearray(len(canvas) // 4 * 3)
            for c in range(3):
                shown[c::3] = canvas[c::4]
            for image in (shown, doubled):
                for left, top, w, h in ((96, 32, 150, 50), (288, 32, 150, 50)):
                    for y in range(top, top + h):
                        image[3 * (y * 964 + left):3 * (y * 964 + left + w)] = bytes(3 * w)
            checks.check(shown == doubled, f"at 200%, {what}: each pixel of the export shows "
                         "as 2 x 2 device pixels")

        program.press(170, 56)
        retry(lambda: program.pixel(963, 755) == "E7E7E7")
        expect_doubled_export("the grey map")
        program.key("2")
        program.press(601, 101)
        retry(lambda: program.pixel(600, 100) == "FFFFFF")
        expect_doubled_export("a press on device pixel (601, 101) moved source 2 to (300, 50)",
                              (2, 300, 50))
        program.press(963, 755)
        retry(lambda: program.pixel(963, 755) == "FFFFFF")
        expect_doubled_export("a press on the last device pixel moved source 2 to the last map "
                              "pixel", (2, 481, 377))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
        program.stop()
