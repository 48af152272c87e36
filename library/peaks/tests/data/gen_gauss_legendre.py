#!/usr/bin/python3
"""Reference Gauss-Legendre rules for the constant-wavelength asymmetry tables:
for each of the 14 orders n the positive half of numpy's leggauss rule,
abscissas ascending ("x<n>") with their weights ("w<n>"), and the block
offsets ("offsets"), the running sums of n/2 over the orders before.
Run in this folder: /usr/bin/python3 gen_gauss_legendre.py"""
import numpy as np
import sys
import os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from refdata import Writer

ORDERS = [6, 10, 20, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000]

w = Writer("gauss_legendre.txt", "gen_gauss_legendre.py", "numpy.polynomial.legendre.leggauss, positive halves")
offsets = []
total = 0
for n in ORDERS:
    x, wt = np.polynomial.legendre.leggauss(n)
    keep = x > 0
    order = np.argsort(x[keep])
    xs, ws = x[keep][order], wt[keep][order]
    assert len(xs) == n // 2 and abs(ws.sum() - 1.0) < 1e-13
    w.block(f"x{n}", xs)
    w.block(f"w{n}", ws)
    offsets.append(total)
    total += n // 2
assert total == 1883
w.block("orders", np.array(ORDERS, dtype=float))
w.block("offsets", np.array(offsets, dtype=float))
w.close()
