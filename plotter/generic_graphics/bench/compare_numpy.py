#!/usr/bin/python3
"""Writes .gdf files of 1, 10 and 40 plots of 10^4 and 10^5 points into a
scratch folder, runs the benchmark program given as the argument on them,
and in the same run parses the same files with numpy (loadtxt on the data
lines of each block) and draws the largest with matplotlib's Agg backend at
1000 x 600 (its first draw, and a second draw of the same figure); prints
both times, their ratios and the time per point.
  compare_numpy.py <build>/plotter/generic_graphics/bench/generic_graphics_bench
"""
import json
import os
import subprocess
import sys
import tempfile
import time

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import numpy as np
except ImportError:
    sys.exit(77)

CASES = [(1, 10000), (10, 10000), (40, 10000), (1, 100000), (10, 100000), (40, 100000)]


def write_file(path, plots, points):
    x = np.arange(points) * 0.01
    with open(path, "w") as f:
        f.write("TITLE bench\nN_PLOTS %d\nLEGEND_X x\nLEGEND_Y y\nPLOT_TYPE polyline\n" % plots)
        for k in range(plots):
            f.write("{/ curve%d\nN_POINTS %d\n" % (k + 1, points))
            y = np.sin(x + 0.1 * k) * (k + 1)
            s = 0.01 * np.abs(y)
            np.savetxt(f, np.column_stack([x, y, s]), fmt="%.6g")
            f.write("/}\n")


def numpy_read(path):
    """The blocks' data lines by loadtxt, located by their N_POINTS lines."""
    with open(path) as f:
        lines = f.readlines()
    out = []
    i = 0
    while i < len(lines):
        t = lines[i].split()
        if t and t[0].upper() == "N_POINTS":
            n = int(t[1])
            out.append(np.loadtxt(lines[i + 1:i + 1 + n], dtype=np.float32, ndmin=2))
            i += n
        i += 1
    return out


def best_of(fn, repeats):
    best = 1e99
    for _ in range(repeats):
        t0 = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - t0)
    return best * 1e3


def mpl_draw(blocks):
    fig = plt.figure(figsize=(10, 6), dpi=100)
    ax = fig.add_axes([0.15, 0.15, 0.7, 0.7])
    for b in blocks:
        ax.plot(b[:, 0], b[:, 1], "-", linewidth=1)
    first = best_of(fig.canvas.draw, 1)
    # Its first draw includes the figure's one-time set-up (text layout,
    # tick locators); the second draw of the same figure is the repeat cost.
    second = best_of(fig.canvas.draw, 1)
    assert fig.canvas.get_width_height() == (1000, 600)
    plt.close(fig)
    return first, second


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as d:
        for plots, points in CASES:
            write_file(os.path.join(d, "gdf_%d_%d.gdf" % (plots, points)), plots, points)
        out = subprocess.run([sys.argv[1], "--benchmark_format=json", d], check=True, capture_output=True,
                             text=True).stdout
        ours = {b["name"]: b for b in json.loads(out)["benchmarks"]}
        print("%-16s %10s %10s %7s %14s" % ("read", "ours ms", "numpy ms", "ratio", "ours ns/point"))
        for plots, points in CASES:
            path = os.path.join(d, "gdf_%d_%d.gdf" % (plots, points))
            mine = ours["BM_Read/%d/%d/real_time" % (plots, points)]
            ref = best_of(lambda: numpy_read(path), 3 if plots * points <= 100000 else 1)
            print("%3d x %-10d %10.2f %10.2f %7.2f %14.1f" % (plots, points, mine["real_time"], ref,
                                                                mine["real_time"] / ref, 1e9 * mine["ns_per_point"]))
        blocks = numpy_read(os.path.join(d, "gdf_40_100000.gdf"))
        mine = ours["BM_Draw_XY/real_time"]
        ref, again = mpl_draw(blocks)
        print("%-16s %10.2f %10.2f %7.2f %14.1f" % ("draw 40 x 1e5", mine["real_time"], ref, mine["real_time"] / ref,
                                                     1e9 * mine["ns_per_point"]))
        print("%-16s %10.2f %10.2f %7.2f   (matplotlib's second draw)" % ("draw again", mine["real_time"], again,
                                                                          mine["real_time"] / again))


if __name__ == "__main__":
    main()
