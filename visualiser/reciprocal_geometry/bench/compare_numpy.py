#!/usr/bin/python3
"""Runs the benchmark program given as the argument and times the same work
in numpy on the same inputs, printing each time, the ratio numpy / C++ and
the time per item: the lattice nodes (a meshgrid, the metric norm, a mask
and the frame product), the scattering vectors of four-circle area-detector
records (rotations), and steps 2 to 6 of the cell search (vectors,
directions, means, candidate cells)."""
import json
import math
import subprocess
import sys
import time

import numpy as np


def best(f, repeat=5):
    t = []
    for _ in range(repeat):
        t0 = time.perf_counter()
        f()
        t.append(time.perf_counter() - t0)
    return min(t)


def nodes(n):
    d = (4188.79 / n) ** (1 / 3)
    s = 1 / d
    N = int(math.floor(s / 0.1 + 0.5)) + 1
    r = np.arange(-N, N + 1)
    h, k, l = np.meshgrid(r, r, r, indexing="ij")
    v = np.stack([h.ravel(), k.ravel(), l.ravel()]).astype(np.float32)
    g = np.diag([0.01, 0.01, 0.01]).astype(np.float32)
    norm = np.sqrt(np.einsum("in,ij,jn->n", v, g, v))
    keep = (norm > 0) & (1 / np.where(norm > 0, norm, 1) >= d)
    frame = np.diag([0.1, 0.1, 0.1]).astype(np.float32)
    return frame @ v[:, keep]


def rot(axis, t):
    c, s = np.cos(t), np.sin(t)
    o, z = np.ones_like(t), np.zeros_like(t)
    if axis == "z":
        return np.array([[c, -s, z], [s, c, z], [z, z, o]]).transpose(2, 0, 1)
    return np.array([[c, z, s], [z, o, z], [-s, z, c]]).transpose(2, 0, 1)


def vectors(n):
    i = np.arange(n)
    d2r = np.pi / 180
    g, w, c, p = 0.37 * (i % 97) * d2r, 0.11 * (i % 331) * d2r, 0.05 * (i % 89) * d2r, 0.7 * (i % 511) * d2r
    x, y = (i % 41) - 20.0, (i % 23) - 11.0
    pv = np.stack([x, np.full(n, 400.0), y], axis=1)
    pv /= np.linalg.norm(pv, axis=1)[:, None]
    d = np.einsum("nij,nj->ni", rot("z", g), pv)
    z1 = (d - np.array([0, 1.0, 0])) / 0.8
    G = rot("z", w) @ rot("y", c) @ rot("z", p)
    z = np.einsum("nji,nj->ni", G, z1)
    return z, 1 / np.linalg.norm(z, axis=1)


def search_points():
    a, b, c, al, be, ga = 5.3, 6.7, 7.9, *(math.radians(x) for x in (88, 97, 103))
    from cctbx import uctbx  # noqa: only for the B matrix
    B = np.array(uctbx.unit_cell((5.3, 6.7, 7.9, 88, 97, 103)).fractionalization_matrix()).reshape(3, 3).T
    r = np.arange(-8, 9)
    h, k, l = np.meshgrid(r, r, r, indexing="ij")
    v = np.stack([h.ravel(), k.ravel(), l.ravel()]).astype(float)
    v = v[:, np.any(v != 0, axis=0)]
    p = (B @ v).T
    return p[np.argsort(np.linalg.norm(p, axis=1), kind="stable")]


def cell_search(p):
    n = len(p)
    i, j = np.triu_indices(n, 1)
    vec = np.concatenate([p, p[i] - p[j]])
    ln = np.linalg.norm(vec, axis=1)
    keep = (ln >= 0.008) & (ln <= 1.0)
    vec, ln = vec[keep], ln[keep]
    o = np.argsort(ln, kind="stable")
    vec, ln = vec[o], ln[o]
    m = len(vec)
    mark = np.zeros(m, int)
    leaders = []
    unit = vec / ln[:, None]
    cp = math.cos(math.radians(5))
    for a in range(m - 1):
        if mark[a] == 0:
            mark[a] = a + 1
        if abs(mark[a]) != a + 1:
            continue
        leaders.append(a)
        free = np.nonzero(mark[a + 1:] == 0)[0] + a + 1
        cos = unit[free] @ unit[a]
        mark[free[cos > cp]] = a + 1
        mark[free[cos < -cp]] = -(a + 1)
    means = []
    for a in leaders:
        sel = (np.abs(mark) == a + 1) & (np.abs(ln - ln[a]) < 0.008)
        means.append((np.sign(mark[sel])[:, None] * vec[sel]).mean(axis=0))
    means = np.array(means)
    r = len(means)
    kept = []
    for a in range(min(4, r)):
        for b in range(a + 1, min(a + 6, r - 1)):
            for c in range(b + 1, r):
                A = means[[a, b, c]].T
                det = np.linalg.det(A)
                if det == 0:
                    continue
                V = 1 / abs(det)
                if V < 40 or V > 8000 or any(abs(V - k) * 100 / k < 5 for k in kept):
                    continue
                x = np.linalg.solve(A, means.T)
                if np.mean(np.abs(x - np.round(x)).sum(axis=0)) <= 0.2:
                    kept.append(V)
                if len(kept) >= 50:
                    return kept
    return kept


def main():
    out = subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    cpp = {b["name"]: b["real_time"] * {"us": 1e-6, "ms": 1e-3, "ns": 1e-9}[b["time_unit"]]
           for b in json.loads(out)["benchmarks"]}
    pts = search_points()
    rows = [("BM_Lattice_Nodes/%d" % n, lambda n=n: nodes(n), n) for n in (1000, 10000, 100000)]
    rows += [("BM_Observed_Points/%d" % n, lambda n=n: vectors(n), n) for n in (1000, 10000, 100000)]
    rows += [("BM_Cell_Search/%d" % n, lambda n=n: cell_search(pts[:n]), n * (n + 1) // 2) for n in (20, 50, 100, 200)]
    print("%-26s %12s %12s %8s %14s" % ("case", "C++ (s)", "numpy (s)", "ratio", "C++ per item"))
    for name, f, items in rows:
        t = best(f, 3)
        c = cpp[name]
        print("%-26s %12.6f %12.6f %8.1f %14.3e" % (name, c, t, t / c, c / items))


if __name__ == "__main__":
    main()
