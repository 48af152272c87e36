#!/usr/bin/python3
"""The contour lines of a small series grid by matplotlib (contour, the
marching-squares tracer of contourpy), at the 10 levels of the map's line
types: zmin + k (zmax - zmin) / 11, k = 1..10. The grid: 40 abscissae
x = 10 + i and 12 profiles y = 1..12 with
  z = 100 exp(-((x - 30 - 1.5 (y - 1)) / 3)^2) + 40 (1 + 0.3 (y - 1)) exp(-((x - 45) / 4)^2),
rounded to single precision. Writes tests/data/contour_reference.txt:
  grid NX NY, the z values in X-first order on one line,
  level K VALUE LENGTH NSEG, then seg X0 Y0 X1 Y1 for each segment.
With --check compares instead."""
import os
import sys

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import numpy as np
except ImportError:
    sys.exit(77)


def text():
    x = 10.0 + np.arange(40)
    y = 1.0 + np.arange(12)
    X, Y = np.meshgrid(x, y)
    Z = (100 * np.exp(-((X - 30 - 1.5 * (Y - 1)) / 3) ** 2)
         + 40 * (1 + 0.3 * (Y - 1)) * np.exp(-((X - 45) / 4) ** 2)).astype(np.float32)
    zmin, zmax = float(Z.min()), float(Z.max())
    levels = [zmin + k * (zmax - zmin) / 11.0 for k in range(1, 11)]
    cs = plt.contour(X, Y, Z.astype(np.float64), levels=levels)
    lines = ["grid 40 12", " ".join("%.9g" % v for v in Z.ravel())]
    for k, segs in enumerate(cs.allsegs):
        pieces = []
        length = 0.0
        for s in segs:
            for a, b in zip(s[:-1], s[1:]):
                length += float(np.hypot(*(b - a)))
                pieces.append("seg %.6f %.6f %.6f %.6f" % (a[0], a[1], b[0], b[1]))
        lines.append("level %d %.9g %.6f %d" % (k + 1, levels[k], length, len(pieces)))
        lines.extend(pieces)
    return "\n".join(lines) + "\n"


path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "contour_reference.txt")
if "--check" in sys.argv:
    sys.exit(0 if open(path).read() == text() else 1)
open(path, "w").write(text())
