#!/usr/bin/env python3
"""The real program as a native client of a real Wayland compositor (sway, headless), used as a
person would: pointer and key events come from a VNC client through wayvnc's virtual pointer and
keyboard, so they reach the program as a real seat's would, and what the window shows is read back
with grim. sway refuses to run as root: run as root, the test runs the compositor and the program as
the unprivileged user fieldmap-test, which it creates when missing.

Usage: wayland_e2e_test.py FIELDMAP [EMULATOR...]
A cross-built program is run under EMULATOR.
"""

import glob
import json
import os
import pwd
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

# The Wayland app id the program gives its window: its desktop entry's name.
AppId = "io.github.fieldmap.fieldmap"

TestUser = "fieldmap-test"
WaitSeconds = 30

# X keysyms sent by the VNC client.
Tab, Return, ShiftL = 0xFF09, 0xFF0D, 0xFFE1
KeypadEnter, Keypad3, KeypadNext = 0xFF8D, 0xFFB3, 0xFF9B
# VNC pointer button masks.
LeftButton, RightButton = 1, 4


def retry(check, seconds=WaitSeconds):
    """Calls check until it returns something true or the time is up; returns its last result."""
    deadline = time.monotonic() + seconds
    while True:
        result = check()
        if result or time.monotonic() >= deadline:
            return result
        time.sleep(0.1)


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
                subprocess.run(["useradd", "--system", "--no-create-home",
                                "--shell", "/usr/sbin/nologin", TestUser], check=False)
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
            self.as_user + ["env", "-i"] + [f"{k}={v}" for k, v in {**self.env, **extra_env}.items()]
            + command,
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

        def compositor_answers():
            sockets = glob.glob(os.path.join(self.scratch, "sway-ipc.*.sock"))
            displays = [os.path.basename(p) for p in glob.glob(os.path.join(self.scratch, "wayland-*"))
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
        if not retry(lambda: os.path.exists(vnc_socket) or self.wayvnc.poll() is not None) \
                or not os.path.exists(vnc_socket):
            raise RuntimeError("wayvnc did not start:\n" + self.read_log("wayvnc.log"))
        self.vnc = Vnc(vnc_socket)

    def log(self, name):
        return open(os.path.join(self.scratch, name), "w")

    def read_log(self, name):
        with open(os.path.join(self.scratch, name)) as f:
            return f.read()

    def swaymsg(self, *args):
        """sway's answer, parsed, or None if it did not answer."""
        result = subprocess.run(["swaymsg", "--raw"] + list(args), env=self.env,
                                capture_output=True, text=True)
        if result.returncode != 0:
            return None
        return json.loads(result.stdout)

    def stop(self):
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
        try:
            while self.socket.recv(4096):
                pass
        except OSError:
            pass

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


class Program:
    """The program under test in the session, with its window's place on the output."""

    def __init__(self, session, fieldmap, emulator):
        self.session = session
        copy = session.private_copy(fieldmap)
        self.process = session.spawn(emulator + [copy], session.log("fieldmap.log"),
                                     QT_QPA_PLATFORM="wayland")
        if not retry(self.locate):
            raise RuntimeError("no window named Form1 appeared:\n"
                               + session.read_log("fieldmap.log"))

    def window(self):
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
        window = self.window()
        if not window or window["window_rect"]["width"] == 0:
            return False
        self.x = window["rect"]["x"] + window["window_rect"]["x"]
        self.y = window["rect"]["y"] + window["window_rect"]["y"]
        self.width = window["window_rect"]["width"]
        self.height = window["window_rect"]["height"]
        self.caption = window["name"]
        return True

    def pixel(self, x, y):
        """The colour of a pixel of the client area as RRGGBB, from a fresh screenshot."""
        shot = subprocess.run(["grim", "-t", "ppm", "-g", f"{self.x + x},{self.y + y} 1x1", "-"],
                              env=self.session.env, capture_output=True)
        return shot.stdout[-3:].hex().upper() if shot.returncode == 0 else "none"

    def press(self, x, y, button=LeftButton):
        """Presses and releases a button at a point of the client area, then parks the pointer
        where it covers nothing that is read (the compositor draws it into screenshots)."""
        vnc = self.session.vnc
        vnc.pointer(self.x + x, self.y + y)
        vnc.pointer(self.x + x, self.y + y, button)
        vnc.pointer(self.x + x, self.y + y)
        self.park()

    def park(self):
        self.session.vnc.pointer(1, 1)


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


def run(session, fieldmap, emulator):
    checks = Checks()
    vnc = session.vnc
    program = Program(session, fieldmap, emulator)
    program.park()

    def expect_pixel(x, y, want, what):
        got = None

        def shows():
            nonlocal got
            got = program.pixel(x, y)
            return got == want

        retry(shows)
        checks.check(got == want, f"{what}: ({x},{y}) is {want}" + ("" if got == want else f", not {got}"))

    def expect_caption(want):
        retry(lambda: program.locate() and program.caption == want)
        checks.check(program.caption == want, f"caption is '{want}'"
                     + ("" if program.caption == want else f", not '{program.caption}'"))

    def first_paint_done():
        colour = program.pixel(300, 200)
        return colour not in ("000000", "none") and program.pixel(0, 377) == colour \
            and program.pixel(481, 0) == colour

    checks.check((program.width, program.height) == (482, 378),
                 f"client area is 482 x 378 ({program.width} x {program.height})")
    expect_caption("Form1")
    checks.check(retry(first_paint_done), "blank at start")
    background = program.pixel(300, 200)

    # Button1 with the pointer: the grey map, exact, with white markers.
    program.press(85, 28)
    expect_pixel(0, 0, "BABABA", "grey map")
    expect_pixel(481, 377, "E7E7E7", "grey map")
    expect_pixel(101, 100, "000000", "grey map")
    for x, y in ((100, 100), (270, 200), (100, 300)):
        expect_pixel(x, y, "FFFFFF", "grey marker")
    expect_pixel(300, 200, "000000", "no marker for slot 4")
    expect_pixel(48, 16, background, "button corner")
    expect_caption("Form1")

    # The pointer click gave Button1 the focus; Tab moves it to Button2, Enter clicks it.
    vnc.type(Tab)
    vnc.type(Return)
    expect_pixel(196, 100, "FF0000", "threshold map")
    expect_pixel(197, 100, "000000", "threshold map")
    expect_pixel(100, 300, "FFFF00", "threshold marker")
    expect_caption("Form1")

    # A digit chooses a slot; a press on the area moves it and redraws the threshold map.
    vnc.type(ord("2"))
    expect_caption("2")
    program.press(300, 50)
    expect_pixel(300, 50, "FFFF00", "moved source 2 marked")
    expect_pixel(100, 100, "FFFF00", "source 1 still marked")
    checks.check(program.pixel(270, 200) != "FFFF00", "old place of source 2 unmarked")

    # The keypad's digits choose nothing, with Num Lock on (KP_3) or off (KP_Next). Events reach
    # the program in the order sent, so once the press after the keys has drawn, the keys have
    # been handled.
    vnc.type(Keypad3)
    vnc.type(KeypadNext)
    vnc.type(ord("0"))
    program.press(320, 60)
    expect_pixel(320, 60, "FFFF00", "source 2 moved again")
    expect_pixel(100, 300, "FFFF00", "the keypad left source 3 where it was")
    expect_caption("2")

    # Shift+3 types '#' but is the digit key 3; a right press moves like a left one.
    vnc.type(ord("#"), ShiftL)
    expect_caption("3")
    program.press(150, 250, RightButton)
    expect_pixel(150, 250, "FFFF00", "moved source 3 marked")

    # Tab moves the focus back to Button1; the keypad's Enter clicks it.
    vnc.type(Tab)
    vnc.type(KeypadEnter)
    expect_pixel(150, 250, "FFFFFF", "keypad Enter drew the grey map")
    expect_pixel(320, 60, "FFFFFF", "grey marker of moved source 2")

    # A double-click moves the source (twice, to the same place).
    vnc.type(ord("1"))
    expect_caption("1")
    for _ in range(2):
        vnc.pointer(program.x + 60, program.y + 200)
        vnc.pointer(program.x + 60, program.y + 200, LeftButton)
        vnc.pointer(program.x + 60, program.y + 200)
    program.park()
    expect_pixel(60, 200, "FFFFFF", "double-click moved source 1")
    checks.check(program.pixel(100, 100) != "FFFFFF", "old place of source 1 unmarked")

    # While a left press made on the area is held, a right press outside the window still
    # reaches the area: the source moves outside and its marker is clipped away.
    vnc.type(ord("3"))
    vnc.pointer(program.x + 10, program.y + 300)
    vnc.pointer(program.x + 10, program.y + 300, LeftButton)
    vnc.pointer(5, 5, LeftButton)
    expect_pixel(10, 300, "FFFFFF", "left press moved source 3")
    vnc.pointer(5, 5, LeftButton | RightButton)
    vnc.pointer(5, 5, LeftButton)
    vnc.pointer(5, 5)
    program.park()
    checks.check(retry(lambda: program.pixel(10, 300) != "FFFFFF"),
                 "a right press outside while the left is held moved source 3 out of the area")
    checks.check(program.process.poll() is None, "the program is still running")

    # Moved to the scratchpad and shown again, the window still shows the map.
    corner = program.pixel(0, 0)
    session.swaymsg(f"[app_id={AppId}]", "move", "scratchpad")
    session.swaymsg(f"[app_id={AppId}]", "scratchpad", "show")
    retry(program.locate)
    expect_pixel(60, 200, "FFFFFF", "map kept over hiding and showing")
    expect_pixel(0, 0, corner, "map kept over hiding and showing")

    # A new size clears the area to the background until the next map covers it.
    session.swaymsg(f"[app_id={AppId}]", "resize", "set", "600", "450")
    checks.check(retry(lambda: program.locate() and program.width == 600), "resized to 600 wide")
    expect_pixel(0, 0, background, "cleared after resize")
    expect_pixel(program.width - 1, program.height - 1, background, "cleared after resize")
    expect_pixel(60, 200, background, "cleared after resize")
    program.press(85, 28)
    expect_pixel(0, 0, corner, "grey map after resize")
    checks.check(retry(lambda: program.pixel(program.width - 1, program.height - 1) != background),
                 "the new part of the area is drawn")

    # Closing the window as the compositor asks ends the program with status 0.
    session.swaymsg(f"[app_id={AppId}]", "kill")
    try:
        status = program.process.wait(WaitSeconds)
    except subprocess.TimeoutExpired:
        status = "still running"
    checks.check(status == 0, f"closing the window exits with status 0 ({status})")
    log = session.read_log("fieldmap.log")
    if checks.failed and log:
        print("--- fieldmap output:\n" + log)
    return checks


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    scratch = tempfile.mkdtemp(prefix="fieldmap-wayland-")
    session = Session(scratch)
    try:
        session.start()
        checks = run(session, os.path.abspath(sys.argv[1]), sys.argv[2:])
    except RuntimeError as error:
        print(f"FAIL: {error}")
        return 1
    finally:
        session.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
