#!/usr/bin/python3
"""Writes the two XYDATA files of the resampling test and what scipy makes of
them: 101 points from 10 to 20 (step 0.1) under "INTER 1 1 1 0.05", padded
with comment lines to 250 and to 150 lines. In the 250-line file the 201
points of the new grid fit, and the values are scipy's natural cubic splines
through y and sigma (the variance, sd squared) at 10 + 0.05 (i - 1); in the
150-line file they do not, and the points are resampled at their mean
spacing, the abscissae as the reader forms them in single precision.

    /usr/bin/python3 gen_resampling.py        (writes into the working folder)"""
import os
import sys

try:
    import numpy as np
    from scipy.interpolate import CubicSpline
except ImportError:
    sys.exit(77)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
import refdata  # noqa: E402


def f32(v):
    return np.float32(v)


def main():
    x = [10.0 + 0.1 * i for i in range(101)]
    y = [1000.0 + 5000.0 * np.exp(-((v - 15.0) ** 2) / (2 * 0.3 ** 2)) for v in x]
    sd = [np.sqrt(v) for v in y]
    lines = ["XYDATA", "TITLE resampled peak", "COND: test", "FILE: none", "TEMP 300",
             "INTER 1.0 1.0 1 0.05 <- internal multipliers for X, Y-Sigma, Interpol, StepIn"]
    lines += ["%14.5f%14.5f%14.5f" % (a, b, c) for a, b, c in zip(x, y, sd)]
    # What the reader keeps of the written numbers, in single precision.
    xs = np.array([f32("%.5f" % a) for a in x], dtype=np.float64)
    ys = np.array([f32("%.5f" % b) for b in y], dtype=np.float64)
    vs = np.array([f32(f32("%.5f" % c) * f32("%.5f" % c)) for c in sd], dtype=np.float64)
    for total in (250, 150):
        pad = ["! padding line %d" % k for k in range(total - len(lines))]
        with open("resample_%d_lines.xy" % total, "w") as out:
            out.write("\n".join(lines + pad) + "\n")

    spline_y = CubicSpline(xs, ys, bc_type="natural")
    spline_v = CubicSpline(xs, vs, bc_type="natural")
    grid = np.array([f32(f32(10.0) + f32(i) * f32(0.05)) for i in range(201)], dtype=np.float64)
    # The mean spacing as the reader sums it, in single precision.
    s = f32(0.0)
    x32 = [f32("%.5f" % a) for a in x]
    for i in range(1, 101):
        s = f32(s + f32(x32[i] - x32[i - 1]))
    mean = f32(s / f32(100))
    kept = np.array([f32(x32[0] + f32(i) * mean) for i in range(101)], dtype=np.float64)

    w = refdata.Writer("xydata_resampling.txt", "gen_resampling.py",
                       "natural cubic splines of the resampling files")
    w.block("resampled_y", spline_y(grid))
    w.block("resampled_sigma", np.abs(spline_v(grid)))
    w.block("kept_y", spline_y(kept))
    w.close()


if __name__ == "__main__":
    main()
