#!/usr/bin/python3
"""Runs the map window's benchmark and times, in the same run, scipy's
map_coordinates(order=1, mode='grid-wrap') on the same sample points: the
(2n + 1)^2 points of the oblique z-layer 2 of the hexagonal cell 8, 8, 6,
90, 90, 120 (Cartesian x along a*, z along c) on maps of n = 32, 128, 256,
and the 50 x 50 points of the rutile plane on a 64 x 64 x 40 map. Prints
the times, the ratios and the time per node of the section drawings.

  /usr/bin/python3 fourier/bench/compare_map_coordinates.py <fourier_bench_map>
"""
import json
import subprocess
import sys
import timeit

import numpy as np
from scipy import ndimage


def cell_matrix(a, b, c, al, be, ga):
    al, be, ga = np.radians([al, be, ga])
    az = a * np.cos(be)
    ay = a * (np.cos(ga) - np.cos(al) * np.cos(be)) / np.sin(al)
    ax = np.sqrt(a * a - ay * ay - az * az)
    return np.array([[ax, 0, 0], [ay, b * np.sin(al), 0], [az, b * np.cos(al), c]])


def smooth(n, nz):
    x, y, z = np.meshgrid(np.arange(n) / n, np.arange(n) / n, np.arange(nz) / nz, indexing="ij")
    return np.cos(2 * np.pi * x) * np.sin(4 * np.pi * y) + np.cos(2 * np.pi * (x + z))


def oblique_points(n):
    m = cell_matrix(8, 8, 6, 90, 90, 120)
    lc = 0.25
    corners = np.array([m @ np.array(p) for p in ((0, 0, lc), (0, 1, lc), (1, 1, lc), (1, 0, lc))])
    x0, y0 = corners[:, 0].min(), corners[:, 1].min()
    sx = (corners[:, 0].max() - x0) / (2 * n)
    sy = (corners[:, 1].max() - y0) / (2 * n)
    i, j = np.meshgrid(np.arange(2 * n + 1), np.arange(2 * n + 1), indexing="ij")
    cart = np.stack([x0 + i * sx, y0 + j * sy, np.full(i.shape, corners[0][2])]).reshape(3, -1)
    f = (np.linalg.inv(m) @ cart) % 1.0
    return np.array([f[0] * n, f[1] * n])


def main():
    out = subprocess.run([sys.argv[1], "--benchmark_format=json"], capture_output=True, check=True, text=True).stdout
    ours = {b["name"]: b["real_time"] for b in json.loads(out)["benchmarks"]}
    print("%-8s %12s %12s %7s" % ("oblique", "ours us", "scipy us", "ratio"))
    for n in (32, 128, 256):
        layer = smooth(n, 4)[:, :, 1]
        pts = oblique_points(n)
        reps = max(1, int(2e6 / pts.shape[1]))
        t = min(timeit.repeat(lambda: ndimage.map_coordinates(layer, pts, order=1, mode="grid-wrap"), number=reps,
                              repeat=5)) / reps * 1e6
        o = ours["BM_Sample_Oblique_Layer/%d" % n]
        print("%-8d %12.1f %12.1f %7.2f" % (n, o, t, o / t))
    rho = smooth(64, 40)
    pts = np.random.default_rng(1).random((3, 2500)) * np.array([[64], [64], [40]])
    t = min(timeit.repeat(lambda: ndimage.map_coordinates(rho, pts, order=1, mode="grid-wrap"), number=200,
                          repeat=5)) / 200 * 1e6
    o = ours["BM_Sample_Plane"]
    print("%-8s %12.1f %12.1f %7.2f" % ("plane", o, t, o / t))
    print("%-8s %12s %14s" % ("section", "ms", "ns per node"))
    for n in (32, 128, 256):
        ms = ours["BM_Draw_Section/%d" % n]
        print("%-8d %12.2f %14.1f" % (n, ms, ms * 1e6 / (n + 1) ** 2))
    print("%-8s %12s %14s   (values, levels and contour lines only)" % ("contour", "ms", "ns per node"))
    for n in (32, 128, 256):
        ms = ours["BM_Contour_Section/%d" % n]
        print("%-8d %12.2f %14.1f" % (n, ms, ms * 1e6 / (n + 1) ** 2))
    print("%-8s %12s %14s   (the kit's stroking of the traced lines alone)" % ("stroke", "ms", "ns per node"))
    for n in (32, 128, 256):
        ms = ours["BM_Stroke_Section_Lines/%d" % n]
        print("%-8d %12.2f %14.1f" % (n, ms, ms * 1e6 / (n + 1) ** 2))
    for n in (64, 128):
        print("isosurface %d: %.1f ms" % (n, ours["BM_Build_Isosurface/%d" % n]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
