#!/usr/bin/python3
"""Random SPD float32 matrices (n = 1, 2, 7, 60, 200; condition up to 1e5)
with a right-hand side, and numpy's inverse, solution and infinity-norm
condition, as text: n, cond, then A (row by row), b, inverse, solution."""
import numpy as np

rng = np.random.default_rng(20261219)
cases = [(1, 1.0), (2, 10.0), (7, 1e3), (60, 1e4), (200, 1e5)]
with open("inversion_cases.txt", "w") as f:
    f.write("%d\n" % len(cases))
    for n, kappa in cases:
        q, _ = np.linalg.qr(rng.standard_normal((n, n)))
        ev = np.logspace(0, np.log10(kappa), n) * 10.0 ** rng.uniform(-3, 3)
        a = ((q * ev) @ q.T).astype(np.float32)
        a = ((a + a.T) / 2).astype(np.float32)
        b = rng.standard_normal(n).astype(np.float32)
        ad = a.astype(np.float64)
        inv = np.linalg.inv(ad)
        x = inv @ b.astype(np.float64)
        cond = np.abs(ad).sum(axis=1).max() * np.abs(inv).sum(axis=1).max()
        f.write("%d %.17g\n" % (n, cond))
        for arr in (a.ravel(), b, inv.ravel(), x):
            f.write(" ".join("%.9g" % v for v in arr) + "\n")
