#!/usr/bin/python3
"""The suite's toolbar pictograms, and the strips of every toolbar.

Each pictogram is drawn from a few shapes on a 16 x 16 design grid (lines,
polygons, circles and a 3 x 5 pixel font for short marks), scaled to the
toolbar's button size and anti-aliased by 4 x 4 supersampling, on a
transparent background. TOOLBARS names, for every toolbar of the suite's
resources, the pictogram of each of its buttons in order (separators carry
no slice); the strip of a toolbar is its pictograms side by side, written as
an RGBA PNG beside its resource file. Plain zlib PNG writing, standard
library only.

Run from anywhere: `pictograms.py` writes every strip; `pictograms.py
--check` compares the committed strips with fresh ones and fails when one
differs or when two buttons of one toolbar share a pictogram."""
import math
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]

# ---- Colours -----------------------------------------------------------------

INK = (40, 40, 48)
PAPER = (250, 250, 246)
BLUE = (46, 104, 196)
LBLUE = (120, 170, 230)
GREEN = (46, 150, 70)
LGREEN = (130, 200, 120)
RED = (200, 50, 44)
ORANGE = (230, 140, 30)
YELLOW = (240, 200, 60)
FOLDER = (226, 176, 66)
GREY = (130, 130, 136)
LGREY = (200, 200, 204)
PURPLE = (130, 70, 170)
TEAL = (30, 140, 150)
BROWN = (140, 90, 50)
WHITE = (255, 255, 255)
BLACK = (20, 20, 20)

# ---- Shapes, in design units (0..16, y down) -------------------------------------


def inside_polygon(pts, x, y):
    c = False
    n = len(pts)
    for i in range(n):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % n]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            c = not c
    return c


def segment_distance(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    l2 = dx * dx + dy * dy
    t = 0 if l2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / l2))
    return math.hypot(px - x0 - t * dx, py - y0 - t * dy)


class Shape:
    """A test of a point in design units, with its colour and bounds."""

    def __init__(self, colour, test, box):
        self.colour = colour
        self.test = test
        self.box = box  # x0, y0, x1, y1


def poly(pts, colour):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return Shape(colour, lambda x, y: inside_polygon(pts, x, y), (min(xs), min(ys), max(xs), max(ys)))


def rect(x0, y0, x1, y1, colour):
    return poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], colour)


def line(pts, colour, width=1.2):
    h = width / 2
    segs = list(zip(pts, pts[1:]))
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return Shape(colour, lambda x, y: any(segment_distance(x, y, *a, *b) <= h for a, b in segs),
                 (min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h))


def circle(cx, cy, r, colour):
    return Shape(colour, lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r))


def ring(cx, cy, r, colour, width=1.2):
    h = width / 2
    return Shape(colour, lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= h,
                 (cx - r - h, cy - r - h, cx + r + h, cy + r + h))


def arc(cx, cy, r, a0, a1, colour, width=1.2):
    """An arc from angle a0 to a1 (degrees, counter-clockwise, y up)."""
    n = 24
    pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * k / n)),
            cy - r * math.sin(math.radians(a0 + (a1 - a0) * k / n))) for k in range(n + 1)]
    return line(pts, colour, width)


def framed(shapes_fill, outline):
    return shapes_fill + [outline]


def outline_poly(pts, colour, width=1.0):
    return line(list(pts) + [pts[0]], colour, width)


FONT = {
    "A": ["###", "#.#", "###", "#.#", "#.#"], "B": ["##.", "#.#", "##.", "#.#", "##."],
    "C": ["###", "#..", "#..", "#..", "###"], "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "E": ["###", "#..", "##.", "#..", "###"], "F": ["###", "#..", "##.", "#..", "#.."],
    "G": ["###", "#..", "#.#", "#.#", "###"], "H": ["#.#", "#.#", "###", "#.#", "#.#"],
    "I": ["###", ".#.", ".#.", ".#.", "###"], "K": ["#.#", "#.#", "##.", "#.#", "#.#"],
    "L": ["#..", "#..", "#..", "#..", "###"], "M": ["#.#", "###", "###", "#.#", "#.#"],
    "N": ["##.", "#.#", "#.#", "#.#", "#.#"], "O": ["###", "#.#", "#.#", "#.#", "###"],
    "P": ["###", "#.#", "###", "#..", "#.."], "Q": ["###", "#.#", "#.#", "###", "..#"],
    "R": ["##.", "#.#", "##.", "#.#", "#.#"], "S": ["###", "#..", "###", "..#", "###"],
    "T": ["###", ".#.", ".#.", ".#.", ".#."], "U": ["#.#", "#.#", "#.#", "#.#", "###"],
    "V": ["#.#", "#.#", "#.#", "#.#", ".#."], "W": ["#.#", "#.#", "###", "###", "#.#"],
    "X": ["#.#", "#.#", ".#.", "#.#", "#.#"], "Y": ["#.#", "#.#", ".#.", ".#.", ".#."],
    "Z": ["###", "..#", ".#.", "#..", "###"], "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"], "2": ["##.", "..#", ".#.", "#..", "###"],
    "3": ["##.", "..#", ".#.", "..#", "##."], "6": ["###", "#..", "###", "#.#", "###"],
    "+": ["...", ".#.", "###", ".#.", "..."], "-": ["...", "...", "###", "...", "..."],
    "?": ["##.", "..#", ".#.", "...", ".#."], "*": ["#.#", ".#.", "#.#", "...", "..."],
    ">": ["#..", ".#.", "..#", ".#.", "#.."], "_": ["...", "...", "...", "...", "###"],
    "a": ["...", "##.", "..#", "###", "###"], "b": ["#..", "#..", "###", "#.#", "###"],
    "c": ["...", "...", "###", "#..", "###"], "i": [".#.", "...", ".#.", ".#.", ".#."],
}


def text(s, x, y, colour, scale=1.0):
    """Letters of the 3 x 5 font from (x, y), each `scale` design units a dot."""
    shapes = []
    for i, ch in enumerate(s):
        for dy, row in enumerate(FONT[ch]):
            for dx, bit in enumerate(row):
                if bit == "#":
                    x0 = x + (4 * i + dx) * scale
                    y0 = y + dy * scale
                    shapes.append(rect(x0, y0, x0 + scale, y0 + scale, colour))
    return shapes


def badge(s, colour=WHITE, back=BLUE):
    """A short mark in a box at the lower right."""
    w = 4 * len(s) - 1
    x0 = 15.5 - w - 1.5
    return [rect(x0 - 0.5, 9, 15.8, 15.8, back)] + text(s, x0 + 0.5, 10.2, colour)


# ---- Pictograms ---------------------------------------------------------------

def page(x0=3, y0=1, x1=13, y1=15, colour=PAPER):
    fold = 3
    body = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    return [poly(body, colour), outline_poly(body, INK, 0.9), line([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], INK, 0.9)]


def text_lines(x0=5, x1=11, y0=6, n=4, colour=GREY):
    return [line([(x0, y0 + 2 * k), (x1, y0 + 2 * k)], colour, 0.9) for k in range(n)]


def folder(open_=False):
    back = [(1, 4), (6, 4), (7.5, 5.5), (15, 5.5), (15, 14), (1, 14)]
    shapes = [poly(back, FOLDER), outline_poly(back, BROWN, 0.9)]
    if open_:
        front = [(3, 8), (16, 8), (14, 14), (1, 14)]
        shapes += [poly(front, YELLOW), outline_poly(front, BROWN, 0.9)]
    return shapes


def disk(colour=BLUE):
    body = [(2, 2), (12.5, 2), (14, 3.5), (14, 14), (2, 14)]
    return [poly(body, colour), outline_poly(body, INK, 0.9), rect(4.5, 2.5, 11, 6.5, LGREY), rect(9, 3, 10.5, 6, colour),
            rect(4, 9, 12, 14, WHITE)]


def play(colour=GREEN, x=4, y=2, size=12):
    pts = [(x, y), (x + size * 0.85, y + size / 2), (x, y + size)]
    return [poly(pts, colour), outline_poly(pts, (20, 90, 40), 0.8)]


def pattern_curve(colour=RED, y0=13):
    xs = [1 + 0.5 * k for k in range(29)]
    ys = [y0 - 9 * math.exp(-((x - 6) / 1.1) ** 2) - 5 * math.exp(-((x - 11) / 0.9) ** 2) - 0.8 for x in xs]
    return [line(list(zip(xs, ys)), colour, 1.0)]


def axes():
    return [line([(2, 1.5), (2, 14), (15, 14)], INK, 1.0)]


def magnifier(sign=None):
    shapes = [circle(6.5, 6.5, 4.6, (220, 236, 250)), ring(6.5, 6.5, 4.6, INK, 1.3),
              line([(10, 10), (14.5, 14.5)], BROWN, 2.4)]
    if sign in ("+", "-"):
        shapes.append(line([(4.3, 6.5), (8.7, 6.5)], INK, 1.2))
    if sign == "+":
        shapes.append(line([(6.5, 4.3), (6.5, 8.7)], INK, 1.2))
    return shapes


def printer():
    return [rect(4, 1.5, 12, 6, PAPER), outline_poly([(4, 1.5), (12, 1.5), (12, 6), (4, 6)], INK, 0.8),
            rect(1.5, 6, 14.5, 12, GREY), outline_poly([(1.5, 6), (14.5, 6), (14.5, 12), (1.5, 12)], INK, 0.9),
            rect(4, 10, 12, 15, PAPER), outline_poly([(4, 10), (12, 10), (12, 15), (4, 15)], INK, 0.8),
            circle(12.5, 8, 0.8, LGREEN)]


def pencil(x=0, y=0):
    pts = [(9 + x, 13 + y), (15 + x, 7 + y), (13 + x, 5 + y), (7 + x, 11 + y)]
    return [poly(pts, ORANGE), outline_poly(pts, INK, 0.7), poly([(7 + x, 11 + y), (9 + x, 13 + y), (6 + x, 14 + y)], INK)]


def cross(colour=RED, x0=3, y0=3, x1=13, y1=13, width=2.4):
    return [line([(x0, y0), (x1, y1)], colour, width), line([(x1, y0), (x0, y1)], colour, width)]


def door():
    return [rect(3, 1.5, 11, 14.5, BROWN), rect(4.5, 3, 9.5, 13.5, (200, 150, 100)), circle(8.5, 8.5, 0.7, YELLOW),
            poly([(10, 6.5), (13, 6.5), (13, 4.5), (16, 8), (13, 11.5), (13, 9.5), (10, 9.5)], RED)]


def help_mark():
    return [circle(8, 8, 7, BLUE)] + text("?", 6.2, 4.2, WHITE, 1.25)


def info_mark():
    return [circle(8, 8, 7, TEAL), circle(8, 4.5, 1.1, WHITE), rect(7, 6.8, 9, 12.5, WHITE)]


def refresh():
    return [arc(8, 8, 5, 30, 320, GREEN, 2.0), poly([(12.5, 1.5), (14.5, 7), (9, 6)], GREEN)]


def eye():
    pts = [(1, 8)] + [(1 + 14 * k / 12, 8 - 5 * math.sin(math.pi * k / 12)) for k in range(1, 12)] + [(15, 8)] + \
          [(1 + 14 * k / 12, 8 + 5 * math.sin(math.pi * k / 12)) for k in range(11, 0, -1)]
    return [poly(pts, WHITE), outline_poly(pts, INK, 0.9), circle(8, 8, 3, BLUE), circle(8, 8, 1.3, BLACK)]


def cube(colour=LBLUE):
    front = [(2, 6), (10, 6), (10, 14), (2, 14)]
    top = [(2, 6), (6, 2), (14, 2), (10, 6)]
    side = [(10, 6), (14, 2), (14, 10), (10, 14)]
    return [poly(top, (200, 220, 245)), poly(side, (90, 130, 190)), poly(front, colour),
            outline_poly(front, INK, 0.8), outline_poly(top, INK, 0.8), outline_poly(side, INK, 0.8)]


def cell_box(colour=INK):
    f = [(2, 6), (10, 6), (10, 14), (2, 14)]
    b = [(6, 2), (14, 2), (14, 10), (6, 10)]
    return [outline_poly(f, colour, 1.0), outline_poly(b, colour, 1.0)] + \
           [line([f[i], b[i]], colour, 1.0) for i in range(4)]


def atom(x, y, r, colour):
    return [circle(x, y, r, colour), circle(x - r / 3, y - r / 3, r / 3, WHITE)]


def molecule():
    return [line([(4, 11), (8, 5), (12, 11)], INK, 1.4)] + atom(4, 11, 2.6, RED) + atom(12, 11, 2.6, RED) + atom(8, 5, 3, BLUE)


def bonds():
    return [line([(3, 12), (8, 4), (13, 12), (3, 12)], GREY, 1.8)] + atom(3, 12, 2, GREEN) + atom(13, 12, 2, GREEN) + \
           atom(8, 4, 2, GREEN)


def arrows_xyz():
    return [line([(3, 13), (14, 13)], RED, 1.3), poly([(14, 11), (16, 13), (14, 15)], RED),
            line([(3, 13), (3, 2)], GREEN, 1.3), poly([(1, 3), (3, 0.5), (5, 3)], GREEN),
            line([(3, 13), (9, 7)], BLUE, 1.3), poly([(8, 5.5), (10.5, 5.5), (10.5, 8)], BLUE)]


def moment_arrow(colour=RED):
    return atom(6, 10, 3.5, LBLUE) + [line([(6, 10), (13, 3)], colour, 1.8), poly([(10.5, 2.5), (14.5, 1.5), (13.5, 5.5)], colour)]


def palette():
    pts = [(8 + 7 * math.cos(t * math.pi / 12), 8 + 6 * math.sin(t * math.pi / 12)) for t in range(24)]
    return [poly(pts, (235, 215, 180)), outline_poly(pts, BROWN, 0.8), circle(5, 6, 1.4, RED), circle(8.5, 4.5, 1.4, BLUE),
            circle(12, 6.5, 1.4, GREEN), circle(11, 10.5, 1.4, YELLOW), circle(6, 11, 1.6, WHITE)]


def bulb():
    return [circle(8, 6.5, 5, YELLOW), ring(8, 6.5, 5, BROWN, 0.8), rect(6, 11, 10, 14.5, GREY),
            line([(6, 12.5), (10, 12.5)], INK, 0.6)]


def calculator():
    body = [(3, 1), (13, 1), (13, 15), (3, 15)]
    shapes = [poly(body, GREY), outline_poly(body, INK, 0.8), rect(4.5, 2.5, 11.5, 5.5, LGREEN)]
    for r in range(3):
        for c in range(3):
            shapes.append(rect(4.5 + 2.5 * c, 7 + 2.6 * r, 6.3 + 2.5 * c, 8.8 + 2.6 * r, WHITE))
    return shapes


def terminal():
    body = [(1, 2), (15, 2), (15, 14), (1, 14)]
    return [poly(body, BLACK), outline_poly(body, GREY, 0.8)] + text(">_", 3, 6, LGREEN, 1.0)


def globe():
    return [circle(8, 8, 6.8, LBLUE), ring(8, 8, 6.8, BLUE, 0.9), line([(1.2, 8), (14.8, 8)], BLUE, 0.7),
            arc(8, 8, 6.8, 90, 270, BLUE, 0.7), line([(8, 1.2), (8, 14.8)], BLUE, 0.7),
            poly([(5, 4), (9, 3), (10, 7), (6, 9)], GREEN)]


def contours(filled=False):
    if filled:
        return [circle(8, 8, 7, (60, 80, 200)), circle(8, 8, 5.2, (80, 180, 200)), circle(8, 8, 3.4, (230, 200, 60)),
                circle(8, 8, 1.6, RED)]
    return [ring(8, 8, 6.5, BLUE, 1.0), ring(8, 8, 4.5, TEAL, 1.0), ring(8, 8, 2.5, RED, 1.0)]


def surface():
    shapes = []
    for k in range(5):
        y = 4 + 2.2 * k
        pts = [(1 + 0.5 * i, y - 2.5 * math.sin(i / 28 * math.pi) * (1 - k / 6)) for i in range(29)]
        shapes.append(line(pts, (40 + 40 * k, 90, 200 - 30 * k), 0.9))
    return shapes


def stacked(n=3):
    shapes = []
    for k in range(n):
        dy = 4 * k
        xs = [1 + 0.5 * i for i in range(29)]
        ys = [6 + dy - 4 * math.exp(-((x - 5 - k) / 1.0) ** 2) for x in xs]
        shapes.append(line(list(zip(xs, ys)), (200 - 60 * k, 60 + 50 * k, 80), 0.9))
    return shapes


def grid_table():
    shapes = [rect(1.5, 2, 14.5, 14, WHITE), outline_poly([(1.5, 2), (14.5, 2), (14.5, 14), (1.5, 14)], INK, 0.9),
              rect(1.5, 2, 14.5, 5, LBLUE)]
    shapes += [line([(1.5, y), (14.5, y)], GREY, 0.6) for y in (8, 11)]
    shapes += [line([(x, 2), (x, 14)], GREY, 0.6) for x in (6, 10)]
    return shapes


def arrow(direction, colour=BLUE, double=False):
    # a block arrow pointing left, right, up or down
    base = [(2, 6), (9, 6), (9, 2.5), (15, 8), (9, 13.5), (9, 10), (2, 10)]
    def turn(p):
        x, y = p
        return {"right": (x, y), "left": (16 - x, y), "down": (16 - y, x), "up": (y, 16 - x)}[direction]
    pts = [turn(p) for p in base]
    shapes = [poly(pts, colour), outline_poly(pts, INK, 0.7)]
    if double:
        bar = {"left": (1, 2, 2.5, 14), "right": (13.5, 2, 15, 14)}[direction]
        shapes.append(rect(*bar, INK))
    return shapes


def expand(contract=False):
    if contract:
        return arrow("right", TEAL)[:1] + [line([(8, 2), (8, 14)], INK, 1.2)] + [poly([(15, 4), (15, 12), (10, 8)], TEAL),
                                                                               poly([(1, 4), (1, 12), (6, 8)], TEAL)]
    return [line([(8, 2), (8, 14)], INK, 1.2), poly([(6, 4), (6, 12), (1, 8)], TEAL), poly([(10, 4), (10, 12), (15, 8)], TEAL)]


def select_rect():
    pts = [(2, 3), (14, 3), (14, 13), (2, 13)]
    shapes = []
    for i in range(4):
        a, b = pts[i], pts[(i + 1) % 4]
        for t in range(0, 10, 2):
            p = (a[0] + (b[0] - a[0]) * t / 10, a[1] + (b[1] - a[1]) * t / 10)
            q = (a[0] + (b[0] - a[0]) * (t + 1) / 10, a[1] + (b[1] - a[1]) * (t + 1) / 10)
            shapes.append(line([p, q], INK, 1.0))
    return shapes


def excluded():
    return axes() + pattern_curve(RED) + [rect(9, 2, 13, 13.5, (180, 180, 190))]


def gear():
    shapes = []
    for k in range(8):
        a = k * math.pi / 4
        shapes.append(line([(8 + 4 * math.cos(a), 8 + 4 * math.sin(a)), (8 + 7 * math.cos(a), 8 + 7 * math.sin(a))], GREY, 2.4))
    return shapes + [circle(8, 8, 5, GREY), circle(8, 8, 2, WHITE)]


def tree():
    return [rect(1, 1.5, 6, 5, FOLDER), rect(7, 6.5, 12, 9.5, FOLDER), rect(7, 11.5, 12, 14.5, FOLDER),
            line([(3, 5), (3, 13), (7, 13)], INK, 0.9), line([(3, 8), (7, 8)], INK, 0.9)]


def peaks(colour=PURPLE):
    return axes() + [line([(4, 14), (4, 4)], colour, 1.4), line([(8, 14), (8, 8)], colour, 1.4), line([(11, 14), (11, 6)], colour, 1.4),
                     line([(13.5, 14), (13.5, 10)], colour, 1.4)]


def background_line():
    return axes() + pattern_curve(LGREY) + [line([(2, 12), (15, 11)], ORANGE, 1.4)]


def plot():
    return axes() + pattern_curve(RED)


def prf():
    # observed points, calculated curve and Bragg ticks
    xs = [1.5 + k for k in range(14)]
    ys = [12.2 - 9 * math.exp(-((x - 6) / 1.1) ** 2) - 5 * math.exp(-((x - 11) / 0.9) ** 2) for x in xs]
    return [circle(x, y, 0.7, RED) for x, y in zip(xs, ys)] + pattern_curve(BLACK, 13) + \
           [line([(6, 14.2), (6, 15.8)], GREEN, 0.8), line([(11, 14.2), (11, 15.8)], GREEN, 0.8)]


def star():
    pts = []
    for k in range(10):
        r = 7 if k % 2 == 0 else 3
        a = math.pi / 2 + k * math.pi / 5
        pts.append((8 + r * math.cos(a), 8 - r * math.sin(a)))
    return [poly(pts, YELLOW), outline_poly(pts, BROWN, 0.8)]


def hill():
    pts = [(1, 14), (4, 8), (7, 11), (10, 4), (15, 14)]
    return [poly(pts, LGREEN), outline_poly(pts, GREEN, 0.8)] + atom(10, 3.5, 1.8, RED)


def layers():
    shapes = []
    for k in range(4):
        y = 3 + 3 * k
        pts = [(2 + (k % 2), y), (13 + (k % 2), y), (14 + (k % 2), y + 2), (3 + (k % 2), y + 2)]
        shapes += [poly(pts, (120 + 30 * k, 140, 200 - 30 * k)), outline_poly(pts, INK, 0.6)]
    return shapes


def lattice_dots(colour=INK):
    return [circle(3 + 5 * i, 3 + 5 * j, 1.1, colour) for i in range(3) for j in range(3)]


def oscillation():
    xs = [1 + 0.5 * k for k in range(29)]
    ys = [8 - 5 * math.sin(1.6 * x) * math.exp(-x / 12) for x in xs]
    return axes() + [line(list(zip(xs, ys)), BLUE, 1.0)]


def polyhedron():
    pts = [(8, 1.5), (14, 6), (12, 14), (4, 14), (2, 6)]
    return [poly(pts, (150, 120, 210)), outline_poly(pts, INK, 0.9), line([(8, 1.5), (8, 9), (14, 6)], INK, 0.7),
            line([(8, 9), (12, 14)], INK, 0.7), line([(8, 9), (4, 14)], INK, 0.7), line([(8, 9), (2, 6)], INK, 0.7)]


def funnel():
    pts = [(1, 2), (15, 2), (9.5, 8), (9.5, 14), (6.5, 14), (6.5, 8)]
    return [poly(pts, LBLUE), outline_poly(pts, INK, 0.9)]


def rotate_arrow(axis="z"):
    if axis == "z":
        return [arc(8, 8, 5.5, 20, 330, PURPLE, 1.8), poly([(12, 1.5), (15, 6), (10, 6)], PURPLE)] + text("Z", 6.5, 5.5, INK)
    return [arc(8, 8, 5.5, 200, 520, TEAL, 1.8), poly([(1, 9), (4, 13.5), (6, 9)], TEAL)] + text("XY", 4.5, 5.5, INK)


def move_cross():
    return [line([(8, 1), (8, 15)], INK, 1.2), line([(1, 8), (15, 8)], INK, 1.2),
            poly([(8, 0), (10.5, 3), (5.5, 3)], INK), poly([(8, 16), (10.5, 13), (5.5, 13)], INK),
            poly([(0, 8), (3, 5.5), (3, 10.5)], INK), poly([(16, 8), (13, 5.5), (13, 10.5)], INK)]


def target():
    return [ring(8, 8, 6, RED, 1.2), ring(8, 8, 3, RED, 1.2), line([(8, 0.5), (8, 15.5)], INK, 0.8),
            line([(0.5, 8), (15.5, 8)], INK, 0.8)]


def circles_res():
    return [ring(8, 8, 7, GREY, 0.9), ring(8, 8, 4.8, GREY, 0.9), ring(8, 8, 2.6, GREY, 0.9), circle(8, 8, 0.9, RED)]


def recip_cell():
    return lattice_dots(GREY) + [outline_poly([(3, 13), (8, 13), (13, 8), (8, 8)], RED, 1.2)]


def not_defined():
    body = [(2, 2), (14, 2), (14, 14), (2, 14)]
    return [poly(body, LGREY), outline_poly(body, GREY, 0.9)]


# The pictograms by name: a list of shapes each, painted in order.
PICTOGRAMS = {
    "new": lambda: page(),
    "open": lambda: folder(True),
    "close": lambda: page() + cross(RED, 7, 8, 14, 15, 1.8),
    "reload": lambda: page() + [circle(10.5, 10.5, 5, WHITE)] + [s for s in refresh_small()],
    "save": lambda: disk(),
    "save_as": lambda: disk() + pencil(1, 2),
    "print": lambda: printer(),
    "edit": lambda: page() + text_lines() + pencil(1, 1),
    "edit_pcr": lambda: page() + pencil(1, 1) + badge("PCR", WHITE, GREEN),
    "view_pcr": lambda: page() + text_lines() + badge("PCR", WHITE, GREEN),
    "view_out": lambda: page() + text_lines() + badge("OUT", WHITE, PURPLE),
    "view_cif": lambda: page() + text_lines() + badge("CIF", WHITE, ORANGE),
    "import_cif": lambda: page() + arrow_small_down() + badge("CIF", WHITE, ORANGE),
    "import_ins": lambda: page() + arrow_small_down() + badge("INS", WHITE, TEAL),
    "view_results": lambda: page() + text_lines() + eye_small(),
    "text": lambda: page() + text_lines(),
    "help": lambda: help_mark(),
    "info": lambda: info_mark(),
    "exit": lambda: door(),
    "run": lambda: play(),
    "run_calc": lambda: axes() + pattern_curve(BLUE) + play(GREEN, 7, 7, 8),
    "run_quorvane": lambda: prf(),
    "run_sequential": lambda: stacked(3) + play(GREEN, 9, 8, 7),
    "run_tol": lambda: star() + badge("K", WHITE, PURPLE),
    "run_moment": lambda: moment_arrow(),
    "run_vlumeria": lambda: contours(),
    "run_lumikar": lambda: calculator(),
    "run_vark": lambda: polyhedron() + badge("BV", WHITE, BROWN),
    "run_studio": lambda: cube() + atom(6, 10, 2.2, RED),
    "run_dicvol": lambda: peaks() + badge("DV", WHITE, BLUE),
    "run_treor": lambda: peaks() + badge("TR", WHITE, TEAL),
    "run_qvelmor": lambda: peaks() + badge("QV", WHITE, ORANGE),
    "run_editor": lambda: page() + text_lines() + pencil(1, 1) + badge("E", WHITE, GREEN),
    "run_vigol": lambda: page() + pencil(1, 1) + badge("V", WHITE, BLUE),
    "run_vigol2": lambda: page() + pencil(1, 1) + badge("V2", WHITE, PURPLE),
    "run_venokal": lambda: funnel() + badge("HKL", WHITE, BLUE),
    "run_tarvo": lambda: lattice_dots() + magnifier_small() + badge("SG", WHITE, RED),
    "run_faults": lambda: layers(),
    "run_trevalon": lambda: hill(),
    "run_serapont": lambda: plot(),
    "run_serapont06": lambda: plot() + badge("06", WHITE, RED),
    "run_kelmora": lambda: oscillation() + badge("G", WHITE, BLUE),
    "run_vesta": lambda: polyhedron(),
    "run_dysnomia": lambda: contours(True) + badge("M", WHITE, INK),
    "not_defined_1": lambda: not_defined() + text("1", 6.5, 5.5, GREY, 1.0),
    "not_defined_2": lambda: not_defined() + text("2", 6.5, 5.5, GREY, 1.0),
    "not_defined_3": lambda: not_defined() + text("3", 6.5, 5.5, GREY, 1.0),
    "web": lambda: globe(),
    "search_files": lambda: folder() + magnifier_small(),
    "terminal": lambda: terminal(),
    "explorer": lambda: tree(),
    "calculator": lambda: calculator(),
    "reset": lambda: refresh(),
    "open_dat": lambda: folder(True) + badge("DAT", WHITE, BLUE),
    "open_prf": lambda: folder(True) + badge("PRF", WHITE, RED),
    "save_graphic": lambda: disk(GREEN) + pattern_mini(),
    "fit_on": lambda: axes() + pattern_curve(BLUE) + [line([(4, 14), (6, 3), (8, 14)], RED, 1.0)],
    "fit_off": lambda: axes() + pattern_curve(BLUE) + [line([(4, 14), (6, 3), (8, 14)], RED, 1.0)] + cross(GREY, 9, 2, 15, 8, 1.4),
    "peaks_on": lambda: peaks(),
    "peaks_off": lambda: peaks() + cross(GREY, 9, 2, 15, 8, 1.4),
    "bkg_on": lambda: background_line(),
    "bkg_off": lambda: background_line() + cross(GREY, 9, 2, 15, 8, 1.4),
    "excluded": lambda: excluded(),
    "graph2d": lambda: plot() + text("2D", 8, 2, INK),
    "contour_log": lambda: contours() + text("LOG", 1, 11, INK),
    "contour": lambda: contours(),
    "contour_filled": lambda: contours(True),
    "graph3d": lambda: surface() + text("3D", 9, 11, INK),
    "surface": lambda: surface(),
    "model3d": lambda: cube(),
    "all_left": lambda: arrow("left", BLUE, True),
    "left": lambda: arrow("left"),
    "right": lambda: arrow("right"),
    "all_right": lambda: arrow("right", BLUE, True),
    "up": lambda: arrow("up", GREEN),
    "down": lambda: arrow("down", GREEN),
    "contract": lambda: expand(True),
    "expand": lambda: expand(False),
    "shift_end": lambda: stacked(2) + cross(RED, 10, 9, 15, 14, 1.4),
    "shift_all": lambda: stacked(3) + arrow_small_up(),
    "focus": lambda: target(),
    "dir_prf": lambda: folder() + badge("PRF", WHITE, RED),
    "prev": lambda: arrow("left", TEAL),
    "next": lambda: arrow("right", TEAL),
    "to_main": lambda: prf() + arrow_small_up(),
    "close_window": lambda: cross(RED),
    "contour_plot": lambda: contours(),
    "omega_scan": lambda: axes() + [arc(8, 14, 9, 20, 160, BLUE, 1.2)] + text("W", 6.5, 2, INK),
    "cross_section": lambda: contours() + [line([(1, 8), (15, 8)], RED, 1.4)],
    "plot3d": lambda: surface() + text("3D", 9, 11, INK),
    "scale_lin": lambda: axes() + [line([(2, 14), (15, 2)], BLUE, 1.2)],
    "scale_sqrt": lambda: axes() + [line([(2 + 13 * (k / 12) ** 2, 14 - 12 * k / 12) for k in range(13)], BLUE, 1.2)],
    "scale_log": lambda: axes() + [line([(2 + 13 * (math.exp(k / 4) - 1) / (math.exp(3) - 1), 14 - 12 * k / 12) for k in range(13)], BLUE, 1.2)],
    "select_rect": lambda: select_rect(),
    "select_line": lambda: [line([(2, 14), (14, 2)], INK, 1.2), circle(2, 14, 1.6, RED), circle(14, 2, 1.6, RED)],
    # zq_studio
    "background_colour": lambda: [rect(1, 1, 15, 15, (40, 40, 90))] + atom(8, 8, 3.5, YELLOW),
    "cell_hide": lambda: cell_box(GREY) + cross(RED, 1, 1, 15, 15, 1.6),
    "cell_one": lambda: cell_box(),
    "cell_many": lambda: [outline_poly([(1, 5), (8, 5), (8, 12), (1, 12)], INK, 0.9), outline_poly([(8, 5), (15, 5), (15, 12), (8, 12)], INK, 0.9),
                          outline_poly([(1, 12), (8, 12), (8, 15.5), (1, 15.5)], INK, 0.9), outline_poly([(8, 12), (15, 12), (15, 15.5), (8, 15.5)], INK, 0.9),
                          outline_poly([(4, 1.5), (11, 1.5), (8, 5), (1, 5)], INK, 0.9)],
    "cell_colour": lambda: cell_box(RED) + [circle(12.5, 12.5, 2.5, YELLOW)],
    "axes_hide": lambda: arrows_xyz() + cross(GREY, 8, 1, 15, 8, 1.4),
    "axes_show": lambda: arrows_xyz(),
    "atoms_hide": lambda: molecule() + cross(GREY, 1, 1, 15, 15, 1.4),
    "atoms_show": lambda: molecule(),
    "h_show": lambda: atom(8, 8, 5, WHITE) + [ring(8, 8, 5, INK, 0.8)] + text("H", 6.5, 5.5, INK),
    "h_hide": lambda: atom(8, 8, 5, WHITE) + [ring(8, 8, 5, INK, 0.8)] + text("H", 6.5, 5.5, INK) + cross(GREY, 2, 2, 14, 14, 1.4),
    "bonds_hide": lambda: bonds() + cross(GREY, 1, 1, 15, 15, 1.4),
    "bonds_show": lambda: bonds(),
    "moments_hide": lambda: moment_arrow(GREY) + cross(RED, 1, 8, 8, 15, 1.4),
    "moments_show": lambda: moment_arrow(),
    "edit_kvs": lambda: page() + pencil(1, 1) + badge("KVS", WHITE, TEAL),
    # VLumeria
    "fourier": lambda: contours() + play(GREEN, 9, 9, 6),
    "fourier_out": lambda: page() + text_lines() + [ring(10.5, 10.5, 3.5, BLUE, 1.0), ring(10.5, 10.5, 1.6, RED, 1.0)],
    "plot_maps": lambda: [rect(1, 1, 15, 15, WHITE)] + contours(),
    "contour2d": lambda: contours() + text("2", 1, 1, INK),
    "fill2d": lambda: contours(True),
    "contour3d": lambda: surface() + [ring(8, 5, 2.5, RED, 0.9)],
    "isosurface": lambda: [circle(8, 8, 6.5, (120, 180, 240)), circle(6, 6, 2, WHITE), ring(8, 8, 6.5, BLUE, 0.9)],
    "perspective": lambda: arrows_xyz(),
    "layer_up": lambda: layers()[:4] + arrow_small_up(),
    "layer_down": lambda: layers()[:4] + arrow_small_down(),
    "layers_add": lambda: layers() + [line([(12, 1), (12, 7)], RED, 1.4), line([(9, 4), (15, 4)], RED, 1.4)],
    "simulation": lambda: play(PURPLE),
    "pointer": lambda: [poly([(3, 1), (3, 14), (6, 11), (8.5, 15.5), (10.5, 14.5), (8, 10), (12, 10)], WHITE),
                        outline_poly([(3, 1), (3, 14), (6, 11), (8.5, 15.5), (10.5, 14.5), (8, 10), (12, 10)], INK, 0.9)],
    "atoms_on_map": lambda: contours() + atom(8, 8, 2.5, RED),
    "metafile": lambda: page() + badge("WMF", WHITE, BLUE),
    "postscript": lambda: page() + badge("PS", WHITE, RED),
    "ascii": lambda: page() + badge("TXT", WHITE, GREY),
    "init_graphics": lambda: refresh(),
    "exit_graphics": lambda: cross(RED),
    "limits": lambda: cell_box(BLUE) + [line([(1, 15), (15, 15)], RED, 1.2)],
    "plane": lambda: [poly([(1, 10), (9, 4), (15, 7), (7, 13)], LBLUE), outline_poly([(1, 10), (9, 4), (15, 7), (7, 13)], BLUE, 0.9)] +
                     atom(4, 9.5, 1.4, RED) + atom(9, 5, 1.4, RED) + atom(12, 8, 1.4, RED),
    "levels": lambda: [line([(2, y), (14, y)], c, 1.4) for y, c in ((3, RED), (6, ORANGE), (9, GREEN), (12, BLUE))],
    "view_perspective": lambda: eye(),
    "legend": lambda: [rect(1, 1, 15, 15, WHITE), outline_poly([(1, 1), (15, 1), (15, 15), (1, 15)], INK, 0.8)] +
                      [rect(3, 3 + 4 * k, 6, 5.5 + 4 * k, c) for k, c in enumerate((RED, GREEN, BLUE))] +
                      [line([(8, 4.2 + 4 * k), (13, 4.2 + 4 * k)], GREY, 0.9) for k in range(3)],
    "background_colours": lambda: [rect(1, 1, 15, 15, (30, 30, 80))] + palette_small(),
    "foreground_colours": lambda: [rect(1, 1, 15, 15, WHITE)] + palette_small(),
    # KavRel
    "view_a": lambda: lattice_dots(GREY) + text("a*", 5, 5.5, RED, 1.0),
    "view_b": lambda: lattice_dots(GREY) + text("b*", 5, 5.5, GREEN, 1.0),
    "view_c": lambda: lattice_dots(GREY) + text("c*", 5, 5.5, BLUE, 1.0),
    "view_user": lambda: lattice_dots(GREY) + [line([(2, 14), (13, 3)], PURPLE, 1.4), poly([(10.5, 2.5), (14.5, 1.5), (13.5, 5.5)], PURPLE)],
    "dir_up": lambda: lattice_dots(LGREY) + arrow_small_up(),
    "dir_down": lambda: lattice_dots(LGREY) + arrow_small_down(),
    "res_circles": lambda: circles_res(),
    "observed": lambda: lattice_dots(LGREY) + [circle(3 + 5 * i, 3 + 5 * j, 1.8, RED) for i, j in ((0, 0), (1, 2), (2, 1))],
    "absences": lambda: lattice_dots(INK) + [ring(8, 8, 2.2, RED, 1.0), ring(3, 13, 2.2, RED, 1.0)],
    "recip_cell": lambda: recip_cell(),
    "view2d": lambda: lattice_dots() + text("2D", 4.5, 11, BLUE),
    "view3d": lambda: cube() + text("3D", 3, 8, WHITE),
    "rot_xy": lambda: rotate_arrow("xy"),
    "rot_z": lambda: rotate_arrow("z"),
    "translate": lambda: move_cross(),
    "centre": lambda: target(),
    "zoom": lambda: magnifier("+"),
    "zoom_out": lambda: magnifier("-"),
    "mode_rotate": lambda: [arc(8, 8, 5.5, 60, 380, BLUE, 1.8), poly([(10, 1), (14.5, 3), (10.5, 6.5)], BLUE)],
    "mode_zoom": lambda: magnifier("+"),
    "mode_pan": lambda: move_cross(),
    # gtoluvern
    "view_bsr": lambda: page() + text_lines() + badge("BSR", WHITE, PURPLE),
}


def refresh_small():
    return [arc(10.5, 10.5, 3.5, 30, 320, GREEN, 1.4), poly([(13.5, 5.5), (15, 9), (11, 8.5)], GREEN)]


def eye_small():
    pts = [(7, 12)] + [(7 + 8.5 * k / 8, 12 - 3.5 * math.sin(math.pi * k / 8)) for k in range(1, 8)] + [(15.5, 12)] + \
          [(7 + 8.5 * k / 8, 12 + 3.5 * math.sin(math.pi * k / 8)) for k in range(7, 0, -1)]
    return [poly(pts, WHITE), outline_poly(pts, INK, 0.8), circle(11.25, 12, 1.8, BLUE)]


def magnifier_small():
    return [circle(10, 10, 3.5, (220, 236, 250)), ring(10, 10, 3.5, INK, 1.1), line([(12.6, 12.6), (15.5, 15.5)], BROWN, 1.8)]


def pattern_mini():
    return [line([(4.5, 13), (6.5, 10), (7.5, 13), (9, 11), (11.5, 13)], RED, 0.9)]


def arrow_small_up():
    return [poly([(12, 1), (15.5, 5), (13, 5), (13, 9), (11, 9), (11, 5), (8.5, 5)], RED)]


def arrow_small_down():
    return [poly([(12, 9), (15.5, 5), (13, 5), (13, 1), (11, 1), (11, 5), (8.5, 5)], RED)]


def palette_small():
    return [circle(5, 5, 2, RED), circle(11, 5, 2, GREEN), circle(5, 11, 2, BLUE), circle(11, 11, 2, YELLOW)]


# ---- The toolbars of the suite ----------------------------------------------------

# (resource file, toolbar number, strip file, button size, pictograms in button order)
TOOLBARS = [
    ("calculators/powder_calculator/resources/Grelland.kitrc", 30101, "grelland_toolbar.png", 24,
     ["new", "open", "close", "save", "print", "run_calc", "help", "exit"]),
    ("fourier/resources/vlumeria.kitrc", 30101, "vlumeria_toolbar_30101.png", 16,
     ["new", "open", "save", "fourier", "fourier_out", "plot_maps", "help", "exit"]),
    ("fourier/resources/vlumeria.kitrc", 30102, "vlumeria_toolbar_30102.png", 16,
     ["contour2d", "fill2d", "contour3d", "isosurface", "perspective", "layer_up", "layer_down", "layers_add",
      "simulation", "pointer", "atoms_on_map", "print", "metafile", "postscript", "ascii", "init_graphics",
      "exit_graphics"]),
    ("fourier/resources/vlumeria.kitrc", 30103, "vlumeria_toolbar_30103.png", 16,
     ["limits", "plane", "levels", "view_perspective", "legend", "background_colours", "foreground_colours"]),
    ("launcher/launcher_shell/resources/toolbar.kitrc", 30101, "toolbar.png", 32,
     ["search_files", "run_editor", "run_venokal", "run_tarvo", "run_dicvol", "run_treor", "run_qvelmor",
      "run_vigol", "run_vigol2", "run_quorvane", "run_faults", "run_trevalon", "run_serapont", "run_serapont06",
      "run_studio", "run_vlumeria", "run_vark", "run_tol", "run_lumikar", "run_kelmora", "run_vesta",
      "run_dysnomia", "not_defined_1", "not_defined_2", "not_defined_3", "web"]),
    ("plotter/detector_images/resources/detector_images.kitrc", 30107, "detector_toolbar.png", 16,
     ["contour_plot", "omega_scan", "cross_section", "plot3d", "scale_lin", "scale_sqrt", "scale_log",
      "select_rect", "select_line"]),
    ("plotter/generic_graphics/resources/generic_graphics.kitrc", 30108, "generic_toolbar.png", 16,
     ["open", "close", "reset", "print", "exit"]),
    ("plotter/quick_view/resources/quick_view.kitrc", 30105, "quick_view_toolbar.png", 16,
     ["dir_prf", "prev", "next", "to_main", "close_window"]),
    ("plotter/plot_engine/resources/plot_engine.kitrc", 30101, "plot_toolbar_30101.png", 16,
     ["open_dat", "save_graphic", "print", "view_pcr", "edit_pcr", "run_vark", "run_vlumeria", "run_tol",
      "run_quorvane", "open_prf", "run_studio", "not_defined_1", "run_sequential", "view_results", "run_dicvol",
      "calculator", "terminal", "explorer", "text", "web", "reset", "exit"]),
    ("plotter/plot_engine/resources/plot_engine.kitrc", 30102, "plot_toolbar_30102.png", 16,
     ["open_dat", "save_graphic", "print", "fit_on", "fit_off", "peaks_on", "peaks_off", "bkg_on", "bkg_off",
      "excluded", "view_pcr", "edit_pcr", "run_vark", "run_vlumeria", "run_tol", "run_quorvane", "open_prf",
      "run_studio", "not_defined_1", "run_sequential", "view_results", "run_dicvol", "calculator", "terminal",
      "explorer", "text", "web", "reset", "exit"]),
    ("plotter/plot_engine/resources/plot_engine.kitrc", 30103, "plot_toolbar_30103.png", 16,
     ["open_dat", "save_graphic", "print", "graph2d", "contour_log", "contour", "graph3d", "surface", "model3d",
      "excluded", "view_pcr", "edit_pcr", "run_vark", "run_vlumeria", "run_tol", "run_quorvane", "open_prf",
      "run_studio", "view_cif", "run_sequential", "view_results", "run_dicvol", "calculator", "terminal",
      "explorer", "text", "web", "reset", "exit"]),
    ("plotter/plot_engine/resources/plot_engine.kitrc", 30104, "plot_toolbar_30104.png", 16,
     ["all_left", "left", "right", "all_right", "up", "down", "contract", "expand", "shift_end", "shift_all",
      "focus"]),
    ("programs/ViGOL/resources/vigol.kitrc", 30102, "toolbar.png", 24,
     ["new", "reload", "open", "save", "save_as", "view_pcr", "view_out", "print", "run_quorvane", "run_tol",
      "run_moment", "run_vlumeria", "run_lumikar", "import_cif", "import_ins", "help", "exit"]),
    ("programs/zq_studio/resources/zq_studio.kitrc", 30101, "toolbar_view.png", 16,
     ["background_colour", "cell_hide", "cell_one", "cell_many", "cell_colour", "axes_hide", "axes_show",
      "atoms_hide", "atoms_show", "h_show", "h_hide", "bonds_hide", "bonds_show", "moments_hide", "moments_show"]),
    ("programs/zq_studio/resources/zq_studio.kitrc", 30102, "toolbar_file.png", 16,
     ["new", "open", "reload", "save", "save_as", "edit_kvs"]),
    ("representations/irreps_frontend/resources/gtoluvern.kitrc", 30101, "gtoluvern_toolbar.png", 16,
     ["new", "open", "save", "save_as", "run", "view_bsr", "help", "edit", "exit"]),
    ("visualiser/reciprocal_shell/resources/KavRel.kitrc", 30101, "kavrel_toolbar_30101.png", 24,
     ["open", "close", "edit", "print", "view2d", "view3d", "help", "exit"]),
    ("visualiser/reciprocal_shell/resources/KavRel.kitrc", 30102, "kavrel_toolbar_30102.png", 24,
     ["view_a", "view_b", "view_c", "view_user", "dir_up", "dir_down", "res_circles", "observed", "absences",
      "recip_cell"]),
    ("visualiser/reciprocal_shell/resources/KavRel.kitrc", 30103, "kavrel_toolbar_30103.png", 24,
     ["observed", "recip_cell", "rot_xy", "rot_z", "translate", "centre", "zoom"]),
]

# ---- Painting and PNG ----------------------------------------------------------


def paint_shapes(shapes, width, height, units, background=None, ss=4):
    """Shapes drawn on `units` design units a pixel, as rows of RGBA pixels
    (transparent where nothing is drawn, unless a background colour)."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0]
            for sy in range(ss):
                for sx in range(ss):
                    x = (px + (sx + 0.5) / ss) * units
                    y = (py + (sy + 0.5) / ss) * units
                    colour = background
                    for s in shapes:
                        b = s.box
                        if b[0] <= x <= b[2] and b[1] <= y <= b[3] and s.test(x, y):
                            colour = s.colour
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = acc[3]
            if n == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(acc[0] / n), round(acc[1] / n), round(acc[2] / n), round(255 * n / (ss * ss))))
        rows.append(row)
    return rows


def paint(name, size):
    """The pictogram as rows of RGBA pixels, `size` a side."""
    return paint_shapes(PICTOGRAMS[name](), size, size, 16.0 / size)


def write_icon(name, size, path):
    Path(path).write_bytes(png(paint(name, size)))


def png(rows):
    h = len(rows)
    w = len(rows[0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def strip(names, size):
    icons = [paint(n, size) for n in names]
    return png([sum((icon[y] for icon in icons), []) for y in range(size)])


def write_strips(check, beside=None):
    """Writes (or with `check` compares) the strips of every toolbar, or of
    the toolbars whose resource file lies in the folder `beside`; 1 when
    one differs or two buttons of a toolbar share a pictogram, else 0."""
    bad = 0
    for kitrc, number, file_name, size, names in TOOLBARS:
        path = ROOT / kitrc
        if beside is not None and path.parent != Path(beside).resolve():
            continue
        if len(set(names)) != len(names):
            print(f"toolbar {number} of {kitrc}: two buttons share a pictogram")
            bad = 1
        bad |= write_or_check(check, {path.parent / file_name: strip(names, size)}, Path(__file__).name)
    return bad


def write_or_check(check, files, maker):
    """Writes each file of `files` (path -> bytes), or with `check` compares
    it with what is committed, naming the one that differs and the script
    `maker` that makes it; 1 when one differs, else 0."""
    bad = 0
    for path, data in files.items():
        if check:
            if not path.exists() or path.read_bytes() != data:
                shown = path.relative_to(ROOT) if path.is_relative_to(ROOT) else path
                print(f"{shown} differs from what {maker} makes")
                bad = 1
        else:
            path.write_bytes(data)
    return bad


if __name__ == "__main__":
    sys.exit(write_strips("--check" in sys.argv))
