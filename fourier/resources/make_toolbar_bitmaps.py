#!/usr/bin/python3
"""Writes the strips of VLumeria's three toolbars (16 x 16 pixels a button,
in the order of the buttons of toolbars 30101, 30102 and 30103 in
vlumeria.kitrc; separators carry no slice): a square coloured by the
button's group with a dark frame and the button's two letters in a 3 x 5
pixel font. Plain zlib PNG writing, no imaging package. Run in this folder;
with --check, compares the committed files with fresh ones instead."""
import struct
import sys
import zlib
from pathlib import Path

# 3 x 5 glyphs, rows from the top, "#" set.
FONT = {
    "A": ["###", "#.#", "###", "#.#", "#.#"], "B": ["##.", "#.#", "##.", "#.#", "##."],
    "C": ["###", "#..", "#..", "#..", "###"], "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "E": ["###", "#..", "##.", "#..", "###"], "F": ["###", "#..", "##.", "#..", "#.."],
    "G": ["###", "#..", "#.#", "#.#", "###"], "H": ["#.#", "#.#", "###", "#.#", "#.#"],
    "I": ["###", ".#.", ".#.", ".#.", "###"], "L": ["#..", "#..", "#..", "#..", "###"],
    "M": ["#.#", "###", "###", "#.#", "#.#"], "N": ["##.", "#.#", "#.#", "#.#", "#.#"],
    "O": ["###", "#.#", "#.#", "#.#", "###"], "P": ["###", "#.#", "###", "#..", "#.."],
    "R": ["##.", "#.#", "##.", "#.#", "#.#"], "S": ["###", "#..", "###", "..#", "###"],
    "T": ["###", ".#.", ".#.", ".#.", ".#."], "V": ["#.#", "#.#", "#.#", "#.#", ".#."],
    "W": ["#.#", "#.#", "###", "###", "#.#"], "X": ["#.#", "#.#", ".#.", "#.#", "#.#"],
    "Y": ["#.#", "#.#", ".#.", ".#.", ".#."], "Z": ["###", "..#", ".#.", "#..", "###"],
    "2": ["##.", "..#", ".#.", "#..", "###"], "3": ["##.", "..#", ".#.", "..#", "##."],
    "+": ["...", ".#.", "###", ".#.", "..."], "-": ["...", "...", "###", "...", "..."],
    "?": ["##.", "..#", ".#.", "...", ".#."],
}

# Per toolbar: groups of (command, letters), a group a colour.
TOOLBARS = {
    30101: [[(40025, "IN"), (40026, "OP"), (40027, "SV")], [(40005, "FC"), (40008, "VO")], [(40022, "PL")],
            [(40029, "?")], [(40024, "EX")]],
    30102: [[(40072, "C2"), (40074, "F2"), (40075, "C3"), (40076, "IS")],
            [(40034, "XY"), (40036, "L+"), (40037, "L-"), (40048, "AD"), (40004, "AN")],
            [(40030, "PT"), (40032, "AT")], [(40040, "PR"), (40041, "WM"), (40042, "PS"), (40043, "AS")],
            [(40044, "IN")], [(40033, "EX")]],
    30103: [[(40035, "LM"), (40038, "PN"), (40047, "LV"), (40006, "PE")], [(40049, "LG")],
            [(40002, "BG"), (40003, "FG")]],
}
COLOURS = [(60, 120, 200), (80, 160, 80), (200, 140, 40), (160, 60, 160), (40, 150, 150), (200, 80, 60)]
SIZE = 16


def png(w, h, rows):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def strip(groups):
    buttons = [(g, letters) for g, group in enumerate(groups) for _, letters in group]
    w = SIZE * len(buttons)
    rows = [[(236, 236, 236)] * w for _ in range(SIZE)]
    for k, (g, letters) in enumerate(buttons):
        colour = COLOURS[g % len(COLOURS)]
        x0 = SIZE * k
        for y in range(1, SIZE - 1):
            for x in range(1, SIZE - 1):
                frame = x in (1, SIZE - 2) or y in (1, SIZE - 2)
                rows[y][x0 + x] = tuple(c // 2 for c in colour) if frame else colour
        width = 4 * len(letters) - 1
        left = x0 + (SIZE - width) // 2
        for i, ch in enumerate(letters):
            for dy, line in enumerate(FONT[ch]):
                for dx, bit in enumerate(line):
                    if bit == "#":
                        rows[5 + dy][left + 4 * i + dx] = (255, 255, 245)
    return png(w, SIZE, rows)


def main():
    here = Path(__file__).parent
    bad = 0
    for number, groups in TOOLBARS.items():
        path = here / ("vlumeria_toolbar_%d.png" % number)
        data = strip(groups)
        if "--check" in sys.argv:
            if not path.exists() or path.read_bytes() != data:
                print(f"{path.name} differs from what {Path(__file__).name} makes")
                bad = 1
        else:
            path.write_bytes(data)
    return bad


if __name__ == "__main__":
    sys.exit(main())
