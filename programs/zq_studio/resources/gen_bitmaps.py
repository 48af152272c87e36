#!/usr/bin/python3
"""Draws the viewer's bitmaps (toolbar buttons, mouse-mode buttons, splash
and About pictures) as PNG files beside this script.

Run from anywhere: /usr/bin/python3 gen_bitmaps.py
"""
import os
import struct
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


# One colour a button, a light frame and a dark glyph square in the middle.
COLOURS = [(200, 200, 230), (128, 128, 128), (60, 60, 60), (90, 90, 200), (230, 120, 40), (230, 60, 60),
           (60, 200, 60), (150, 40, 40), (40, 150, 40), (40, 40, 150), (240, 240, 240), (180, 180, 60),
           (180, 60, 180), (60, 180, 180)]


def buttons(name, count):
    def pixel(x, y):
        c = COLOURS[(x // 16) % len(COLOURS)]
        u, v = x % 16, y
        if u in (0, 15) or v in (0, 15):
            return (255, 255, 255)
        if 5 <= u <= 10 and 5 <= v <= 10:
            return (20, 20, 20)
        return c
    png(name, 16 * count, 16, pixel)


buttons("toolbar_view.png", 15)
buttons("toolbar_file.png", 6)
png("mode_rotate.png", 16, 16, lambda x, y: (40, 40, 160) if (x - 8) ** 2 + (y - 8) ** 2 < 36 else (230, 230, 230))
png("mode_zoom.png", 16, 16, lambda x, y: (40, 160, 40) if abs(x - 8) + abs(y - 8) < 6 else (230, 230, 230))
png("mode_pan.png", 16, 16, lambda x, y: (160, 40, 40) if x in (7, 8) or y in (7, 8) else (230, 230, 230))
png("splash.png", 240, 200,
    lambda x, y: (30, 30, 90) if (x - 120) ** 2 + (y - 100) ** 2 > 4900 else (220, 180, 60))
png("about.png", 96, 96, lambda x, y: (200, 60, 60) if (x - 48) ** 2 + (y - 48) ** 2 < 900 else (240, 240, 240))
