#!/usr/bin/python3
"""Times the program's Y8R integration and reciprocal-space binning
(retrieval_bench, Google Benchmark) and vectorised numpy versions of the
same computations on data of the same sizes, in the same run, and prints
both times and their ratio.

  QV_BUILD=build-bench /usr/bin/python3 retrieval/bench/compare_numpy.py"""
import json
import os
import subprocess
import sys
import time

import numpy as np

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BUILD = os.environ.get("QV_BUILD", os.path.join(ROOT, "build-bench"))
f32 = np.float32


def y8r(m):
    F = 25
    i = np.arange(16384)
    counts = np.array([[(7 * i + 13 * k + v) % 997 for k in range(F)] for v in range(m)], f32)  # (m, F, 16384)
    angles = (f32(100.0) + f32(0.05) * np.arange(F, dtype=f32)).astype(f32)
    t0 = time.perf_counter()
    c = counts.reshape(m, F, 128, 128).copy()
    c[:, :, 1::2, :] = c[:, :, 1::2, ::-1]
    fc = c  # monitors equal, efficiencies 1
    fa = np.broadcast_to(angles[None, :, None] - f32(1.25) * (128 - np.arange(1, 129, dtype=f32))[None, None, :],
                         (m, F, 128)).astype(f32)
    A = fa.max()
    P = 128 * F
    s = int(np.floor(1000.0 * float(A) / (P - 1) + 0.5))
    grid = (np.arange(P) * s + 50).astype(f32) * f32(0.001)
    j = np.clip(np.searchsorted(grid, fa, side="right") - 1, 0, P - 1)
    j[fa <= grid[0]] = 0
    k0 = np.maximum(np.arange(F) - 1, 0)
    d = fa - fa[:, k0, :]
    lin = fc[:, k0] + ((grid[j] - fa[:, k0])[..., None] / np.where(d == 0, 1, d)[..., None]) * (fc - fc[:, k0])
    vals = np.where((np.abs(d) > 0.1)[..., None], lin, fc)
    image = np.zeros((P, 128), f32)
    np.add.at(image, j.reshape(-1), vals.reshape(-1, 128))
    hits = np.bincount(j.reshape(-1), minlength=P) * 128
    w = f32(16384) / np.maximum(hits, 1).astype(f32)
    image *= w[:, None]
    z = f32(-150.0) + np.arange(128, dtype=f32) * f32(300.0) / f32(127.0)
    cosg = np.cos(np.arctan2(z, f32(1500.0)))
    tau = np.degrees(np.arccos(np.clip(cosg[None, :] * np.cos(np.radians(grid[:P - 1]))[:, None], -1, 1)))
    jj = np.floor((tau - 0.05) / (s * 0.001) + 0.5).astype(np.int64)
    ok = (jj >= 0) & (jj < P - 1)
    y = np.zeros(P - 1)
    np.add.at(y, jj[ok], image[:P - 1][ok])
    return time.perf_counter() - t0


def binning(nx, ny, frames):
    counts = np.full((frames, ny, nx), 3.0, f32)
    om = 15.0 + 0.1 * np.arange(frames)
    t0 = time.perf_counter()
    ca, cb = (ny - 1) / 2.0, (nx - 1) / 2.0
    u = np.arange(ny)[:, None]
    v = np.arange(nx)[None, :]
    X = (ca - u) * 2.0 + 0 * v
    Z = -2.0 * (cb - v) + 0 * u
    Y = 488.0
    g = np.radians(40.0) + np.arctan2(X, Y)
    n = np.arctan2(Z, np.sqrt(X * X + Y * Y))
    z = np.stack([np.sin(g) * np.cos(n), np.cos(g) * np.cos(n) - 1, np.sin(n)]) / 1.18  # (3, ny, nx)
    hkl = []
    for f in range(frames):
        o = np.radians(om[f])
        zz = np.stack([z[0] * np.cos(o) - z[1] * np.sin(o), z[0] * np.sin(o) + z[1] * np.cos(o), z[2]])
        hkl.append(zz * 5.0)
    hkl = np.array(hkl)  # (frames, 3, ny, nx)
    lo = hkl.min(axis=(0, 2, 3))
    hi = hkl.max(axis=(0, 2, 3))
    nd = np.array([64, 64, 64])
    s = (hi - lo) / nd
    idx = np.floor((hkl - lo[None, :, None, None]) / s[None, :, None, None] + 0.5).astype(np.int64)
    ok = np.all((idx >= 1) & (idx <= nd[None, :, None, None]), axis=1)
    flat = (idx[:, 0] - 1) + 64 * ((idx[:, 1] - 1) + 64 * (idx[:, 2] - 1))
    grid = np.zeros(64 ** 3, f32)
    cnt = np.zeros(64 ** 3, f32)
    np.add.at(grid, flat[ok], np.trunc(counts)[ok])
    np.add.at(cnt, flat[ok], 1)
    return time.perf_counter() - t0


def main():
    exe = os.path.join(BUILD, "retrieval", "bench", "retrieval_bench")
    out = subprocess.run([exe, "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    ours = {b["name"]: b["real_time"] / 1000.0 for b in json.loads(out)["benchmarks"]}  # ms -> s
    cases = [("BM_Integrate_Detector_Vertical/%d" % m, lambda m=m: y8r(m)) for m in (1, 4, 16)]
    cases += [("BM_Write_Z_HKL_File/%d/%d/%d" % a, lambda a=a: binning(*a)) for a in ((32, 32, 100), (128, 128, 100),
                                                                                      (256, 640, 50))]
    for name, run in cases:
        t = min(run() for _ in range(3))
        mine = ours.get(name, float("nan"))
        print("%-40s program %9.4f s   numpy %9.4f s   ratio %6.2f" % (name, mine, t, mine / t))


if __name__ == "__main__":
    sys.exit(main())
