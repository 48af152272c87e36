#!/usr/bin/python3
"""Draws the profiles of the plot engine's benchmark with matplotlib's Agg
backend (markers and lines, a 1200 x 800 picture), runs the benchmark
program given as the argument in the same run, and prints both times per
drawing with their ratio, and the time per point.
  compare_matplotlib.py <build>/plotter/plot_engine/bench/plot_engine_bench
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

CASES = [(1, 10000), (10, 10000), (100, 10000), (1, 1000000)]


def profile(k, n):
    x = 10.0 + 110.0 * np.arange(n) / (n - 1)
    a, b = (x - 30.0 - 0.3 * k) / 0.4, (x - 75.0) / 0.8
    return x, 100.0 + 20.0 * k + 5000.0 * np.exp(-a * a) + 3000.0 * np.exp(-b * b) + 50.0 * np.sin(3.0 * x)


def matplotlib_ms(profiles, n, repeats):
    fig = plt.figure(figsize=(12, 8), dpi=100)
    ax = fig.add_axes([0.15, 0.15, 0.7, 0.7])
    for k in range(1, profiles + 1):
        x, y = profile(k, n)
        ax.plot(x, y, "-o", markersize=5, linewidth=1)
    best = 1e9
    for _ in range(repeats):
        t0 = time.perf_counter()
        fig.canvas.draw()
        best = min(best, time.perf_counter() - t0)
    w, h = fig.canvas.get_width_height()
    assert (w, h) == (1200, 800)
    fig.savefig("/dev/null", format="png")
    plt.close(fig)
    return best * 1e3


def main():
    ours = {}
    if len(sys.argv) > 1:
        out = subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
        for b in json.loads(out)["benchmarks"]:
            ours[b["name"]] = b
    print("%-22s %12s %12s %7s %14s" % ("case", "ours ms", "mpl ms", "ratio", "ours ns/point"))
    for profiles, n in CASES:
        mpl = matplotlib_ms(profiles, n, 3 if profiles * n <= 100000 else 1)
        b = ours.get("BM_Draw/%d/%d/real_time" % (profiles, n))
        if b:
            t = b["real_time"]
            print("%4d x %-15d %12.2f %12.2f %7.2f %14.1f" % (profiles, n, t, mpl, t / mpl, b["ns_per_point"]))
        else:
            print("%4d x %-15d %12s %12.2f" % (profiles, n, "-", mpl))
    s = ours.get("BM_Sort_2000/real_time")
    if s:
        print("sort of 2000 profiles of 10^4 points: %.2f ms, %.2f ns a comparison, %d allocations"
              % (s["real_time"], s["ns_per_comparison"], int(s["allocations"])))


if __name__ == "__main__":
    main()
