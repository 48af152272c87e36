#!/usr/bin/python3
"""Runs the benchmark program given as the argument and draws the same
points with matplotlib (Agg, a figure of 1200 x 900 pixels, the same
colours and radii as the 3-D view: filled circles of 0.004 s, s the plot
scale), printing each time, the ratio matplotlib / C++ and the time per
point over the range; beside it, the view with the kit's stamps off (every
dot filled in place by cairo, as before the dots were stamped)."""
import json
import subprocess
import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

SCALE = [(0, 255, 0), (0, 0, 251), (23, 23, 255), (62, 62, 255), (31, 131, 184), (78, 176, 214), (128, 128, 255),
         (3, 222, 222), (103, 254, 213), (10, 245, 169), (10, 245, 128), (16, 248, 33), (135, 222, 18),
         (199, 247, 53), (234, 234, 0), (255, 255, 0), (255, 62, 62), (255, 60, 60), (255, 0, 0), (223, 0, 0)]


def points(n):
    k = np.arange(n, dtype=np.float32)
    t = np.float32(0.61803398875) * k
    r = np.sqrt(k / n)
    x, y = 1.8 * r * np.cos(2 * np.pi * t), 1.8 * r * np.sin(2 * np.pi * t)
    z = np.fmod(t, 1.0) - 0.5
    v = k % 97
    return x, y, z, v


def draw(n):
    x, y, z, v = points(n)
    s = 0.9 * 900 / 3.6
    order = np.argsort(z)
    step = (v.max() - v.min()) / 20
    cls = np.clip(np.floor((v - v.min()) / step + 0.5).astype(int), 1, 20)
    colours = np.array(SCALE, dtype=float)[cls - 1] / 255
    fig = plt.figure(figsize=(12, 9), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_xlim(-600, 600)
    ax.set_ylim(-450, 450)
    ax.set_facecolor("black")
    radius_points = 0.004 * s * 72 / 100
    t0 = time.perf_counter()
    ax.scatter(x[order] * s, y[order] * s, s=(2 * radius_points) ** 2, c=colours[order], linewidths=0)
    fig.canvas.draw()
    dt = time.perf_counter() - t0
    plt.close(fig)
    return dt


def main():
    out = subprocess.run([sys.argv[1], "--benchmark_format=json", "--benchmark_filter=BM_Space_Repaint|BM_Drag_Step"],
                         check=True, capture_output=True, text=True).stdout
    cpp = {b["name"]: b["real_time"] / 1000.0 for b in json.loads(out)["benchmarks"]}  # ms to s
    per_point = []
    for n in (1000, 10000, 100000):
        ours = cpp["BM_Space_Repaint/%d" % n]
        theirs = min(draw(n) for _ in range(3))
        per_point.append(ours / n)
        in_place = cpp["BM_Space_Repaint_In_Place/%d" % n]
        print("3-D repaint n=%6d: C++ %8.3f ms  matplotlib %8.3f ms  ratio %6.1f  drag step %8.3f ms"
              "  (dots filled in place %8.3f ms, ratio %5.1f)" %
              (n, ours * 1e3, theirs * 1e3, theirs / ours, cpp["BM_Drag_Step/%d" % n] * 1e3, in_place * 1e3,
               theirs / in_place))
    print("time per point grows by %.2f over the range" % (max(per_point) / min(per_point)))


if __name__ == "__main__":
    main()
