#!/usr/bin/python3
"""The use of Serapont-2006 on the rutile example's calculated-profile file,
seen from outside: writes the window script from the file's own arrays, and
checks the snapshots the script took against those arrays.

    rutile_use.py script PRF OUT.guikit     the script (the stages below)
    rutile_use.py check PRF SNAPSHOT_DIR    the pictures; exit status 1 on a fault

The file is read by the independent reader of the profile-file tests; its
angles are drawn less the zero and displacement of its second line. The
geometry is the plotter's: window units 0..1200 by 0..800, the frame from
0.15 to 0.85 of each; with a calculated profile the y window runs from
min - 0.2 D to max + 0.05 D of the observed counts (D their range), the
tick row of one phase from min - 0.05 D to min - 0.085 D, and the
difference is drawn about min - 0.14 D.
"""
import math
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.abspath(os.path.join(here, "..", "..", ".."))
sys.path.insert(0, os.path.join(root, "refinement", "pattern_files", "tests", "data"))
sys.path.insert(0, here)
from read_prf import read_layout3  # noqa: E402
from screen_colours import read_png_rows  # noqa: E402

LEFT, RIGHT, BOTTOM, TOP = 180.0, 1020.0, 120.0, 680.0
ZOOM = (30.0, 40.0)
# How strongly a pixel shows each pen (the kit smooths its lines, so a line
# between two pixel centres tints both).
TINT = {
    "red": lambda p: p[0] - max(p[1], p[2]),
    "blue": lambda p: p[2] - max(p[0], p[1]),
    "green": lambda p: p[1] - max(p[0], p[2]),
    "black": lambda p: 235 - max(p),
}
SHOWN = 60


def f32(v):
    """A value rounded to single precision, as the plotter holds it."""
    return struct.unpack("f", struct.pack("f", v))[0]


class Image:
    """An 8-bit RGB or RGBA PNG (as the kit writes them): rows of (r, g, b)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.w, self.h, self.rows = read_png_rows(f.read())


class Profile:
    def __init__(self, path):
        p = read_layout3(path)
        pts = p["points"]
        # Angles as drawn: less the zero and displacement of the header line.
        with open(path) as f:
            f.readline()
            head = f.readline().split()
        zero, cos_coef, sin_coef = (float(v) for v in head[4:7])
        shift = lambda t: t - (zero + cos_coef * math.cos(math.radians(t / 2)) + sin_coef * math.sin(math.radians(t / 2)))  # noqa: E731
        self.x = [shift(float(q[0])) for q in pts]
        self.yobs = [float(q[1]) for q in pts]
        self.ycalc = [float(q[2]) for q in pts]
        self.refl = [shift(float(r[0])) for r in p["reflections"]]
        lo, hi = f32(min(self.yobs)), f32(max(self.yobs))
        d = hi - lo
        self.ylo, self.d = lo, d
        self.ymin, self.ymax = lo - 0.2 * d, hi + 0.05 * d
        self.band = lo - 0.14 * d
        self.tick_top, self.tick_bottom = lo - 0.05 * d, lo - 0.085 * d

    def strongest(self):
        """The reflection nearest the highest calculated point."""
        at = self.x[max(range(len(self.ycalc)), key=lambda i: self.ycalc[i])]
        return min(self.refl, key=lambda r: abs(r - at))


def gx(x, x0, x1):
    return LEFT + (x - x0) / (x1 - x0) * (RIGHT - LEFT)


def gy(y, p):
    return BOTTOM + (y - p.ymin) / (p.ymax - p.ymin) * (TOP - BOTTOM)


def f12_4(v):
    """A value as the status bar shows it: (f12.4), trailing blanks dropped."""
    return ("%12.4f" % v).rstrip()


def write_script(prf, out):
    p = Profile(prf)
    x0, x1 = p.x[0], p.x[-1]
    pos = p.strongest()
    cx, cy = gx(pos, x0, x1), gy(0.5 * (p.tick_top + p.tick_bottom), p)
    lines = [
        "# Made by rutile_use.py from the rutile example's calculated-profile file:",
        "# the profile drawn; the mouse on the strongest reflection (%.4f) in the" % pos,
        "# tick row, the read-out; a click there, the clipboard; a zoom drag from",
        "# %g to %g degrees; the right button; Exit." % ZOOM,
        'expect-status 5 "single"',
        'snapshot 0 0 "opened.png"',
        "mouse-move 0 0 %.6f %.6f" % (cx, cy),
        'expect-status 3 " X= %s"' % f12_4(pos),
        'snapshot 0 0 "readout.png"',
        "mouse-down 0 0 1 %.6f %.6f" % (cx, cy),
        "mouse-up 0 0 1 %.6f %.6f" % (cx, cy),
        "expect-shown 128",
        'snapshot 0 0 "clicked.png"',
        "mouse-down 0 0 1 %.6f %.6f" % (gx(ZOOM[0], x0, x1), TOP),
        "mouse-move 0 0 %.6f %.6f" % (gx(0.5 * sum(ZOOM), x0, x1), 400),
        "mouse-up 0 0 1 %.6f %.6f" % (gx(ZOOM[1], x0, x1), BOTTOM),
        "mouse-move 0 0 %.6f 400" % LEFT,
        'expect-status 3 " X= %s"' % f12_4(ZOOM[0]),
        "mouse-move 0 0 %.6f 400" % RIGHT,
        'expect-status 3 " X= %s"' % f12_4(ZOOM[1]),
        'snapshot 0 0 "zoomed.png"',
        "mouse-down 0 0 3 600 400",
        "mouse-move 0 0 %.6f 400" % LEFT,
        'expect-status 3 " X= %s"' % f12_4(f32(x0)),
        "mouse-move 0 0 %.6f 400" % RIGHT,
        'expect-status 3 " X= %s"' % f12_4(f32(x1)),
        'snapshot 0 0 "remade.png"',
        "command 40005",
    ]
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("strongest reflection %.4f at graphics (%.3f, %.3f)" % (pos, cx, cy))


def image(path):
    return Image(path)


def near(img, px, py, pen, r=1):
    """The pixel holding (px, py) (y down) or one within r of it shows the pen."""
    i0, j0 = int(math.floor(py)), int(math.floor(px))
    for i in range(max(0, i0 - r), min(img.h, i0 + r + 1)):
        for j in range(max(0, j0 - r), min(img.w, j0 + r + 1)):
            if TINT[pen](img.rows[i][j]) > SHOWN:
                return True
    return False


def centre(img, px, row, pen):
    """The centre of the pen's tint along a row within a pixel of px, or None."""
    j0, i = int(math.floor(px)), int(math.floor(row))
    cols = range(max(0, j0 - 1), min(img.w, j0 + 2))
    t = [max(TINT[pen](img.rows[i][j]), 0) for j in cols]
    total = float(sum(t))
    return None if total <= 0 else sum(tj * (j + 0.5) for tj, j in zip(t, cols)) / total


def gaps(refl, x0, x1, width_px):
    """The sorted reflections and each one's pixel distance to its nearer neighbour."""
    r = sorted(refl)
    out = []
    for k, v in enumerate(r):
        before = v - r[k - 1] if k > 0 else v + 1e9
        after = r[k + 1] - v if k + 1 < len(r) else 1e9
        out.append(min(before, after) / (x1 - x0) * width_px)
    return r, out


def faults(img, p, x0, x1, dx=0.0, dy=0.0):
    """Points of the observed, difference and calculated curves not drawn
    within a pixel of where the arrays put them, and ticks whose centre is
    more than half a pixel off, for the x window x0..x1; the arrays moved by
    (dx, dy) graphics units for the check of the check. Points on the
    frame's sides (drawn over by the frame) and ticks closer than three
    pixels to the next (their tints merge) are not counted."""
    h, w = img.h, img.w
    sx, sy = w / 1200.0, h / 800.0
    px = lambda x: (gx(x, x0, x1) + dx) * sx  # noqa: E731
    py = lambda y: h - (gy(y, p) + dy) * sy  # noqa: E731
    inside = [i for i, x in enumerate(p.x) if x0 <= x <= x1 and abs(gx(x, x0, x1) - LEFT) * sx > 1
              and abs(gx(x, x0, x1) - RIGHT) * sx > 1]
    out = {"observed": 0, "difference": 0, "calculated": 0, "ticks": 0, "points": len(inside),
           "calculated_seen": 0}
    for x, yo, yc in ((p.x[i], p.yobs[i], p.ycalc[i]) for i in inside):
        if not near(img, px(x), py(yo), "red"):
            out["observed"] += 1
        if not near(img, px(x), py(yo - yc + p.band), "blue"):
            out["difference"] += 1
        # The calculated line shows only where it leaves the observed
        # markers, at the peaks; there the smoothing rounds a sharp apex off
        # by up to two pixels.
        if abs(py(yo) - py(yc)) > 2:
            out["calculated_seen"] += 1
            if not near(img, px(x), py(yc), "black", 2):
                out["calculated"] += 1
    mid = py(0.5 * (p.tick_top + p.tick_bottom))
    refl, gap = gaps(p.refl, x0, x1, (RIGHT - LEFT) * sx)
    alone = [r for r, g in zip(refl, gap) if x0 <= r <= x1 and g >= 3]
    out["tick_count"] = len(alone)
    for r in alone:
        c = centre(img, px(r), mid, "green")
        if c is None or abs(c - px(r)) > 0.5:
            out["ticks"] += 1
    return out


def check(prf, snaps):
    p = Profile(prf)
    bad = []
    opened = image(os.path.join(snaps, "opened.png"))
    stages = [("opened.png", opened, p.x[0], p.x[-1]), ("zoomed.png", image(os.path.join(snaps, "zoomed.png")), *ZOOM)]
    for name, img, x0, x1 in stages:
        f = faults(img, p, x0, x1)
        print("%s: %s" % (name, f))
        if f["points"] < 100 or f["tick_count"] < 2 or f["calculated_seen"] < 3 or any(f[k] for k in ("observed", "difference", "calculated", "ticks")):
            bad.append("%s: points not where the arrays put them: %s" % (name, f))
        # The check sees the arrays three pixels off.
        off = faults(img, p, x0, x1, dx=4.5, dy=4.8)
        if off["difference"] < off["points"] // 4 or off["ticks"] <= off["tick_count"] // 2:
            bad.append("%s: the check does not see a move of three pixels: %s" % (name, off))
    # The read-out: the reflections within 2 % of the window of the cursor
    # marked in red on their ticks, the others left green, and the box
    # drawn from the cursor upwards (the marks are read in the lower part of
    # the tick row, below the box's corner).
    pos = p.strongest()
    h, w = opened.h, opened.w
    x0, x1 = p.x[0], p.x[-1]
    px = lambda x: gx(x, x0, x1) * w / 1200.0  # noqa: E731
    mid = h - gy(p.tick_bottom + 0.2 * (p.tick_top - p.tick_bottom), p) * h / 800.0
    readout = image(os.path.join(snaps, "readout.png"))
    refl, gap = gaps(p.refl, x0, x1, 840 * w / 1200.0)
    found = [abs(r - pos) < 0.02 * (x1 - x0) for r in refl]
    print("readout.png: marked %s" % ", ".join("%.4f" % r for r, f in zip(refl, found) if f))
    for r, f, g in zip(refl, found, gap):
        c = centre(readout, px(r), mid, "red")
        if f and (c is None or abs(c - px(r)) > 0.5):
            bad.append("readout.png: reflection %.4f is not marked (red centre %s, tick at %.2f)" % (r, c, px(r)))
        if not f and g >= 3 and centre(readout, px(r), mid, "green") is None:
            bad.append("readout.png: reflection %.4f is marked, but is outside the read-out" % r)
    cy = h - gy(0.5 * (p.tick_top + p.tick_bottom), p) * h / 800.0
    # What changed off the tick row: (row, column) of each such pixel.
    box = [(i, j) for i in range(h) if abs(i - cy) > 6
           for j in range(w) if readout.rows[i][j] != opened.rows[i][j]]
    if not box or abs(min(j for _, j in box) - px(pos)) > 12 or abs(max(i for i, _ in box) - cy) > 12:
        bad.append("readout.png: no read-out box at the cursor (%.1f, %.1f)" % (px(pos), cy))
    else:
        print("readout.png: the box spans columns %d..%d, rows %d..%d (cursor at %.1f, %.1f)"
              % (min(j for _, j in box), max(j for _, j in box), min(i for i, _ in box), max(i for i, _ in box),
                 px(pos), cy))
    # The right button: the first picture again.
    remade = image(os.path.join(snaps, "remade.png"))
    if (remade.w, remade.h) != (opened.w, opened.h) or remade.rows != opened.rows:
        differ = sum(a != b for ra, rb in zip(remade.rows, opened.rows) for a, b in zip(ra, rb))
        bad.append("remade.png differs from opened.png in %d pixels" % differ)
    for b in bad:
        print(b)
    return 1 if bad else 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "script":
        write_script(sys.argv[2], sys.argv[3])
        sys.exit(0)
    if len(sys.argv) == 4 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    sys.exit(__doc__)
