#!/usr/bin/python3
"""Draws the profiles of the quick view's benchmark with matplotlib's Agg
backend at the quick view's size (400 x 300): observed markers and line,
calculated and difference lines, 10^3 reflection ticks, in the same run as
the benchmark program given as the argument, and prints both times per
drawing with their ratio and the time per point.
  compare_matplotlib.py <build>/plotter/quick_view/bench/quick_view_bench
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

SIZES = [10000, 100000, 1000000]


def profile(n):
    x = 10.0 + 110.0 * np.arange(n) / (n - 1)
    a, b = (x - 30.0) / 0.4, (x - 75.0) / 0.8
    y = 100.0 + 5000.0 * np.exp(-a * a) + 3000.0 * np.exp(-b * b) + 50.0 * np.sin(3.0 * x)
    return x, y, y - 20.0 * np.sin(7.0 * x)


def matplotlib_ms(n, repeats):
    x, y, c = profile(n)
    lo, hi = y.min(), y.max()
    base = lo - 0.14 * (hi - lo)
    fig = plt.figure(figsize=(4, 3), dpi=100)
    ax = fig.add_axes([0.15, 0.15, 0.7, 0.7])
    ax.plot(x, y, "-o", markersize=3, linewidth=1, color="red")
    ax.plot(x, c, "-", linewidth=1, color="black")
    ax.plot(x, base + y - c, "-", linewidth=1, color="blue")
    r = 10.05 + 0.1099 * np.arange(1000)
    o = 0.3 + 0.1 * (np.arange(1000) % 2)
    ax.vlines(r, o * base, (o + 0.085) * base, color=(0, 0.5, 0))
    ax.set_xlim(10, 120)
    ax.set_ylim(lo - 0.2 * (hi - lo), hi)
    ax.set_title("benchmark profile")
    ax.set_xlabel("2Theta")
    ax.set_ylabel("Intensity (arb. units)")
    best = 1e9
    for _ in range(repeats):
        t0 = time.perf_counter()
        fig.canvas.draw()
        best = min(best, time.perf_counter() - t0)
    assert fig.canvas.get_width_height() == (400, 300)
    plt.close(fig)
    return best * 1e3


def main():
    ours = {}
    if len(sys.argv) > 1:
        out = subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
        for b in json.loads(out)["benchmarks"]:
            ours[b["name"]] = b
    print("%-10s %12s %12s %7s %14s" % ("points", "ours ms", "mpl ms", "ratio", "ours ns/point"))
    per_point = []
    for n in SIZES:
        mpl = matplotlib_ms(n, 3 if n <= 100000 else 1)
        b = ours.get("BM_Draw_Quick_View/%d/real_time" % n)
        if b:
            t = b["real_time"]
            per_point.append(t * 1e6 / n)
            print("%-10d %12.2f %12.2f %7.2f %14.1f" % (n, t, mpl, t / mpl, per_point[-1]))
        else:
            print("%-10d %12s %12.2f" % (n, "-", mpl))
    if len(per_point) == len(SIZES):
        print("time per point, largest over smallest: %.2f" % (per_point[-1] / per_point[0]))


if __name__ == "__main__":
    main()
