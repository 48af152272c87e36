#!/usr/bin/python3
"""A least-squares fit of one form of a pattern by another program than the
plotter (scipy), to tell where the form's data place a line.

    independent_fit.py NAME FORM LO HI POSITION,POSITION,...

The form is made as check_forms.py makes it (as written to its file); on
its points between LO and HI (deg) it fits a straight background and one
pseudo-Voigt (area, FWHM and mixing free) started at each POSITION, the
points weighed by 1/max(y, 1) as counts, and prints each peak. Not needed
by the tests: it shows the lines that check_forms.py does not look for in
a form (UNPLACED there).
"""
import math
import os
import sys

import numpy as np
from scipy.optimize import least_squares

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_forms  # noqa: E402


def form_points(name, form):
    data = check_forms.rows(os.path.join(HERE, name + ".xy"))
    x, y = [r[0] for r in data], [r[1] for r in data]
    for f, fx, fy, _ in check_forms.forms(x, y, name):
        if f == form:
            # As the file holds them: four decimals of x, six figures of y.
            return np.array([float("%.4f" % v) for v in fx]), np.array([float("%.6g" % v) for v in fy])
    sys.exit("no form " + form)


def pseudo_voigt(x, p, a, w, e):
    g = np.exp(-4 * math.log(2) * ((x - p) / w) ** 2) * math.sqrt(4 * math.log(2) / math.pi) / w
    lo = (2 / math.pi / w) / (1 + 4 * ((x - p) / w) ** 2)
    return a * (e * lo + (1 - e) * g)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    name, form, lo, hi = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
    starts = [float(v) for v in sys.argv[5].split(",")]
    x, y = form_points(name, form)
    keep = (x > lo) & (x < hi)
    x, y = x[keep], y[keep]
    s = np.sqrt(np.maximum(y, 1.0))
    step = x[1] - x[0]

    def model(q):
        r = q[0] + q[1] * (x - x.mean())
        for k in range(len(starts)):
            r = r + pseudo_voigt(x, *q[2 + 4 * k:6 + 4 * k])
        return r

    q0 = [float(np.median(y[:5])), 0.0]
    for p in starts:
        i = int(np.argmin(abs(x - p)))
        q0 += [p, max(float(y[i] - q0[0]), 1.0) * 0.3, 0.3, 0.5]
    lb = [-np.inf, -np.inf] + [lo, 0, step, 0] * len(starts)
    ub = [np.inf, np.inf] + [hi, np.inf, 3, 1] * len(starts)
    r = least_squares(lambda q: (y - model(q)) / s, q0, bounds=(lb, ub), x_scale="jac")
    print("%s %s, %d points from %g to %g: weighted sum of squares %.1f" % (name, form, len(x), lo, hi, 2 * r.cost))
    for k in range(len(starts)):
        print("  peak at %.4f  area %.1f  FWHM %.4f  mixing %.3f" % tuple(r.x[2 + 4 * k:6 + 4 * k]))


if __name__ == "__main__":
    main()
