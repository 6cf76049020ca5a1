#!/usr/bin/env python3
"""Draws the program's icon with the program itself: the Bezier teapot in Gouraud shading, seen
from the side, in a headless 512x512 view; the black around it becomes transparent.

usage: tools/make-icon.py [PROGRAM]

PROGRAM is the built program (default build/quorvane). Writes data/icons/quorvane-256.png
(the 256x256 icon) and data/icons/quorvane.svg (the scalable icon: the 512x512 picture inside).
Run it again whenever the Gouraud mode or the teapot changes their picture.
"""

import base64
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ICONS = os.path.join(ROOT, "data", "icons")

# A 912x612 screen gives a 512x512 view. The program starts turning about y in mode 18: B brings
# the teapot, six Spaces step to mode 2 (Gouraud), F12 turns about x instead; after 86 turns
# (one message a turn, then the tilt) F11 stops it with the lid towards the viewer.
SCRIPT = "key B\n" + "key Space\n" * 6 + "key F12\nframes 86\nkey F11\nframes 2\nview {view}\n"


def read_png(path):
    """The pixels of an 8-bit RGB PNG as the program writes it: (width, height, rows of bytes)."""
    data = open(path, "rb").read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
            if depth != 8 or colour != 2:
                sys.exit("make-icon: the view is not an 8-bit RGB picture")
        elif kind == b"IDAT":
            idat += chunk
    raw = zlib.decompress(idat)
    stride, rows, previous, at = width * 3, [], bytearray(width * 3), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            a = line[x - 3] if x >= 3 else 0
            b = previous[x]
            c = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, rows


def png_bytes(width, height, rgba):
    """An 8-bit RGBA PNG of rgba (width * height * 4 bytes, top row first)."""
    stride = width * 4
    raw = b"".join(b"\0" + bytes(rgba[y * stride:(y + 1) * stride]) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def cut_out(width, height, rows, size):
    """The object, centred in a square of size x size with a small margin: each pixel averages 4x4
    samples of its part of the view; black samples are background and count only as transparency."""
    lit = [(x, y) for y in range(height) for x in range(width) if any(rows[y][3 * x:3 * x + 3])]
    if not lit:
        sys.exit("make-icon: the view is empty")
    x0, x1 = min(p[0] for p in lit), max(p[0] for p in lit) + 1
    y0, y1 = min(p[1] for p in lit), max(p[1] for p in lit) + 1
    side = max(x1 - x0, y1 - y0) * 1.04
    left, top = (x0 + x1 - side) / 2, (y0 + y1 - side) / 2
    out = bytearray(size * size * 4)
    n = 4
    for oy in range(size):
        for ox in range(size):
            total, colour = 0, [0, 0, 0]
            for sy in range(n):
                y = int(top + (oy + (sy + 0.5) / n) * side / size)
                for sx in range(n):
                    x = int(left + (ox + (sx + 0.5) / n) * side / size)
                    if 0 <= x < width and 0 <= y < height:
                        pixel = rows[y][3 * x:3 * x + 3]
                        if any(pixel):
                            total += 1
                            for k in range(3):
                                colour[k] += pixel[k]
            at = (oy * size + ox) * 4
            if total:
                out[at:at + 3] = bytes((c + total // 2) // total for c in colour)
                out[at + 3] = (255 * total + n * n // 2) // (n * n)
    return out


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "quorvane")
    with tempfile.TemporaryDirectory() as folder:
        view = os.path.join(folder, "view.png")
        subprocess.run([program, "--headless", "--screen", "912x612", "--script", "-",
                        os.path.join(ROOT, "samples", "city.3ds")],
                       input=SCRIPT.format(view=view).encode(), check=True)
        width, height, rows = read_png(view)
    os.makedirs(ICONS, exist_ok=True)
    with open(os.path.join(ICONS, "quorvane-256.png"), "wb") as f:
        f.write(png_bytes(256, 256, cut_out(width, height, rows, 256)))
    large = base64.b64encode(png_bytes(512, 512, cut_out(width, height, rows, 512))).decode()
    with open(os.path.join(ICONS, "quorvane.svg"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<!-- Quorvane\'s icon: the teapot as the program draws it, by tools/make-icon.py -->\n'
                '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"'
                ' width="256" height="256" viewBox="0 0 512 512">\n'
                '  <title>Quorvane</title>\n'
                f'  <image width="512" height="512" xlink:href="data:image/png;base64,{large}"/>\n'
                '</svg>\n')
    print("make-icon: wrote data/icons/quorvane-256.png and data/icons/quorvane.svg")


if __name__ == "__main__":
    main()
