#!/usr/bin/python3
"""Writes the pictures of gtoluvern's resources: gtoluvern_banner.png, the
band across the top of form 101 (a shading from deep green to blue with a
row of arrows, the spins of a magnetic structure), and gtoluvern_toolbar.png,
the strip of the nine 16 x 16 toolbar buttons (New, Open, Save, Save as,
Run, View results, Help, Edit input, Exit), each a coloured square with a
simple mark. With --check, compares the committed files with fresh ones."""
import struct
import sys
import zlib
from pathlib import Path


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


def banner(x, y):
    t = x / 367
    r, g, b = int(20 + 20 * t), int(110 - 50 * t), int(60 + 120 * t)
    k = x % 46
    up = (x // 46) % 2 == 0
    # an arrow every 46 columns, up and down in turn
    if 21 <= k <= 24 and 12 <= y <= 48:
        r, g, b = 240, 240, 210
    tip = 12 if up else 48
    if abs(k - 22.5) <= (abs(y - tip) * 0.6) and abs(y - tip) <= 8 and (y >= tip if up else y <= tip):
        r, g, b = 250, 200, 70
    return r, g, b


COLOURS = [(70, 130, 180), (200, 160, 60), (60, 150, 90), (60, 120, 60), (190, 60, 60), (120, 80, 170),
           (90, 90, 200), (150, 110, 70), (110, 110, 110)]


def toolbar(x, y):
    i, u = divmod(x, 16)
    r, g, b = COLOURS[i]
    if u in (0, 15) or y in (0, 15):
        return 40, 40, 40
    # a light mark: a bar for each button, placed by its number
    if 4 <= y <= 11 and 3 + (i % 4) <= u <= 6 + (i % 4) + i // 4:
        return 245, 245, 235
    return r, g, b


def main():
    here = Path(__file__).parent
    files = {here / "gtoluvern_banner.png": png(368, 60, banner),
             here / "gtoluvern_toolbar.png": png(16 * len(COLOURS), 16, toolbar)}
    bad = 0
    for path, data in files.items():
        if "--check" in sys.argv:
            if not path.exists() or path.read_bytes() != data:
                print(f"{path} differs from what {Path(__file__).name} makes")
                bad = 1
        else:
            path.write_bytes(data)
    return bad


if __name__ == "__main__":
    sys.exit(main())
