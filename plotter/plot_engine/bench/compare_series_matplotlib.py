#!/usr/bin/python3
"""Draws the grids of the series benchmark with matplotlib's contour (10
levels) and contourf (64 levels) on the Agg backend, 1200 x 800, runs the
benchmark program given as the argument in the same run, and prints both
times with their ratio and the growth of the time per cell.
  compare_series_matplotlib.py <build>/plotter/plot_engine/bench/series_views_bench
"""
import json
import subprocess
import sys
import time

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import numpy as np
except ImportError:
    sys.exit(77)

POINTS = 5000


def grid(n):
    x = 10.0 + 110.0 * np.arange(POINTS) / (POINTS - 1)
    t = (np.arange(1, n + 1) - 1.0) / (n - 1.0)
    a = (x[None, :] - 30.0 - 20.0 * t[:, None]) / 0.5
    b = (x[None, :] - 75.0) / (0.8 + t[:, None])
    z = 100.0 + 5000.0 * np.exp(-a * a) + 3000.0 * np.exp(-b * b)
    return x, np.arange(1, n + 1, dtype=float), z.astype(np.float32)


def matplotlib_ms(kind, n, repeats=3):
    x, y, z = grid(n)
    best = 1e9
    for _ in range(repeats):
        fig = plt.figure(figsize=(12, 8), dpi=100)
        ax = fig.add_axes([0.15, 0.15, 0.7, 0.7])
        t0 = time.perf_counter()
        lo, hi = float(z.min()), float(z.max())
        if kind == 1:
            ax.contour(x, y, z, levels=[lo + k * (hi - lo) / 11 for k in range(1, 11)])
        else:
            ax.contourf(x, y, z, levels=64)
        fig.canvas.draw()
        best = min(best, time.perf_counter() - t0)
        plt.close(fig)
    return best * 1e3


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    out = subprocess.run([sys.argv[1], "--benchmark_format=json", "--benchmark_min_time=0.5"],
                         check=True, capture_output=True, text=True).stdout
    ours = {}
    for b in json.loads(out)["benchmarks"]:
        ours[b["name"]] = b["real_time"]
    print("%-28s %12s %14s %8s" % ("case", "ours (ms)", "matplotlib (ms)", "ratio"))
    for kind in (1, 4):
        per_cell = []
        for n in (50, 200, 1000):
            name = "BM_Grid_Contour/%d/%d/real_time" % (kind, n)
            mine = ours.get(name, float("nan"))
            theirs = matplotlib_ms(kind, n)
            per_cell.append(mine / (n * POINTS))
            print("%-28s %12.1f %14.1f %8.2f" % ("type %d, %d profiles" % (kind, n), mine, theirs, theirs / mine))
        print("type %d: time per cell from 2.5e5 to 5e6 cells grows %.2fx" % (kind, per_cell[2] / per_cell[0]))
    name = "BM_Surface/200/real_time"
    print("surface, 200 profiles: %.1f ms" % ours.get(name, float("nan")))


main()
