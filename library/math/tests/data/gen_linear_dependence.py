#!/usr/bin/python3
"""Cases for the linear-dependence tests: a (nb x mb), b, and whether b depends
on the rows (na = mb) or columns (na = nb), decided by numpy.linalg.matrix_rank
with tol 1e-6 on the stacked matrix (complex data in the complex field).
Run in this folder: /usr/bin/python3 gen_linear_dependence.py"""
import numpy as np
import sys
import os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from refdata import Writer

rng = np.random.default_rng(7)
w = Writer("linear_dependence.txt", "gen_linear_dependence.py", "numpy matrix_rank(tol=1e-6)")


def rank(m):
    return np.linalg.matrix_rank(m, tol=1e-6) if m.size else 0


cases = []
for kind in ("R", "I", "C"):
    for case in ("row", "col"):
        for variant in ("random", "combination", "self_dependent"):
            nb, mb = (2, 4) if case == "row" else (4, 2)
            if kind == "I":
                a = rng.integers(-3, 4, (nb, mb)).astype(float)
            else:
                a = rng.uniform(-1, 1, (nb, mb)).astype(np.float32).astype(float)
            if kind == "C":
                a = a + 1j * rng.uniform(-1, 1, (nb, mb)).astype(np.float32).astype(float)
            if variant == "self_dependent":
                if case == "row":
                    a[1, :] = 2 * a[0, :]
                else:
                    a[:, 1] = 2 * a[:, 0]
            vec_len = mb if case == "row" else nb
            if variant == "combination":
                c = rng.integers(-2, 3, 2).astype(float)
                if kind == "C":
                    c = c + 1j * rng.integers(-2, 3, 2)
                b = c @ a if case == "row" else a @ c
            elif kind == "I":
                b = rng.integers(-3, 4, vec_len).astype(float)
            else:
                b = rng.uniform(-1, 1, vec_len).astype(np.float32).astype(float)
                if kind == "C":
                    b = b + 1j * rng.uniform(-1, 1, vec_len).astype(np.float32).astype(float)
            stacked = np.vstack([a, b]) if case == "row" else np.column_stack([a, b])
            indep = min(mb, nb + 1) if case == "row" else min(nb, mb + 1)
            dep = rank(stacked) != indep
            cases.append((kind, case, a, b, dep))

w.block("count", np.array(len(cases), dtype=float))
for k, (kind, case, a, b, dep) in enumerate(cases):
    w.block(f"case{k}.kind", np.array("RIC".index(kind), dtype=float))
    w.block(f"case{k}.row", np.array(1.0 if case == "row" else 0.0))
    w.block(f"case{k}.a", a)
    w.block(f"case{k}.b", b)
    w.block(f"case{k}.dependent", np.array(1.0 if dep else 0.0))
w.close()
