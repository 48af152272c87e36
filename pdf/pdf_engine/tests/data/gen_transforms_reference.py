#!/usr/bin/python3
"""Reference sums of the stand-alone G(r) operations, from numpy.

Two Gaussian histograms (on an equidistant grid and on a grid of random
steps) with the peaks of +-5 FWHM located by bisection, and the sine
transform of e^(-Q^2 s^2 / 2) sin(Q r0) / Q with and without the sphere
modification, as direct double-precision sums. The inputs are 32-bit floats
written as %.9g (exact round trips). Writes transforms_reference.txt beside
this script; --check compares instead.
"""
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "transforms_reference.txt")


def f32(v):
    return np.asarray(v, dtype=np.float32)


def bisect(grid, x):
    # 1 at or below the first point, N at or above the last, else j with
    # grid(j) < x <= grid(j + 1) (1-based).
    n = len(grid)
    if x <= grid[0]:
        return 1
    if x >= grid[-1]:
        return n
    return int(np.searchsorted(grid, x, side="left"))


def gauss_sum(grid, dist, fw, amp, mult, counts):
    g = np.zeros(len(grid))
    r = grid.astype(np.float64)
    for m in range(dist.shape[1]):
        for i in range(counts[m]):
            d, h = float(dist[i, m]), float(fw[i, m])
            lo = bisect(grid, np.float32(dist[i, m] - np.float32(5) * fw[i, m]))
            hi = bisect(grid, np.float32(dist[i, m] + np.float32(5) * fw[i, m]))
            k = np.arange(lo - 1, hi)
            x = r[k] - d
            g[k] += mult[i, m] * float(amp[m]) * 2 * np.sqrt(np.log(2) / np.pi) / h * np.exp(-4 * np.log(2) * x * x / (h * h))
    return g


def histogram(rng, nk, rows):
    dist = f32(rng.uniform(1.0, 9.0, size=(rows, nk)))
    fw = f32(rng.uniform(0.02, 0.3, size=(rows, nk)))
    amp = f32(rng.uniform(0.2, 2.0, size=nk))
    mult = rng.integers(1, 13, size=(rows, nk)).astype(np.int32)
    counts = np.array([rows, rows // 2, 0][:nk], dtype=np.int32)
    return dist, fw, amp, mult, counts


def transform(q, d2, r, modif, c0=0.95, wm=10.0, r0=0.0):
    q64, r64 = q.astype(np.float64), r.astype(np.float64)
    dq = float(np.float32(q[1] - q[0]))
    fv = (q64 * dq * d2.astype(np.float64))
    p = np.sin(np.outer(q64, r64))
    if modif:
        w = (2 * np.pi / q64[-1]) * (1 - c0 * np.exp(-4 * np.log(2) * (r64 - r0) ** 2 / wm))
        a = np.outer(q64, w)
        with np.errstate(divide="ignore", invalid="ignore"):
            m = np.where(np.abs(a) < 1e-3, 1 - a * a / 10, 3 * (np.sin(a) - a * np.cos(a)) / a ** 3)
        p = p * m
    return 2.0 / np.pi * (fv @ p)


def fmt(a):
    return " ".join("%.9g" % v for v in np.ravel(a, order="F"))


def main():
    rng = np.random.default_rng(20261228)
    lines = []
    grids = {"equal": f32(np.arange(1, 1001) * 0.01),
             "random": f32(np.cumsum(rng.uniform(0.005, 0.02, size=700)))}
    for name, grid in grids.items():
        dist, fw, amp, mult, counts = histogram(rng, 3, 12)
        g = gauss_sum(grid, dist, fw, amp, mult, counts)
        lines.append("gauss %s %d 12 3" % (name, len(grid)))
        lines += [fmt(grid), fmt(dist), fmt(fw), fmt(amp), " ".join(str(v) for v in np.ravel(mult, order="F")),
                  " ".join(str(v) for v in counts), fmt(g)]
    # The data of the transform: Q = 0.01 .. 40 in steps of 0.01, on the
    # grid r = 0.01 .. 10.
    q = f32(np.arange(1, 4001) * 0.01)
    s, rr = 0.1, 2.5
    q64 = q.astype(np.float64)
    d2 = f32(np.exp(-q64 ** 2 * s * s / 2) * np.sin(q64 * rr) / q64)
    r = f32(np.arange(1, 1001) * 0.01)
    lines.append("ft plain")
    lines.append(fmt(transform(q, d2, r, False)))
    lines.append("ft modif 0.95 10 3")
    lines.append(fmt(transform(q, d2, r, True, 0.95, 10.0, 3.0)))
    # GD U* GD of the three kinds of two atoms in a triclinic cell.
    cellp = (5.0, 6.0, 7.0, 80.0, 95.0, 105.0)
    a, b, c = cellp[:3]
    al, be, ga = np.radians(cellp[3:])
    gd = np.array([[a * a, a * b * np.cos(ga), a * c * np.cos(be)],
                   [a * b * np.cos(ga), b * b, b * c * np.cos(al)],
                   [a * c * np.cos(be), b * c * np.cos(al), c * c]])
    astar = np.sqrt(np.diag(np.linalg.inv(gd)))
    us = [f32(rng.uniform(0.002, 0.02, 6) * [1, 1, 1, 0.3, 0.3, 0.3]) for _ in range(2)]
    lines.append("tensor " + " ".join("%g" % v for v in cellp))
    lines += [fmt(u) for u in us]
    out = []
    for i, j in ((0, 0), (0, 1), (1, 1)):
        u6 = us[i].astype(np.float64) + us[j].astype(np.float64)
        u = np.array([[u6[0], u6[3], u6[4]], [u6[3], u6[1], u6[5]], [u6[4], u6[5], u6[2]]])
        t = gd @ (np.outer(astar, astar) * u) @ gd
        out += [t[0, 0], t[1, 1], t[2, 2], t[0, 1], t[0, 2], t[1, 2]]
    lines.append(fmt(np.array(out)))
    text = "\n".join(lines) + "\n"
    if "--check" in sys.argv:
        with open(OUT) as f:
            old = f.read().split()
        new = text.split()
        if len(old) != len(new):
            sys.exit("transforms_reference.txt differs in length")
        for a, b in zip(old, new):
            if a != b and abs(float(a) - float(b)) > 1e-6 * max(1.0, abs(float(b))):
                sys.exit("transforms_reference.txt differs: %s against %s" % (a, b))
        return
    with open(OUT, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
