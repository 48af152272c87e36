#!/usr/bin/python3
"""Writes two_gaussians.txt: a 41 x 31 grid of a sum of two Gaussians and
the vertices of its contour lines at five levels, traced by matplotlib's
contour generator (an implementation independent of the kit's). Run from
anywhere; writes beside this script. --check compares with the committed
file instead (exit 1 on a difference, 77 without matplotlib)."""
import os
import sys

try:
    import numpy as np
    import matplotlib
    matplotlib.use("Agg")
    from matplotlib import pyplot as plt
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
NX, NY = 41, 31
X1, X2, Y1, Y2 = 0.0, 4.0, 0.0, 3.0
LEVELS = [0.1, 0.3, 0.5, 0.7, 0.9]


def f(x, y):
    return (np.exp(-((x - 1.2) ** 2 + (y - 1.5) ** 2) / (2 * 0.5 ** 2)) +
            0.7 * np.exp(-((x - 2.8) ** 2 + (y - 1.2) ** 2) / (2 * 0.6 ** 2)))


def text():
    x = np.linspace(X1, X2, NX)
    y = np.linspace(Y1, Y2, NY)
    xx, yy = np.meshgrid(x, y)  # rows along y
    z = f(xx, yy)
    cs = plt.contour(x, y, z, levels=LEVELS)
    out = ["# Sum of two Gaussians on a %d x %d grid over x %g..%g, y %g..%g; made by make_contour_reference.py"
           % (NX, NY, X1, X2, Y1, Y2),
           "# z(x, y) = exp(-((x-1.2)^2+(y-1.5)^2)/(2*0.5^2)) + 0.7*exp(-((x-2.8)^2+(y-1.2)^2)/(2*0.6^2))",
           "grid %d %d %r %r %r %r" % (NX, NY, X1, X2, Y1, Y2)]
    # Node (i, j) at column i along x, row j along y: written row by row.
    for j in range(NY):
        out.append(" ".join(repr(float(z[j, i])) for i in range(NX)))
    for level, segs in zip(LEVELS, cs.allsegs):
        out.append("level %r %d" % (level, len(segs)))
        for seg in segs:
            out.append("line %d" % len(seg))
            for px, py in seg:
                out.append("%r %r" % (float(px), float(py)))
    return "\n".join(out) + "\n"


def main():
    path = os.path.join(HERE, "two_gaussians.txt")
    t = text()
    if "--check" in sys.argv:
        sys.exit(0 if os.path.exists(path) and open(path).read() == t else 1)
    with open(path, "w") as fh:
        fh.write(t)


main()
