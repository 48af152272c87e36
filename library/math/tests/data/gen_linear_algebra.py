#!/usr/bin/python3
"""Random float32 matrices (condition number below 100) with numpy's det, inv
and solve computed in double from the float32 values.
Run in this folder: /usr/bin/python3 gen_linear_algebra.py"""
import numpy as np
import sys
import os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from refdata import Writer

rng = np.random.default_rng(20260305)
w = Writer("linear_algebra.txt", "gen_linear_algebra.py", "numpy det/inv/solve")
sizes = [1, 2, 3, 4, 5, 8, 13, 20]
w.block("sizes", np.array(sizes, dtype=float))
for k, n in enumerate(sizes):
    while True:
        a = rng.uniform(-2.0, 2.0, (n, n)).astype(np.float32)
        # Scale rows by powers of two so that the row scales differ, as in a
        # badly scaled curvature matrix; the conditioning test is on the
        # row-equilibrated matrix, which is what the pivoting sees.
        a = (a * (2.0 ** rng.integers(-6, 7, (n, 1)))).astype(np.float32)
        eq = a / np.abs(a).max(axis=1, keepdims=True)
        if np.linalg.cond(eq.astype(np.float64)) < 100:
            break
    b = rng.uniform(-5.0, 5.0, n).astype(np.float32)
    ad = a.astype(np.float64)
    w.block(f"a{k}", ad)
    w.block(f"b{k}", b.astype(np.float64))
    w.block(f"det{k}", np.linalg.det(ad))
    w.block(f"inv{k}", np.linalg.inv(ad))
    w.block(f"x{k}", np.linalg.solve(ad, b.astype(np.float64)))
w.close()
