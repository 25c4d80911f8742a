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

Usage: e2e_test.py x11 FIELDMAP WM_CLOSE X11_PIXEL
       e2e_test.py windows FIELDMAP.EXE WM_CLOSE X11_PIXEL WINEPREFIX NATIVE_FIELDMAP
       e2e_test.py wayland FIELDMAP [EMULATOR...]   (a cross-built program runs under EMULATOR)
       e2e_test.py chromium|firefox|webkit PAGE [FIELDMAP]   (webkit on an X server of its own)
"""

import base64
import glob
import json
import os
import pwd
import re
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import traceback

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

    def canvas(self):
        """The window's pixels as bytes R, G, B, 255, read back from the X server."""
        rgb = tool("import", "-window", self.window, "-depth", "8", "rgb:-",
                   capture_output=True, check=True).stdout
        out = bytearray(len(rgb) // 3 * 4)
        for c in range(3):
            out[c::4] = rgb[c::3]
        out[3::4] = b"\xff" * (len(rgb) // 3)
        return bytes(out)


class Wayland:
    """The program as a native client of a headless sway."""

    # What the screen shows where the window has not painted yet: sway's own grey, as no
    # wallpaper is drawn.
    Unpainted = "3F3F3F"

    # X keysyms that the VNC client sends for the keys the scenario names.
    Keysyms = {"Tab": 0xFF09, "Return": 0xFF0D, "KP_Enter": 0xFF8D, "KP_3": 0xFFB3,
               "KP_Next": 0xFF9B}
    ShiftL = 0xFFE1
    # What a digit key types with Shift held, on the compositor's US layout.
    Shifted = {"3": "#"}
    # VNC pointer button masks.
    Masks = {Left: 1, Right: 4}

    def __init__(self, fieldmap, emulator):
        self.scratch = tempfile.mkdtemp(prefix="fieldmap-wayland-")
        self.session = Session(self.scratch)
        try:
            self.session.start()
            self.vnc = self.session.vnc
            copy = self.session.private_copy(fieldmap)
            self.process = self.session.spawn(emulator + [copy], self.session.log("fieldmap.log"),
                                              QT_QPA_PLATFORM="wayland")
            watched["fieldmap"] = self.process
            if not retry(self.locate):
                raise RuntimeError("no window named Form1 appeared:\n" + self.output())
        except BaseException:
            self.stop()
            raise
        self.park()

    def find(self):
        def find(node):
            if node.get("app_id") == AppId:
                return node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                if found := find(child):
                    return found
            return None

        tree = self.session.swaymsg("-t", "get_tree")
        return find(tree) if tree else None

    def locate(self):
        """Reads where the client area lies on the output; false while there is no window."""
        window = self.find()
        if not window or window["window_rect"]["width"] == 0:
            return False
        self.x = window["rect"]["x"] + window["window_rect"]["x"]
        self.y = window["rect"]["y"] + window["window_rect"]["y"]
        self.width = window["window_rect"]["width"]
        self.height = window["window_rect"]["height"]
        self.name = window["name"]
        return True

    def caption(self):
        return self.name if self.locate() else None

    def pixel(self, x, y):
        shot = tool("grim", "-t", "ppm", "-g", f"{self.x + x},{self.y + y} 1x1", "-",
                    env=self.session.env, capture_output=True)
        return shot.stdout[-3:].hex().upper() if shot.returncode == 0 else "none"

    def click(self, x, y, button=Left):
        self.vnc.pointer(self.x + x, self.y + y)
        self.vnc.pointer(self.x + x, self.y + y, self.Masks[button])
        self.vnc.pointer(self.x + x, self.y + y)

    def press(self, x, y, button=Left):
        """Presses and releases a button, then parks the pointer where it covers nothing that is
        read (the compositor draws it into screenshots)."""
        self.click(x, y, button)
        self.park()

    def double_click(self, x, y):
        self.click(x, y)
        self.click(x, y)
        self.park()

    def park(self):
        self.vnc.pointer(1, 1)

    def key(self, name, shift=False):
        if shift:
            self.vnc.type(ord(self.Shifted[name]), self.ShiftL)
        else:
            self.vnc.type(self.Keysyms.get(name) or ord(name))

    def hold_left(self, x, y):
        self.vnc.pointer(self.x + x, self.y + y)
        self.vnc.pointer(self.x + x, self.y + y, self.Masks[Left])
        self.vnc.pointer(5, 5, self.Masks[Left])

    def right_click_outside_then_release(self):
        self.vnc.pointer(5, 5, self.Masks[Left] | self.Masks[Right])
        self.vnc.pointer(5, 5, self.Masks[Left])
        self.vnc.pointer(5, 5)
        self.park()

    def hide_and_show(self):
        """Moved to the scratchpad and shown again."""
        self.session.swaymsg(f"[app_id={AppId}]", "move", "scratchpad")
        self.session.swaymsg(f"[app_id={AppId}]", "scratchpad", "show")
        retry(self.locate)

    def resize(self, width, height):
        self.session.swaymsg(f"[app_id={AppId}]", "resize", "set", str(width), str(height))
        retry(lambda: self.locate() and self.width == width)

    def close(self):
        """As the compositor asks a window to close."""
        self.session.swaymsg(f"[app_id={AppId}]", "kill")

    def output(self):
        """What the program printed, and the ends of the compositor's and the VNC server's logs."""
        logs = [self.session.read_log("fieldmap.log")]
        for name in ("sway.log", "wayvnc.log"):
            logs.append(f"--- the end of {name}:\n" + self.session.read_log(name)[-3000:])
        return "\n".join(logs)

    def stop(self):
        watched.pop("fieldmap", None)
        self.session.stop()
        shutil.rmtree(self.scratch, ignore_errors=True)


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


class Session:
    """A headless sway with wayvnc attached, in a private runtime folder."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.processes = []
        self.as_user = []
        self.owner = os.getuid()
        if os.geteuid() == 0:
            try:
                pwd.getpwnam(TestUser)
            except KeyError:
                tool("useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                     TestUser)
            self.owner = pwd.getpwnam(TestUser).pw_uid
            self.as_user = ["runuser", "-u", TestUser, "--"]
        os.chown(scratch, self.owner, -1)
        os.chmod(scratch, 0o700)
        self.env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "HOME": scratch,
            "XDG_RUNTIME_DIR": scratch,
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = self.private_options(os.environ[name])

    def private_options(self, options):
        """Sanitizer options with any suppressions file copied to where the test user reads it."""
        parts = []
        for part in options.split(":"):
            if part.startswith("suppressions="):
                copy = self.private_copy(part.split("=", 1)[1])
                part = "suppressions=" + copy
            parts.append(part)
        return ":".join(parts)

    def private_copy(self, path):
        copy = os.path.join(self.scratch, os.path.basename(path))
        shutil.copy(path, copy)
        os.chown(copy, self.owner, -1)
        return copy

    def spawn(self, command, log, **extra_env):
        process = subprocess.Popen(
            self.as_user + ["env", "-i"]
            + [f"{k}={v}" for k, v in {**self.env, **extra_env}.items()] + command,
            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, cwd=self.scratch)
        self.processes.append(process)
        return process

    def start(self):
        config = os.path.join(self.scratch, "sway.config")
        with open(config, "w") as f:
            f.write("xwayland disable\n"
                    "output HEADLESS-1 resolution 1280x1024 position 0 0\n"
                    "for_window [app_id=\".*\"] floating enable, border none\n")
        self.sway = self.spawn(["sway", "--config", config], self.log("sway.log"),
                               WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                               WLR_LIBINPUT_NO_DEVICES="1")
        watched["sway"] = self.sway

        def compositor_answers():
            sockets = glob.glob(os.path.join(self.scratch, "sway-ipc.*.sock"))
            displays = [os.path.basename(p)
                        for p in glob.glob(os.path.join(self.scratch, "wayland-*"))
                        if not p.endswith(".lock")]
            if not sockets or not displays:
                return False
            self.env.update(SWAYSOCK=sockets[0], WAYLAND_DISPLAY=displays[0])
            return self.swaymsg("-t", "get_outputs") is not None

        if not retry(lambda: compositor_answers() or self.sway.poll() is not None) \
                or self.sway.poll() is not None:
            raise RuntimeError("sway did not start:\n" + self.read_log("sway.log"))
        vnc_socket = os.path.join(self.scratch, "vnc.sock")
        self.wayvnc = self.spawn(["wayvnc", "--unix-socket", vnc_socket], self.log("wayvnc.log"))
        watched["wayvnc"] = self.wayvnc
        if not retry(lambda: os.path.exists(vnc_socket) or self.wayvnc.poll() is not None) \
                or not os.path.exists(vnc_socket):
            raise RuntimeError("wayvnc did not start:\n" + self.read_log("wayvnc.log"))
        self.vnc = Vnc(vnc_socket)

    def log(self, name):
        return open(os.path.join(self.scratch, name), "w")

    def read_log(self, name):
        try:
            with open(os.path.join(self.scratch, name)) as f:
                return f.read()
        except OSError:
            return ""

    def swaymsg(self, *args):
        """sway's answer, parsed, or None if it did not answer."""
        result = tool("swaymsg", "--raw", *args, env=self.env, capture_output=True, text=True)
        if result.returncode != 0:
            return None
        return json.loads(result.stdout)

    def stop(self):
        watched.pop("sway", None)
        watched.pop("wayvnc", None)
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(WaitSeconds)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


class Vnc:
    """The few messages of the remote framebuffer protocol that send pointer and key events."""

    def __init__(self, path):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.settimeout(WaitSeconds)
        self.socket.connect(path)
        version = self.receive(12)
        if not version.startswith(b"RFB 003."):
            raise RuntimeError(f"not a VNC server: {version!r}")
        self.socket.sendall(b"RFB 003.008\n")
        count = self.receive(1)[0]
        if 1 not in self.receive(count):
            raise RuntimeError("the VNC server asks for authentication")
        self.socket.sendall(b"\x01")
        if struct.unpack(">I", self.receive(4))[0] != 0:
            raise RuntimeError("the VNC server refused the connection")
        self.socket.sendall(b"\x01")  # shared
        self.receive(4 + 16)  # framebuffer size and pixel format
        self.receive(struct.unpack(">I", self.receive(4))[0])  # desktop name
        # Nothing is asked of the server; drain whatever it sends anyway.
        threading.Thread(target=self.drain, daemon=True).start()

    def receive(self, size):
        data = b""
        while len(data) < size:
            chunk = self.socket.recv(size - len(data))
            if not chunk:
                raise RuntimeError("the VNC server closed the connection")
            data += chunk
        return data

    def drain(self):
        while True:
            try:
                if not self.socket.recv(4096):
                    return
            except socket.timeout:
                continue
            except OSError:
                return

    def key(self, keysym, down):
        self.socket.sendall(struct.pack(">BBxxI", 4, int(down), keysym))

    def type(self, keysym, *held):
        for k in held:
            self.key(k, True)
        self.key(keysym, True)
        self.key(keysym, False)
        for k in reversed(held):
            self.key(k, False)

    def pointer(self, x, y, buttons=0):
        self.socket.sendall(struct.pack(">BBHH", 5, buttons, x, y))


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
