#!/usr/bin/python3
"""Writes the small PNG images of the kit's control tests.

toolbar_strip.png  48 x 16: three 16 x 16 button images, red, green, blue.
picture.png         8 x 6: pixel (x, y) has red 30 x, green 40 y, blue 200.
Run from this directory; commit the images with this script.
"""
import struct
import zlib


def png(path, width, height, pixel):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


png("toolbar_strip.png", 48, 16, lambda x, y: [(255, 0, 0), (0, 255, 0), (0, 0, 255)][x // 16])
png("picture.png", 8, 6, lambda x, y: (30 * x, 40 * y, 200))
