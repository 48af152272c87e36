#!/usr/bin/python3
"""The restrained refinement of the cycle-driver test, solved by scipy.

The line a + b t + c t^2 (t = 2theta - 30) on 401 points from 20 to 40
degrees, observed from (100, 2, 0.5) plus 3 sin(0.7 i), variances
max(1, |model|), and one distance restraint of 2.5 A with sigma 0.05 on
d = 10 x 0.1 b (an atom at (0.1 b, 0, 0) of a cubic cell of 10 A and one at
the origin). The restraint's weight is the chi-square of the fit (sum over
the points of w r^2 divided by 401 - 3), so the solution is the fixed point
of least squares with that weight: scipy.optimize.least_squares on the
stacked residuals, the weight updated until it no longer changes. The
standard deviations are those of the stacked Jacobian scaled, as the cycles
scale them, by the chi-square when it is above 1. Run with --check to compare
with restrained_refinement.txt.
"""
import sys
import numpy as np
from scipy.optimize import least_squares

i = np.arange(1, 402)
x = (np.float32(20.0) + np.float32(0.05) * (i - 1).astype(np.float32)).astype(np.float64)
t = x - 30.0
truth = (100.0, 2.0, 0.5)
v = truth[0] + truth[1] * t + truth[2] * t * t
var = np.maximum(1.0, np.abs(v.astype(np.float32)).astype(np.float64)).astype(np.float32).astype(np.float64)
y = (v.astype(np.float32) + (3.0 * np.sin(0.7 * i)).astype(np.float32)).astype(np.float64)
D0, sigma = 2.5, 0.05


def chi2(p):
    r = y - (p[0] + p[1] * t + p[2] * t * t)
    return np.sum(r * r / var) / (401 - 3)


def stacked(p, W):
    r = (y - (p[0] + p[1] * t + p[2] * t * t)) / np.sqrt(var)
    return np.append(r, np.sqrt(W) / sigma * (D0 - 10.0 * 0.1 * p[1]))


p = np.array([90.0, 0.0, 0.0])
W = 0.0
for _ in range(200):
    W = chi2(p)
    sol = least_squares(stacked, p, args=(W,), xtol=1e-15, ftol=1e-15, gtol=1e-15)
    p = sol.x
W = chi2(p)
J = least_squares(stacked, p, args=(W,)).jac
cov = np.linalg.inv(J.T @ J) * max(1.0, W)
text = "".join(f"{p[k]:.10e} {np.sqrt(cov[k, k]):.10e}\n" for k in range(3))

if __name__ == "__main__":
    path = __file__.replace("gen_restrained_refinement.py", "restrained_refinement.txt")
    if "--check" in sys.argv:
        got = np.loadtxt(path)
        want = np.loadtxt(text.splitlines())
        sys.exit(0 if np.allclose(got, want, rtol=1e-9) else 1)
    open(path, "w").write(text)
