#!/usr/bin/python3
"""Brute-force bond-valence energies of a Li+ test ion in disordered rock-salt
LiFeO2 (Fm-3m, a = 4.158 A, Li 0.5 and Fe 0.5 on 4a, O on 4b), written to
lifeo2_bvel.txt for the map test; and, with --bench, the time of the same sum
vectorised over atom images with numpy on the benchmark cases.

The pair parameters come from the softness route computed here in double
precision: Li-O from the softness row R0 1.17096, b 0.516, Nc 5.021 with
softness 0.02847 (Li+) and 0.14752 (O2-), period 2 for both ions, each
then rounded to single precision as the library holds it; the Coulomb
term uses Fe3+ (period 4). Radii: Li+ 0.60, Fe3+ 0.64 (the element table's
ionic radii). Every lattice translation within -4..4 is summed, independently
of the cut-off box the library uses.

  gen_lifeo2_bvel.py [--check] [--bench]
"""
import math
import os
import sys
import time

import numpy as np
from scipy.special import erfc

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "lifeo2_bvel.txt")
A = 4.158
FCC = np.array([[0, 0, 0], [0, .5, .5], [.5, 0, .5], [.5, .5, 0]])
FE = FCC
O = FCC + 0.5
R_LI, R_FE = 0.60, 0.64


def li_o_params():
    r0, b, nc = 1.17096, 0.516, 5.021
    rmin = (0.9185 + 0.2285 * abs(0.02847 - 0.14752)) * r0 - b * math.log(1.0 / nc)
    d0 = 14.4 * abs(1 * -2) * b * b / (math.sqrt(2 * 2) * 2 * rmin)
    # The library holds the pair parameters in single precision.
    return tuple(float(np.float32(v)) for v in (d0, rmin, 1.0 / b))


def energies(points, dmax):
    """points: (n, 3) fractional; returns E (eV) and image counts."""
    d0, rmin, alpha = li_o_params()
    t = np.array([[i, j, k] for i in range(-4, 5) for j in range(-4, 5) for k in range(-4, 5)], float)
    rho = 0.74 * (R_LI + R_FE)
    w = 3.0 * 1.0 * 0.5 / math.sqrt(2.0 * 4.0)
    ec = math.erfc(dmax / rho) / dmax
    out, cnt = [], []
    fe_img = (FE[:, None, :] + t[None, :, :]).reshape(-1, 3) * A
    o_img = (O[:, None, :] + t[None, :, :]).reshape(-1, 3) * A
    for p in points:
        pc = np.asarray(p) * A
        df = np.maximum(np.linalg.norm(fe_img - pc, axis=1), 0.0001)
        do = np.maximum(np.linalg.norm(o_img - pc, axis=1), 0.0001)
        df, do = df[df <= dmax], do[do <= dmax]
        q = np.sum(w * (erfc(df / rho) / df - ec))
        m = np.sum(1.0 * d0 * ((np.exp(alpha * (rmin - do)) - 1.0) ** 2 - 1.0))
        out.append(m + 14.399645 * q)
        cnt.append(len(df) + len(do))
    return np.array(out), np.array(cnt)


def table():
    rng = np.random.default_rng(20261219)
    nx, ny, nz, dmax = 10, 10, 12, 8.0
    idx = rng.integers(0, [nx, ny, nz], size=(50, 3))
    pts = idx / np.array([nx, ny, nz], float)
    e, c = energies(pts, dmax)
    lines = [f"# LiFeO2, Li+ test ion, grid {nx} {ny} {nz}, Dmax {dmax}: i j k (0-based) E(eV) images"]
    lines += [f"{i} {j} {k} {v:.8f} {n}" for (i, j, k), v, n in zip(idx, e, c)]
    return "\n".join(lines) + "\n"


def bench():
    for n, dmax in (((20, 20, 20), 6.0), ((40, 40, 40), 8.0), ((40, 40, 60), 10.0)):
        g = np.stack(np.meshgrid(*[np.arange(k) / k for k in n], indexing="ij"), -1).reshape(-1, 3)
        sample = g[:: max(1, len(g) // 400)]
        t0 = time.perf_counter()
        _, c = energies(sample, dmax)
        dt = time.perf_counter() - t0
        print(f"numpy {n} Dmax {dmax}: {dt / c.sum() * 1e9:.1f} ns per (point x image)")


def main():
    if "--bench" in sys.argv:
        bench()
        return 0
    text = table()
    if "--check" in sys.argv:
        same = open(OUT).read() == text
        print("regen: identical" if same else "regen: DIFFERENT")
        return 0 if same else 1
    open(OUT, "w").write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
