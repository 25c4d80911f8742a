"""The program as a native client of a headless sway, driven through wayvnc."""

import glob
import json
import os
import pwd
import shutil
import socket
import struct
import subprocess
import tempfile
import threading

from e2e_common import AppId, TestUser, Left, Right, WaitSeconds, watched, retry, tool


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
