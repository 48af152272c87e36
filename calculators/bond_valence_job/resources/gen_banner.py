#!/usr/bin/python3
"""Writes gvark_nel_banner.png, the picture across the top of gvark_nel's
dialog: a band shading from deep blue to teal with a row of bond sticks.
With --check, compares the committed file with a fresh one instead."""
import struct
import sys
import zlib
from pathlib import Path

W, H = 400, 40


def pixels():
    rows = []
    for y in range(H):
        row = bytearray()
        for x in range(W):
            t = x / (W - 1)
            r, g, b = int(20 + 10 * t), int(40 + 120 * t), int(120 + 40 * t)
            # bond sticks: a zigzag of lighter strokes along the middle
            k = x % 40
            yz = 12 + (k if k < 20 else 40 - k) * 16 // 20
            if abs(y - yz) <= 1:
                r, g, b = 230, 230, 200
            if (x % 40 in (0, 20)) and abs(y - yz) <= 3:
                r, g, b = 250, 180, 60
            row += bytes((r, g, b))
        rows.append(bytes(row))
    return rows


def png():
    raw = b"".join(b"\x00" + r for r in pixels())

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = Path(__file__).with_name("gvark_nel_banner.png")
    data = png()
    if "--check" in sys.argv:
        if not out.exists() or out.read_bytes() != data:
            print(f"{out} differs from what {Path(__file__).name} makes")
            return 1
        return 0
    out.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
