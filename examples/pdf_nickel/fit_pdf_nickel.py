#!/usr/bin/python3
"""The example's model fitted with scipy, for comparison with Kelmora: the
same data (ni.gr), the same start (a 3.50, Biso 0.8, scale 0.8), the same
textbook G(r). Prints the refined values with their standard deviations,
chi2/(N - P), the number of evaluations and the wall time."""
import os
import sys
import time

try:
    import numpy as np
    from scipy.optimize import least_squares
except ImportError:
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
from pdf_nickel_model import gr  # noqa: E402

r, g, s = np.loadtxt(os.path.join(sys.argv[1] if len(sys.argv) > 1 else here, "ni.gr"), unpack=True)
t0 = time.perf_counter()
fit = least_squares(lambda p: (gr(r, *p) - g) / s, [3.50, 0.8, 0.8], x_scale=[0.01, 0.1, 0.1])
wall = time.perf_counter() - t0
dof = r.size - 3
chi2 = (fit.fun ** 2).sum() / dof
cov = np.linalg.inv(fit.jac.T @ fit.jac) * chi2
sd = np.sqrt(np.diag(cov))
for name, v, e in zip(("a", "Biso", "scale"), fit.x, sd):
    print("%-6s %.6f  sigma %.2e" % (name, v, e))
print("chi2/(N-P) %.4f  evaluations %d  wall %.3f s  per G(r) %.4f s" % (chi2, fit.nfev, wall, wall / fit.nfev))
