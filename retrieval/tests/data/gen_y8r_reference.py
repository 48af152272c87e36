#!/usr/bin/python3
"""Writes y8r_reference.txt: the vertical integration of two Y8R numors
computed with numpy, independently of the program, for the integration test.

The numors and the calibration are defined by formulas that the test
(tests/test_vertical_integration.cpp) builds in memory too:
  numor 401: frames at 150.0, 150.3, 150.6 degrees with monitors 1000, 1100, 900
  numor 402: one frame at 150.15 degrees with monitor 1200
  count i (1..16384) of frame k: (7 i + 131 k + 17 numor) mod 997
  calibration: efficiency 1 except cell 3 of detector 2 (0: adds nothing),
  cell 10 of detector 7 (-1: inactive), cell 20 of detector 9 (0.8);
  detector t at -1.25 (128 - t) + 0.01 (t mod 3) degrees
  detector 5 excluded, monitor of the first frame, 31.25 per cent of the cells.

  /usr/bin/python3 gen_y8r_reference.py [OUT]"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
f32 = np.float32


def numors():
    out = []
    for numor, angles, monitors in ((401, [150.0, 150.3, 150.6], [1000.0, 1100.0, 900.0]), (402, [150.15], [1200.0])):
        i = np.arange(1, 16385)
        counts = [((7 * i + 131 * k + 17 * numor) % 997).astype(f32) for k in range(1, len(angles) + 1)]
        out.append(dict(angles=np.array(angles, f32), monitors=np.array(monitors, f32), counts=counts))
    return out


def calibration():
    eff = np.ones((128, 128), f32)  # [detector - 1, cell - 1]
    eff[1, 2] = 0.0
    eff[6, 9] = -1.0
    eff[8, 19] = 0.8
    active = eff >= 0
    t = np.arange(1, 129)
    pos = (f32(-1.25) * (128 - t).astype(f32) + f32(0.01) * (t % 3).astype(f32)).astype(f32)
    return eff, active, pos


def integrate(nums, eff, active, pos, excluded, percent):
    m0 = nums[0]["monitors"][0]
    F = max(len(n["angles"]) for n in nums)
    M = len(nums)
    fc = np.zeros((M, F, 128, 128), f32)   # [n, k, t, c]
    fa = np.zeros((M, F, 128), f32)        # [n, k, t]
    cell = np.arange(1, 129)
    for n, num in enumerate(nums):
        for k in range(len(num["angles"])):
            f = f32(m0 / num["monitors"][k])
            c = num["counts"][k].reshape(128, 128)  # [t, r]
            # even detectors: the r-th count is cell 129 - r
            ordered = c.copy()
            ordered[1::2, :] = c[1::2, ::-1]
            with np.errstate(divide="ignore", invalid="ignore"):
                v = np.where(eff != 0, ordered * f / np.where(eff != 0, eff, f32(1)), f32(0))
            fc[n, k] = v.astype(f32)
            fa[n, k] = (pos + num["angles"][k]).astype(f32)
    A = max(fa[n, :len(nums[n]["angles"])].max() for n in range(M))
    P = 128 * F
    s = int(np.floor(1000.0 * float(A) / (P - 1) + 0.5))
    step = f32(s) * f32(0.001)
    grid = (np.array([50 + i * s for i in range(P)], dtype=np.float64).astype(f32) * f32(0.001)).astype(f32)
    image = np.zeros((P, 128), f32)  # [j, c]
    hits = np.zeros(P, np.int64)
    use = active & (eff != 0)
    for n in range(M):
        K = len(nums[n]["angles"])
        for t in range(128):
            if excluded[t]:
                continue
            for k in range(K):
                a = fa[n, k, t]
                if a <= grid[0]:
                    j = 0
                elif a >= grid[-1]:
                    j = P - 1
                else:
                    j = int(np.searchsorted(grid, a, side="right")) - 1
                k0 = max(k - 1, 0)
                d = f32(a - fa[n, k0, t])
                cs = use[t]
                if abs(d) > f32(0.1):
                    val = fc[n, k0, t] + (f32(grid[j] - fa[n, k0, t]) / d) * (fc[n, k, t] - fc[n, k0, t])
                else:
                    val = fc[n, k, t]
                image[j, cs] += val.astype(f32)[cs]
                hits[j] += int(cs.sum())
    nc = int(active.sum())
    w = (f32(nc) / np.maximum(hits, 1).astype(f32)).astype(f32)
    variance = (image * w[:, None] * w[:, None]).astype(f32)
    image = (image * w[:, None]).astype(f32)
    h = int(min(max(np.floor(0.64 * percent + 0.5), 1), 64))
    z = (f32(-150.0) + (cell - 1).astype(f32) * f32(300.0) / f32(127.0)).astype(f32)
    cosg = np.cos(np.arctan2(z.astype(np.float64), 1500.0)).astype(f32)
    y = np.zeros(P - 1, np.float64)
    v = np.zeros(P - 1, np.float64)
    cnt = np.zeros(P - 1, np.int64)
    for i in range(P - 1):
        q = np.cos(np.radians(float(grid[i])))
        for c in range(64 - h, 64 + h):
            tau = np.degrees(np.arccos(float(f32(cosg[c] * f32(q)))))
            j = int(np.floor((tau - 0.05) / float(step) + 0.5)) + 1
            if 1 <= j <= P - 1:
                cnt[j - 1] += 1
                y[j - 1] += image[i, c]
                v[j - 1] += variance[i, c]
    r = np.maximum(cnt, 1)
    return P, s, grid, image, y / r, v / (r * r.astype(np.float64))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    eff, active, pos = calibration()
    excluded = np.zeros(128, bool)
    excluded[4] = True
    P, s, grid, image, y, v = integrate(numors(), eff, active, pos, excluded, 31.25)
    with open(os.path.join(out, "y8r_reference.txt"), "w", newline="\n") as f:
        f.write("# P s, then per grid point: the image row sum; then per point: intensity, variance\n")
        f.write("%d %d\n" % (P, s))
        for j in range(P):
            f.write("%.9g\n" % float(image[j].astype(np.float64).sum()))
        for j in range(P - 1):
            f.write("%.9g %.9g\n" % (y[j], v[j]))


if __name__ == "__main__":
    main()
