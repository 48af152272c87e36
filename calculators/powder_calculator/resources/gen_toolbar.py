#!/usr/bin/python3
"""Writes grelland_toolbar.png: the eight 24 x 24 button images of toolbar
30101 side by side (New, Open, Close, Save, Print, Calculate, Help, Exit),
simple glyphs drawn on a light ground. Standard library only."""
import struct
import sys
import zlib
from pathlib import Path

W, H, N = 24, 24, 8
COLOURS = [(40, 120, 200), (200, 150, 40), (160, 60, 60), (40, 140, 70),
           (90, 90, 90), (150, 60, 170), (30, 110, 160), (190, 40, 40)]


def pixel(button, x, y):
    ground = (236, 236, 236)
    if x in (0, W - 1) or y in (0, H - 1):
        return (180, 180, 180)
    c = COLOURS[button]
    if button == 5:  # a peak for the pattern calculation
        top = int(20 - 16 * 2.718281828 ** (-((x - 12) / 3.0) ** 2))
        return c if y >= top and y <= 20 else ground
    if button == 7:  # a cross for Exit
        return c if abs(x - y) <= 1 or abs(x + y - (W - 1)) <= 1 else ground
    if 5 <= x <= 18 and 4 <= y <= 19:
        inner = 7 <= x <= 16 and 7 <= y <= 16
        return ground if inner and button in (0, 2) else c
    return ground


def png(path):
    raw = bytearray()
    for y in range(H):
        raw.append(0)
        for b in range(N):
            for x in range(W):
                raw.extend(pixel(b, x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W * N, H, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    return data


if __name__ == "__main__":
    out = Path(__file__).with_name("grelland_toolbar.png")
    data = png(out)
    if "--check" in sys.argv:
        sys.exit(0 if out.read_bytes() == data else 1)
    out.write_bytes(data)
