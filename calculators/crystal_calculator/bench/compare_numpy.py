#!/usr/bin/python3
"""Runs the geometry benchmark (its path is the argument) and, in the same
run, vectorised numpy versions of the same two searches on the same inputs:
the planes at an angle within a zone (option [11]: every index triple of the
bounds, in chunks of one h) and the pair table with the quadrilateral search
of a trapezoidal face (option [10]). Prints both times, their ratio
(numpy / ours) and the growth of our cost per triple (per pair) over the
range.
"""
import json
import math
import subprocess
import sys
import timeit

import numpy as np

A = 5.0  # cubic cell of the zone search
PLANE = np.array([1, -1, 0])
AXIS = np.array([1, 1, 1])


def zone_search(dmin):
    n = lambda x: int(math.floor(x / dmin + 1 + 0.5))
    hmax = kmax = lmax = n(A)
    k = np.arange(kmax, -kmax - 1, -1)
    l = np.arange(lmax, -lmax - 1, -1)
    K, L = np.meshgrid(k, l, indexing="ij")
    K, L = K.ravel(), L.ravel()
    g0 = PLANE / A
    found = 0
    for h in range(0, hmax + 1):
        H = np.full_like(K, h)
        p = np.stack([H, K, L], axis=1)
        g = np.gcd.reduce(np.abs(p), axis=1)
        keep = g == 1
        z = np.cross(PLANE, p[keep])
        nz = z.any(axis=1)
        par = ~np.cross(z, AXIS).any(axis=1) & nz
        q = p[keep][par] / A
        c = (q @ g0) / np.linalg.norm(q, axis=1) / np.linalg.norm(g0)
        ang = 180.0 - np.degrees(np.arccos(np.clip(c, -1, 1)))
        found += int(((ang >= 0) & (ang <= 180)).sum())
    return found


def hexagonal_list(dmax):
    a, c = 4.0, 6.0
    m = np.array([[a, -a / 2], [0, a * math.sqrt(3) / 2]])
    n = int(dmax / (a * math.sqrt(3) / 2)) + 2
    i, j = np.meshgrid(np.arange(-n, n + 1), np.arange(-n, n + 1), indexing="ij")
    i, j = i.ravel(), j.ravel()
    keep = (np.gcd(np.abs(i), np.abs(j)) == 1)
    v = (m @ np.stack([i[keep], j[keep]])).T
    lengths = np.linalg.norm(v, axis=1)
    return v[lengths <= dmax], lengths[lengths <= dmax]


def trapezoid_search(v, lengths, alpha=(120.0, 120.0, 60.0, 60.0), tol=1.0):
    u = v / lengths[:, None]
    ang = np.degrees(np.arccos(np.clip(u @ u.T, -1, 1)))
    n = len(v)
    i, j = np.triu_indices(n, 1)
    theta = ang[i, j]
    match = np.abs(theta[:, None] - np.array(alpha)[None, :]) < tol
    code = np.where(match.any(axis=1), match.argmax(axis=1) + 1, 0)
    s1 = np.nonzero(code == 1)[0]
    s3 = np.nonzero(code == 3)[0]
    A_, B_ = i[s1], j[s1]
    C_, D_ = i[s3], j[s3]
    ac = ang[A_[:, None], C_[None, :]]
    bc = ang[B_[:, None], C_[None, :]]
    f1 = np.abs(ac - alpha[1]) < tol
    f2 = np.abs(ac - alpha[3]) < tol
    f3 = np.abs(bc - alpha[1]) < tol
    f4 = np.abs(bc - alpha[3]) < tol
    db = ang[D_[None, :], B_[:, None]]
    da = ang[D_[None, :], A_[:, None]]
    closed = np.where(f1, np.abs(db - alpha[3]) < tol,
                      np.where(f2, np.abs(db - alpha[1]) < tol,
                               np.where(f3, np.abs(da - alpha[3]) < tol, np.where(f4, np.abs(da - alpha[1]) < tol, False))))
    return int(closed.sum())


def best(fn, rounds=3):
    return min(timeit.repeat(fn, number=1, repeat=rounds))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = subprocess.run([sys.argv[1], "--benchmark_format=json", "--benchmark_repetitions=3",
                          "--benchmark_report_aggregates_only=true"], check=True, capture_output=True, text=True).stdout
    ours = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "min" and b.get("aggregate_name") != "mean":
            continue
        if b.get("aggregate_name") == "mean":
            ours[b["run_name"]] = b
    print("zone search (option [11]): dmin, triples, ours ms, numpy ms, numpy/ours, ours ns per triple")
    per = []
    for arg, dmin in ((4000, 0.4), (800, 0.08), (172, 0.0172)):
        b = ours[f"BM_Zone_Angle_Search/{arg}"]
        us = b["real_time"] / 1e3
        rounds = 1 if dmin < 0.05 else 3
        np_ms = best(lambda: zone_search(dmin), rounds) * 1e3
        per.append(b["ns_per_triple"] * 1e9)
        print(f"  {dmin:8.4f} {b['triples']:12.0f} {us:10.3f} {np_ms:10.1f} {np_ms / us:10.1f} {b['ns_per_triple'] * 1e9:10.5f}")
    print(f"  growth of the cost per triple: {per[-1] / per[0]:.2f}")
    print("trapezoids (option [10]): vectors, pairs, ours ms, numpy ms, numpy/ours, ours ns per pair")
    per = []
    for arg in (1640, 3300, 6600):
        b = ours[f"BM_Trapezoid_Search/{arg}"]
        v, lengths = hexagonal_list(arg * 0.01)
        np_ms = best(lambda: trapezoid_search(v, lengths)) * 1e3
        us = b["real_time"] / 1e3
        per.append(b["ns_per_pair"] * 1e9)
        n = b["vectors"]
        print(f"  {n:6.0f} {n * (n - 1) / 2:10.0f} {us:10.3f} {np_ms:10.1f} {np_ms / us:10.1f} {b['ns_per_pair'] * 1e9:10.3f}"
              f"   (numpy list {len(v)})")
    print(f"  growth of the cost per pair: {per[-1] / per[0]:.2f}")


if __name__ == "__main__":
    main()
