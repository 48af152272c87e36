#!/usr/bin/python3
"""Draws the viewer's bitmaps (the toolbar strips and the mouse-mode buttons
with the suite's pictograms of platform/guikit/tools/pictograms.py, the
splash and About pictures) as PNG files beside this script.

Run from anywhere: /usr/bin/python3 gen_bitmaps.py
"""
import os
import struct
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))


def png(name, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\0" + bytes(c for x in range(width) for c in pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


sys.path.insert(0, os.path.join(here, "..", "..", "..", "platform", "guikit", "tools"))
import pictograms  # noqa: E402

pictograms.write_strips(False, here)
for mode in ("rotate", "zoom", "pan"):
    pictograms.write_icon("mode_" + mode, 16, os.path.join(here, "mode_%s.png" % mode))
png("splash.png", 240, 200,
    lambda x, y: (30, 30, 90) if (x - 120) ** 2 + (y - 100) ** 2 > 4900 else (220, 180, 60))
png("about.png", 96, 96, lambda x, y: (200, 60, 60) if (x - 48) ** 2 + (y - 48) ** 2 < 900 else (240, 240, 240))
