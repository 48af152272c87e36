#!/usr/bin/python3
"""Twenty profiles of 50 points (x = 5 + 0.25 i, single precision), sample
temperatures 300 - 5 (k - 1) (falling: ordered), and the pattern grid numpy
builds of them for the window 7.1 < x < 16.3 and profiles 3..18, linear
and logarithmic (values below 1 raised to 1). Writes
tests/data/grid_reference.txt:
  profile K T then its 50 y values, for k = 1..20,
  grid NX NY, x, y, then z in X-first order (linear), then z (log).
With --check compares instead."""
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)


def text():
    x = (5.0 + 0.25 * np.arange(50)).astype(np.float32)
    lines = []
    ys = []
    for k in range(1, 21):
        y = (200.0 * np.exp(-((x - 8.0 - 0.2 * k) / 0.6) ** 2) + 0.3 * k * np.cos(x) + 0.2).astype(np.float32)
        ys.append(y)
        lines.append("profile %d %r " % (k, 300.0 - 5.0 * (k - 1)) + " ".join("%.9g" % v for v in y))
    keep = (x > np.float32(7.1)) & (x < np.float32(16.3))
    z = np.array(ys[2:18])[:, keep]  # profiles 3..18, one row a profile
    t = np.array([300.0 - 5.0 * (k - 1) for k in range(3, 19)], dtype=np.float32)
    lines.append("grid %d %d" % (keep.sum(), len(t)))
    lines.append(" ".join("%.9g" % v for v in x[keep]))
    lines.append(" ".join("%.9g" % v for v in t))
    lines.append(" ".join("%.9g" % v for v in z.ravel()))
    lines.append(" ".join("%.9g" % v for v in np.log(np.maximum(z, np.float32(1.0))).astype(np.float32).ravel()))
    return "\n".join(lines) + "\n"


path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "grid_reference.txt")
if "--check" in sys.argv:
    sys.exit(0 if open(path).read() == text() else 1)
open(path, "w").write(text())
