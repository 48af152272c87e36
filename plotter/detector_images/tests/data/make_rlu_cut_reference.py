#!/usr/bin/python3
"""The cross section of a map in reciprocal-lattice units, for the cut test:
a section of 9 x 7 grid points, h from -0.4 to 0.4 in steps of 0.1 and k
from -0.30 to 0.30 in steps of 0.1, holding a Gaussian spot and a slope
(numpy), and scipy's RegularGridInterpolator (method "linear") at 50 points
of the line from (-0.37, -0.28) to (0.35, 0.26) and at the grid nodes of
the line h = 0.1.

Writes rlu_cut_reference.txt beside this script:
  axes <nh> <nk>, the h values, the k values;
  the section, k rows of h values;
  50 + 7 lines "h k value".
--check compares instead.
"""
import os
import sys

try:
    import numpy as np
    from scipy.interpolate import RegularGridInterpolator
except ImportError:
    sys.exit(77)

H = np.round(np.arange(-0.4, 0.4001, 0.1), 6) + 0.0
K = np.round(np.arange(-0.3, 0.3001, 0.1), 6) + 0.0


def section():
    hh, kk = np.meshgrid(H, K, indexing="ij")
    return 100.0 * np.exp(-((hh - 0.05) ** 2 + (kk + 0.02) ** 2) / (2 * 0.12 ** 2)) + 20.0 * hh + 7.0 * kk + 30.0


def text():
    g = section()  # [h, k]
    f = RegularGridInterpolator((H, K), g, method="linear")
    t = np.arange(50) / 49.0
    pts = [(-0.37 + 0.72 * s, -0.28 + 0.54 * s) for s in t] + [(0.1, k) for k in K]
    lines = ["axes %d %d" % (len(H), len(K)), " ".join("%.6g" % v for v in H), " ".join("%.6g" % v for v in K)]
    lines += [" ".join("%.9g" % g[i, j] for i in range(len(H))) for j in range(len(K))]
    lines += ["%.9g %.9g %.9g" % (h, k, f((h, k))) for h, k in pts]
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "rlu_cut_reference.txt")
    new = text()
    if "--check" in sys.argv:
        with open(path) as fh:
            sys.exit(0 if fh.read() == new else 1)
    with open(path, "w") as fh:
        fh.write(new)
