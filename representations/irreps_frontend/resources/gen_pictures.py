#!/usr/bin/python3
"""Writes the pictures of gtoluvern's resources: gtoluvern_banner.png, the
band across the top of form 101 (a shading from deep green to blue with a
row of arrows, the spins of a magnetic structure), and gtoluvern_toolbar.png,
the strip of the nine 16 x 16 toolbar buttons (the suite's pictograms of
platform/guikit/tools/pictograms.py). With --check, compares the committed
files with fresh ones."""
import struct
import sys
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "platform" / "guikit" / "tools"))
import pictograms  # noqa: E402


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


def main():
    here = Path(__file__).parent
    files = {here / "gtoluvern_banner.png": png(368, 60, banner)}
    bad = pictograms.write_strips("--check" in sys.argv, here)
    return bad | pictograms.write_or_check("--check" in sys.argv, files, Path(__file__).name)


if __name__ == "__main__":
    sys.exit(main())
