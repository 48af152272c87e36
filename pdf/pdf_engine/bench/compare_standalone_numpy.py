#!/usr/bin/python3
"""Times the stand-alone sine transform and Gaussian sum (pdf_engine_bench_standalone,
Google Benchmark) and their numpy forms on the same jobs, in turns; prints
both times and their ratio and fails when a target is missed:

  - Fourier_Transform_Data at least 3 times numpy's outer-product form
    (np.outer, np.sin, a matrix product) at nq x N = 1e4 and 1e6, with our
    time per element growing by at most 1.5 times from 1e4 to 1e6;
  - Add_All_Gaussians at least 10 times numpy's form of the reference
    script (one vectorised window per entry, the windows by bisection);
  - Update_Pdf_From_Pairs at least 10 times Compute_Pdf_Phases on fcc
    nickel in a 4 x 4 x 4 super-cell (both ours).

  QV_BUILD=build-bench /usr/bin/python3 pdf/pdf_engine/bench/compare_standalone_numpy.py"""
import json
import os
import subprocess
import sys
import time

import numpy as np

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
BUILD = os.environ.get("QV_BUILD", os.path.join(ROOT, "build-bench"))
BENCH = os.path.join(BUILD, "pdf", "pdf_engine", "bench", "pdf_engine_bench_standalone")


def ours(name):
    out = subprocess.run([BENCH, "--benchmark_filter=^" + name + "$", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    b = json.loads(out)["benchmarks"][0]
    return b["real_time"] * {"ms": 1e-3, "us": 1e-6, "ns": 1e-9}[b["time_unit"]]


def best(f, reps):
    t = []
    for _ in range(reps):
        t0 = time.perf_counter()
        f()
        t.append(time.perf_counter() - t0)
    return min(t)


def numpy_transform(n):
    q = np.arange(1, n + 1) * 40.0 / n
    r = np.arange(1, n + 1) * 10.0 / n
    d = np.exp(-q * q * 0.005) * np.sin(q * 2.5) / q
    return lambda: 2 / np.pi * ((q * (q[1] - q[0]) * d) @ np.sin(np.outer(q, r)))


def numpy_gaussians():
    rows, kinds = 2000, 3
    qi = np.arange(rows * kinds)
    dist = (1.0 + 18.0 * ((qi * 7919) % (rows * kinds)) / (rows * kinds)).reshape(kinds, rows)
    fw = (0.05 + 0.2 * ((qi * 104729) % 1000) / 1000.0).reshape(kinds, rows)
    mult = (1 + qi % 12).reshape(kinds, rows)
    amp = [1.0, 0.5, 0.25]
    grid = 0.01 * np.arange(1, 2001)

    def run():
        g = np.zeros(grid.size)
        c = 2 * np.sqrt(np.log(2) / np.pi)
        for m in range(kinds):
            lo = np.clip(np.searchsorted(grid, dist[m] - 5 * fw[m]), 1, grid.size)
            hi = np.clip(np.searchsorted(grid, dist[m] + 5 * fw[m]), 1, grid.size)
            for i in range(rows):
                k = np.arange(lo[i] - 1, hi[i])
                x = grid[k] - dist[m, i]
                h = fw[m, i]
                g[k] += mult[m, i] * amp[m] * c / h * np.exp(-4 * np.log(2) * x * x / (h * h))
        return g
    return run


def main():
    failed = []
    per = {}
    for n in (100, 1000):
        t_np = best(numpy_transform(n), 20 if n == 100 else 5)
        t_us = ours("BM_Fourier_Transform/%d" % n)
        per[n] = t_us / (n * n)
        print("transform nq x N = %8d: ours %.3e s, numpy %.3e s, ratio %.1f" % (n * n, t_us, t_np, t_np / t_us))
        if t_np / t_us < 3:
            failed.append("transform %d: ratio %.1f below 3" % (n, t_np / t_us))
    growth = per[1000] / per[100]
    print("transform time per element, 1e6 against 1e4: %.2f" % growth)
    if growth > 1.5:
        failed.append("transform time per element grows %.2f times" % growth)
    t_np = best(numpy_gaussians(), 3)
    t_us = ours("BM_Add_All_Gaussians")
    print("gaussians: ours %.3e s, numpy %.3e s, ratio %.1f" % (t_us, t_np, t_np / t_us))
    if t_np / t_us < 10:
        failed.append("gaussians: ratio %.1f below 10" % (t_np / t_us))
    t_main = ours("BM_Nickel_Main_Calculation/4")
    t_upd = ours("BM_Nickel_Update_From_Pairs/4")
    print("nickel 4x4x4: main calculation %.3e s, update from the pairs %.3e s, ratio %.1f" % (t_main, t_upd, t_main / t_upd))
    if t_main / t_upd < 10:
        failed.append("update from the pairs: ratio %.1f below 10" % (t_main / t_upd))
    if failed:
        sys.exit("missed: " + "; ".join(failed))


if __name__ == "__main__":
    main()
