#!/usr/bin/env python3
"""Writes a Windows icon file from the program's SVG icon: each size rendered by rsvg-convert
as a PNG, and the PNGs held as they are in one .ico (the form Windows reads since Vista).

usage: make_icon.py ICON.svg OUT.ico
"""

import struct
import subprocess
import sys

Sizes = (16, 20, 24, 32, 40, 48, 64, 256)


def main():
    svg, out = sys.argv[1:3]
    images = [
        subprocess.run(['rsvg-convert', '--width', str(size), '--height', str(size), svg],
                       check=True, stdout=subprocess.PIPE).stdout
        for size in Sizes
    ]
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b''
    for size, image in zip(Sizes, images):
        # Width and height 0 stand for 256.
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(image),
                               offset)
        offset += len(image)
    with open(out, 'wb') as ico:
        ico.write(header + entries + b''.join(images))


if __name__ == '__main__':
    main()
