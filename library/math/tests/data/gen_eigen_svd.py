#!/usr/bin/python3
"""Symmetric and Hermitian float32 matrices with numpy.linalg.eigh values, and
rectangular matrices with numpy.linalg.svd values.
Run in this folder: /usr/bin/python3 gen_eigen_svd.py"""
import numpy as np
import sys
import os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from refdata import Writer

rng = np.random.default_rng(42)
w = Writer("eigen_svd.txt", "gen_eigen_svd.py", "numpy eigh and svd")

sym = [3, 6, 12, 20]
w.block("sym_sizes", np.array(sym, dtype=float))
for k, n in enumerate(sym):
    a = rng.uniform(-1, 1, (n, n))
    a = ((a + a.T) / 2).astype(np.float32).astype(np.float64)
    w.block(f"sym{k}", a)
    w.block(f"sym{k}.eig", np.linalg.eigh(a)[0][::-1])

herm = [2, 4, 7]
w.block("herm_sizes", np.array(herm, dtype=float))
for k, n in enumerate(herm):
    z = rng.uniform(-1, 1, (n, n)) + 1j * rng.uniform(-1, 1, (n, n))
    z = (z + z.conj().T) / 2
    z = z.real.astype(np.float32).astype(np.float64) + 1j * z.imag.astype(np.float32).astype(np.float64)
    w.block(f"herm{k}", z)
    w.block(f"herm{k}.eig", np.linalg.eigh(z)[0][::-1])

# A Hermitian matrix with a threefold eigenvalue: U diag(2, 2, 2, -1, 0.5) U^H.
q, _ = np.linalg.qr(rng.normal(size=(5, 5)) + 1j * rng.normal(size=(5, 5)))
z = q @ np.diag([2.0, 2.0, 2.0, -1.0, 0.5]) @ q.conj().T
z = (z + z.conj().T) / 2
w.block("herm_repeated", z)

shapes = [(1, 1), (3, 1), (1, 3), (4, 4), (5, 3), (3, 5), (8, 5), (12, 12)]
w.block("svd_shapes", np.array(shapes, dtype=float))
for k, (m, n) in enumerate(shapes):
    a = rng.uniform(-3, 3, (m, n)).astype(np.float32).astype(np.float64)
    w.block(f"svd{k}", a)
    w.block(f"svd{k}.s", np.linalg.svd(a, compute_uv=False))
# Rank-deficient: rank 2 of order 6.
a = (rng.normal(size=(6, 2)) @ rng.normal(size=(2, 6))).astype(np.float32).astype(np.float64)
w.block("svd_rank2", a)
w.block("svd_rank2.s", np.linalg.svd(a, compute_uv=False))
w.close()
