#!/usr/bin/python3
"""Writes kavrel_about.png, bitmap 1001 of the About box: a 64 x 64 piece
of a reciprocal-lattice plane as the plane view shows it, on black, with
white dots whose size grows with the intensity, magenta rings at the
absences (h + k odd on the axes) and the blue origin edges. With --check,
compares the committed file with a fresh one."""
import math
import struct
import sys
import zlib
from pathlib import Path

N = 64
STEP = 12  # pixels between nodes
ORIGIN = 8


def png(w, h, pixel):
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            row += bytes(pixel(x, y))
        rows.append(b"\x00" + bytes(row))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def radius(h, k):
    # a made-up intensity falling off with the distance from the origin
    return 1.0 + 3.5 * math.exp(-0.08 * (h * h + k * k)) * (0.6 + 0.4 * math.cos(1.7 * h + 0.9 * k) ** 2)


def pixel(x, y):
    if x == ORIGIN or y == N - 1 - ORIGIN:
        return (0, 90, 255)
    for h in range(0, 5):
        for k in range(0, 5):
            cx, cy = ORIGIN + STEP * h, N - 1 - ORIGIN - STEP * k
            d = math.hypot(x - cx, y - cy)
            absent = (h == 0 or k == 0) and (h + k) % 2 == 1
            if absent:
                if 2.2 <= d <= 3.4:
                    return (255, 0, 255)
            elif d <= radius(h, k):
                return (255, 255, 255)
    return (0, 0, 0)


def main():
    out = Path(__file__).with_name("kavrel_about.png")
    data = png(N, N, pixel)
    if "--check" in sys.argv:
        same = out.exists() and out.read_bytes() == data
        print("kavrel_about.png", "unchanged" if same else "differs")
        return 0 if same else 1
    out.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
