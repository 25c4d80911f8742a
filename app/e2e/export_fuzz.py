"""Random export command lines against awkward targets, checked for what an export promises.

Each run builds a folder of targets (regular files, links of every kind, a folder, a FIFO, a
socket, a device node where root may make one, names that are not UTF-8 or are 255 bytes long),
then runs `fieldmap --export` with arguments from a grammar of valid and invalid ones, and
checks: the status is 0, 1 or 2; with 0 the target is a regular file holding a whole image of
the size asked for; otherwise nothing in the folder changed; and nothing else is ever left.

Usage: export_fuzz.py FIELDMAP [RUNS [SEED]]
"""

import os
import random
import socket
import stat
import struct
import subprocess
import sys
import tempfile

Root = os.geteuid() == 0


def listing(folder):
    """Every entry with its kind, size, inode, time and link target."""
    entries = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        st = os.lstat(path)
        target = os.readlink(path) if stat.S_ISLNK(st.st_mode) else None
        entries[name] = (stat.S_IFMT(st.st_mode), st.st_size, st.st_ino, st.st_mtime_ns, target)
    return entries


def make_targets(folder):
    """Builds the folder's targets; returns the names (bytes) to export to."""
    names = []

    def add(name):
        names.append(name)
        return os.path.join(folder, name)

    with open(add(b"existing.png"), "wb") as f:
        f.write(b"former")
    with open(add(b"existing.ppm"), "wb") as f:
        f.write(b"former")
    os.symlink(b"existing.png", add(b"link.png"))
    os.symlink(b"missing.png", add(b"dangling.png"))
    os.symlink(b"loop.bmp", add(b"loop.bmp"))
    os.mkdir(add(b"folder.png"))
    os.mkfifo(add(b"fifo.ppm"))
    server = socket.socket(socket.AF_UNIX)
    server.bind(add(b"socket.png"))
    server.close()
    if Root:
        os.mknod(add(b"device.png"), 0o600 | stat.S_IFCHR, os.makedev(1, 3))
        os.symlink(b"device.png", add(b"device-link.png"))
    names += [b"new.png", b"new.bmp", b"new.ppm", b"caf\xe9.png", b"caf\xc3\xa9.bmp",
              b"line\nbreak.png", b"n" * 251 + b".png", b"missing/inside.png", b"noext",
              b"map.jpg", b"", b"-", b"x.PNG"]
    return names


def arguments(rng, names):
    args = []
    if rng.random() < 0.95:
        args += [b"--export", rng.choice(names)] if rng.random() < 0.9 else [
            b"--export=" + rng.choice(names)]
    # Mostly valid values, now and then a wrong one.
    def pick(valid, wrong):
        return rng.choice(wrong) if rng.random() < 0.1 else rng.choice(valid)

    if rng.random() < 0.4:
        args += [b"--map", pick([b"grey", b"threshold"], [b"red", b""])]
    if rng.random() < 0.5:
        w = pick([1, 2, 17, 64, 200], [0, -3, 32768])
        h = pick([1, 3, 40, 120], [0, 32768])
        args += [b"--size", b"%dx%d" % (w, h) if rng.random() < 0.95 else b"wide"]
    for _ in range(rng.randrange(3)):
        k = pick([1, 2, 3, 4, 5], [0, 6])
        x = pick([0, 5, -7, 2147483647, -2147483648], [2147483648])
        args += [b"--source", b"%d=%d,%d" % (k, x, rng.choice([0, 9, -1]))]
    if rng.random() < 0.05:
        args.append(rng.choice([b"--frobnicate", b"stray", b"-platform", b"--help"]))
    return args


def whole_image(path, size):
    """Whether the file holds a whole image of that size, by its format's own length."""
    with open(path, "rb") as f:
        data = f.read()
    w, h = size
    if data.startswith(b"\x89PNG\r\n\x1a\n"):
        width, height = struct.unpack(">II", data[16:24])
        return (width, height) == (w, h) and data.endswith(b"IEND\xaeB`\x82")
    if data.startswith(b"BM"):
        length, = struct.unpack("<I", data[2:6])
        width, height = struct.unpack("<ii", data[18:26])
        return length == len(data) and (width, abs(height)) == (w, h)
    if data.startswith(b"P6"):
        header = data.split(b"\n", 3)
        return header[1] == b"%d %d" % (w, h) and len(data) == len(b"\n".join(header[:3])) + 1 + w * h * 3
    return False


def size_of(args):
    size = (482, 378)
    for i, a in enumerate(args[:-1]):
        if a == b"--size":
            w, _, h = args[i + 1].partition(b"x")
            size = (int(w), int(h))
    return size


def main():
    fieldmap = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20261216
    rng = random.Random(seed)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    failures = 0
    counts = {0: 0, 1: 0, 2: 0}
    with tempfile.TemporaryDirectory() as work:
        for run in range(runs):
            folder = os.path.join(work, "run%d" % run)
            os.mkdir(folder)
            names = make_targets(folder.encode())
            args = arguments(rng, names)
            before = listing(folder)
            result = subprocess.run([fieldmap.encode()] + args, cwd=folder, env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
            after = listing(folder)
            problems = []
            status = result.returncode
            counts[status] = counts.get(status, 0) + 1
            if status not in (0, 1, 2):
                problems.append("status %d" % status)
            if result.stderr.count(b"\n") > 1:
                problems.append("more than one line: %r" % result.stderr)
            leftovers = [n for n in after if n not in before]
            exported = any(a.startswith(b"--export") for a in args) and b"--help" not in args
            if status == 0 and exported:
                target = [a for i, a in enumerate(args) if i and args[i - 1] == b"--export"]
                target += [a[len(b"--export="):] for a in args if a.startswith(b"--export=")]
                name = target[-1].decode("utf-8", "surrogateescape")
                path = os.path.join(folder, name)
                if not os.path.isfile(path) or os.path.islink(path):
                    problems.append("status 0 without a regular file %r" % name)
                elif not whole_image(path, size_of(args)):
                    problems.append("status 0 with an incomplete file %r" % name)
                if name in before and before[name][0] != stat.S_IFREG:
                    problems.append("replaced a %o at %r" % (before[name][0], name))
                leftovers = [n for n in leftovers if n != name]
                changed = [n for n in before if n != name and after.get(n) != before[n]]
            else:
                changed = [n for n in before if after.get(n) != before[n]]
            if leftovers:
                problems.append("left %r" % leftovers)
            if changed:
                problems.append("changed %r" % changed)
            if problems:
                failures += 1
                print("FAIL run %d: %r: %s (%r)" % (run, args, "; ".join(problems), result.stderr))
            subprocess.run(["rm", "-rf", folder])
    print("%d runs (seed %d): status 0 %d, 1 %d, 2 %d" % (runs, seed, counts.get(0, 0),
                                                         counts.get(1, 0), counts.get(2, 0)))
    print("%d passed, %d failed" % (runs - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
