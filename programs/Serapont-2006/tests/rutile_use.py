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
import os
import sys

import numpy as np
from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.abspath(os.path.join(here, "..", "..", ".."))
sys.path.insert(0, os.path.join(root, "refinement", "pattern_files", "tests", "data"))
from read_prf import read_layout3  # noqa: E402

LEFT, RIGHT, BOTTOM, TOP = 180.0, 1020.0, 120.0, 680.0
ZOOM = (30.0, 40.0)
# How strongly a pixel shows each pen (the kit smooths its lines, so a line
# between two pixel centres tints both).
TINT = {
    "red": lambda a: a[..., 0] - np.maximum(a[..., 1], a[..., 2]),
    "blue": lambda a: a[..., 2] - np.maximum(a[..., 0], a[..., 1]),
    "green": lambda a: a[..., 1] - np.maximum(a[..., 0], a[..., 2]),
    "black": lambda a: 235 - np.max(a, axis=-1),
}
SHOWN = 60


class Profile:
    def __init__(self, path):
        p = read_layout3(path)
        pts = np.array(p["points"], dtype=np.float64)
        # Angles as drawn: less the zero and displacement of the header line.
        with open(path) as f:
            f.readline()
            head = f.readline().split()
        zero, cos_coef, sin_coef = (float(v) for v in head[4:7])
        shift = lambda t: t - (zero + cos_coef * np.cos(np.radians(t / 2)) + sin_coef * np.sin(np.radians(t / 2)))  # noqa: E731
        self.x, self.yobs, self.ycalc = shift(pts[:, 0]), pts[:, 1], pts[:, 2]
        self.refl = shift(np.array([r[0] for r in p["reflections"]]))
        lo, hi = float(np.float32(self.yobs.min())), float(np.float32(self.yobs.max()))
        d = hi - lo
        self.ylo, self.d = lo, d
        self.ymin, self.ymax = lo - 0.2 * d, hi + 0.05 * d
        self.band = lo - 0.14 * d
        self.tick_top, self.tick_bottom = lo - 0.05 * d, lo - 0.085 * d

    def strongest(self):
        """The reflection nearest the highest calculated point."""
        at = self.x[int(np.argmax(self.ycalc))]
        return float(self.refl[int(np.argmin(np.abs(self.refl - at)))])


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
        'expect-status 3 " X= %s"' % f12_4(np.float32(x0)),
        "mouse-move 0 0 %.6f 400" % RIGHT,
        'expect-status 3 " X= %s"' % f12_4(np.float32(x1)),
        'snapshot 0 0 "remade.png"',
        "command 40005",
    ]
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("strongest reflection %.4f at graphics (%.3f, %.3f)" % (pos, cx, cy))


def image(path):
    return np.asarray(Image.open(path).convert("RGB")).astype(np.int16)


def near(img, px, py, pen, r=1):
    """The pixel holding (px, py) (y down) or one within r of it shows the pen."""
    h, w, _ = img.shape
    i0, j0 = int(np.floor(py)), int(np.floor(px))
    a = img[max(0, i0 - r):min(h, i0 + r + 1), max(0, j0 - r):min(w, j0 + r + 1)]
    return a.size > 0 and bool(np.any(TINT[pen](a) > SHOWN))


def centre(img, px, row, pen):
    """The centre of the pen's tint along a row within a pixel of px, or None."""
    j0 = int(np.floor(px))
    cols = np.arange(max(0, j0 - 1), min(img.shape[1], j0 + 2))
    t = np.clip(TINT[pen](img[int(np.floor(row)), cols]), 0, None).astype(float)
    return None if t.sum() <= 0 else float(np.sum(t * (cols + 0.5)) / t.sum())


def faults(img, p, x0, x1, dx=0.0, dy=0.0):
    """Points of the observed, difference and calculated curves not drawn
    within a pixel of where the arrays put them, and ticks whose centre is
    more than half a pixel off, for the x window x0..x1; the arrays moved by
    (dx, dy) graphics units for the check of the check. Points on the
    frame's sides (drawn over by the frame) and ticks closer than three
    pixels to the next (their tints merge) are not counted."""
    h, w, _ = img.shape
    sx, sy = w / 1200.0, h / 800.0
    px = lambda x: (gx(x, x0, x1) + dx) * sx  # noqa: E731
    py = lambda y: h - (gy(y, p) + dy) * sy  # noqa: E731
    inside = (p.x >= x0) & (p.x <= x1)
    inside &= (np.abs(gx(p.x, x0, x1) - LEFT) * sx > 1) & (np.abs(gx(p.x, x0, x1) - RIGHT) * sx > 1)
    out = {"observed": 0, "difference": 0, "calculated": 0, "ticks": 0, "points": int(inside.sum()),
           "calculated_seen": 0}
    for x, yo, yc in zip(p.x[inside], p.yobs[inside], p.ycalc[inside]):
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
    refl = np.sort(p.refl)
    gap = np.minimum(np.diff(refl, prepend=-1e9), np.diff(refl, append=1e9)) / (x1 - x0) * (RIGHT - LEFT) * sx
    alone = refl[(refl >= x0) & (refl <= x1) & (gap >= 3)]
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
    h, w, _ = opened.shape
    x0, x1 = p.x[0], p.x[-1]
    px = lambda x: gx(x, x0, x1) * w / 1200.0  # noqa: E731
    mid = h - gy(p.tick_bottom + 0.2 * (p.tick_top - p.tick_bottom), p) * h / 800.0
    readout = image(os.path.join(snaps, "readout.png"))
    refl = np.sort(p.refl)
    gap = np.minimum(np.diff(refl, prepend=-1e9), np.diff(refl, append=1e9)) / (x1 - x0) * 840 * w / 1200.0
    found = np.abs(refl - pos) < 0.02 * (x1 - x0)
    print("readout.png: marked %s" % ", ".join("%.4f" % r for r in refl[found]))
    for r, f, g in zip(refl, found, gap):
        c = centre(readout, px(r), mid, "red")
        if f and (c is None or abs(c - px(r)) > 0.5):
            bad.append("readout.png: reflection %.4f is not marked (red centre %s, tick at %.2f)" % (r, c, px(r)))
        if not f and g >= 3 and centre(readout, px(r), mid, "green") is None:
            bad.append("readout.png: reflection %.4f is marked, but is outside the read-out" % r)
    changed = np.argwhere(np.any(readout != opened, axis=2))
    cy = h - gy(0.5 * (p.tick_top + p.tick_bottom), p) * h / 800.0
    box = changed[np.abs(changed[:, 0] - cy) > 6]  # what changed off the tick row
    if len(box) == 0 or abs(box[:, 1].min() - px(pos)) > 12 or abs(box[:, 0].max() - cy) > 12:
        bad.append("readout.png: no read-out box at the cursor (%.1f, %.1f)" % (px(pos), cy))
    else:
        print("readout.png: the box spans columns %d..%d, rows %d..%d (cursor at %.1f, %.1f)"
              % (box[:, 1].min(), box[:, 1].max(), box[:, 0].min(), box[:, 0].max(), px(pos), cy))
    # The right button: the first picture again.
    remade = image(os.path.join(snaps, "remade.png"))
    if remade.shape != opened.shape or np.any(remade != opened):
        bad.append("remade.png differs from opened.png in %d pixels" % int(np.sum(np.any(remade != opened, axis=2))))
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
