#!/usr/bin/env python3
"""Writes the editor's bitmaps: the toolbar strip (17 buttons of 24 x 24
pixels, each a coloured square with a darker frame), the main window's job
picture placeholder and the About picture. Plain zlib PNG, no imaging
library needed."""
import struct
import zlib


def png(name, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(name, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


colours = [(60, 120, 200), (80, 160, 80), (200, 160, 40), (160, 60, 160), (40, 160, 160), (200, 80, 60)]


def toolbar(x, y):
    b = x // 24
    u, v = x % 24, y
    c = colours[b % len(colours)]
    if u in (2, 21) or v in (2, 21):
        return tuple(k // 2 for k in c)
    if 2 < u < 21 and 2 < v < 21:
        return c
    return (236, 236, 236)


png("toolbar.png", 24 * 17, 24, toolbar)
png("job_picture.png", 160, 120, lambda x, y: (200 + x % 40, 210, 230 - y % 30))
png("about.png", 64, 64, lambda x, y: (40 + 3 * x, 90, 40 + 3 * y))
