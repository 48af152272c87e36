#!/usr/bin/python3
"""Writes the two patterns of the merge test and their merge by scipy: A
from 10 to 20 at step 0.05 and B from 15 to 30 at step 0.1, each a peak on a
flat background with variances equal to the counts. Each pattern's spline is
scipy's CubicSpline with the first derivatives at its ends set to the slopes
of its end intervals; a grid point from 10 to 30 at step 0.05 takes the
patterns whose range holds it, each scaled by M/ymax (M the larger ymax),
and their mean; sigma is the sum of the located points' variances over c^2.

    /usr/bin/python3 gen_merge.py        (writes into the working folder)"""
import os
import sys

try:
    import numpy as np
    from scipy.interpolate import CubicSpline
except ImportError:
    sys.exit(77)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
import refdata  # noqa: E402

f32 = np.float32


def pattern(x0, step, n, height, width, base):
    x = np.array([f32(f32(x0) + f32(step) * f32(i)) for i in range(n)], dtype=np.float32)
    y = (base + height * np.exp(-((x.astype(np.float64) - 17.0) ** 2) / (2 * width ** 2))).astype(np.float32)
    return x, y, y.copy()


def end_slope_spline(x, y):
    x = x.astype(np.float64)
    y = y.astype(np.float64)
    s0 = (y[1] - y[0]) / (x[1] - x[0])
    s1 = (y[-1] - y[-2]) / (x[-1] - x[-2])
    return CubicSpline(x, y, bc_type=((1, s0), (1, s1)))


def main():
    a = pattern(10.0, 0.05, 201, 900.0, 0.12, 100.0)
    b = pattern(15.0, 0.1, 151, 700.0, 0.2, 80.0)
    top = max(a[1].max(), b[1].max())
    grid = np.array([f32(f32(10.0) + f32(m) * f32(0.05)) for m in range(401)], dtype=np.float32)
    y = np.zeros(401)
    sigma = np.zeros(401)
    contrib = np.zeros(401)
    for x, yy, ss in (a, b):
        spline = end_slope_spline(x, yy)
        slack = 1e-3 * 0.05
        for m, g in enumerate(grid):
            if g < x[0] - slack or g > x[-1] + slack:
                continue
            j = np.searchsorted(x, g, side="right") - 1  # x(j) <= g < x(j+1)
            j = min(max(j, 0), len(x) - 1)
            contrib[m] += 1
            y[m] += float(top) / float(yy.max()) * spline(float(g))
            sigma[m] += float(ss[j])
    covered = contrib > 0
    y[covered] /= contrib[covered]
    sigma[covered] = sigma[covered] / contrib[covered] ** 2
    sigma[~covered] = 1.0
    w = refdata.Writer("merge_reference.txt", "gen_merge.py", "two patterns and their merge by scipy splines")
    for name, (x, yy, ss) in (("a", a), ("b", b)):
        w.block(name + "_x", x)
        w.block(name + "_y", yy)
    w.block("y", y)
    w.block("sigma", sigma)
    w.block("n_contrib", contrib)
    w.close()


if __name__ == "__main__":
    main()
