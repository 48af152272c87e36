#!/usr/bin/python3
"""Writes density files of 32^3, 64^3 and 128^3 (a smooth periodic map in
P 1, blocks 1 to 10 packed with struct), runs the benchmark program on
them, and times in the same run numpy.fromfile of their density blocks and
scipy.ndimage.map_coordinates(order=1, mode='grid-wrap') over the displayed
nodes of the box from -0.5 to 0.5 with steps 1/n. Prints the ratios.

  /usr/bin/python3 fourier/bench/compare_numpy.py <fourier_bench>
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import timeit

import numpy as np
from scipy import ndimage


def text(s, n):
    b = s.encode()[:n]
    return b + b" " * (n - len(b))


def header(n):
    h = text("benchmark map", 80) + text("1.0.0", 5)
    h += struct.pack("<18f", 10, 10, 10, 90, 90, 90, *([0] * 6), 0.1, 0.1, 0.1, 90, 90, 90)
    h += struct.pack("<54f", *([0] * 54)) + struct.pack("<2f", 1000, 0.001) + b"A"
    g = struct.pack("<i", 1) + text("P 1", 20) + text("P 1", 16) + text("Triclinic", 12) + text("", 15) + text("", 90)
    g += struct.pack("<i", 0) + b"P" + b"aP" + struct.pack("<i", 1) + struct.pack("<3f", 0, 0, 0)
    g += text("", 51) + text("", 80) + struct.pack("<i", 1) + struct.pack("<3f", 0, 0, 0) + struct.pack("<3i", 1, 1, 1)
    g += struct.pack("<9i", 1, 0, 0, 0, 1, 0, 0, 0, 1) + struct.pack("<3f", 0, 0, 0) + text("x,y,z", 50)
    g += struct.pack("<6f", 0, 0, 0, 1, 1, 1) + struct.pack("<i", 0)
    assert len(g) == 465
    h += g + struct.pack("<i", 0)
    h += text("", 600) + struct.pack("<9i", *([0] * 9)) + struct.pack("<i", 0) + struct.pack("<3f", 0, 0, 0)
    h += struct.pack("<2f", 0, 1) + struct.pack("<i", 1) + struct.pack("<3f", 0, 0, 0) + struct.pack("<i", 0)
    h += struct.pack("<3i", n, n, n) + struct.pack("<2f", -1, 1) + struct.pack("<6f", 0, 1, 0, 1, 0, 1)
    h += struct.pack("<3f", 1.0 / n, 1.0 / n, 1.0 / n) + struct.pack("<2f", 0, 1)
    return h


def main():
    bench = sys.argv[1]
    work = tempfile.mkdtemp(prefix="fourier_bench_")
    sizes = (32, 64, 128)
    maps = {}
    for n in sizes:
        t = np.arange(n) / n
        x, y, z = np.meshgrid(t, t, t, indexing="ij")
        m = (np.cos(2 * np.pi * x) * np.sin(4 * np.pi * y) + np.cos(2 * np.pi * (x + z))).astype(np.float32)
        maps[n] = m
        h = header(n)
        with open(os.path.join(work, "map_%d.bin" % n), "wb") as f:
            f.write(h + m.ravel(order="F").tobytes())
        maps[n] = (m, len(h))
    env = dict(os.environ, FOURIER_BENCH_DIR=work)
    # Three rounds, each our five repetitions and then numpy's and scipy's
    # repeats, and the best of each side over all rounds: on a shared machine
    # the load changes within a run, and rounds in turn give both sides the
    # same spells of it.
    ours = {}
    t_np = {n: float("inf") for n in sizes}
    t_sp = {n: float("inf") for n in sizes}
    for _ in range(3):
        out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=5"], env=env,
                             capture_output=True, check=True, text=True).stdout
        for b in json.loads(out)["benchmarks"]:
            if b.get("run_type", "iteration") == "iteration":
                name = b.get("run_name", b["name"])
                ours[name] = min(ours.get(name, float("inf")), b["real_time"])  # microseconds
        for n in sizes:
            m, off = maps[n]
            path = os.path.join(work, "map_%d.bin" % n)
            reps = max(3, int(2e7 / n ** 3))
            t_np[n] = min(t_np[n], min(timeit.repeat(lambda: np.fromfile(path, dtype="<f4", count=n ** 3, offset=off),
                                                     number=reps, repeat=5)) / reps * 1e6)
            k = (np.arange(n + 1, dtype=np.float32) * np.float32(1.0 / n) + np.float32(-0.5)).astype(np.float64) * n
            gx, gy, gz = np.meshgrid(k, k, k, indexing="ij")
            coords = np.array([gx, gy, gz])
            m64 = m.astype(np.float64)
            reps2 = max(1, int(2e6 / n ** 3))
            t_sp[n] = min(t_sp[n], min(timeit.repeat(lambda: ndimage.map_coordinates(m64, coords, order=1,
                                                                                     mode="grid-wrap"),
                                                     number=reps2, repeat=3)) / reps2 * 1e6)
    print("%-6s %14s %14s %7s | %14s %14s %7s %12s" % ("n", "read us", "fromfile us", "ratio", "grid us",
                                                         "scipy us", "ratio", "ns per node"))
    for n in sizes:
        r = ours["BM_Read_Density_File/%d" % n]
        g = ours["BM_Display_Grid_Shifted_Box/%d" % n]
        print("%-6d %14.1f %14.1f %7.2f | %14.1f %14.1f %7.2f %12.2f" % (n, r, t_np[n], r / t_np[n], g, t_sp[n],
                                                                           g / t_sp[n], g * 1e3 / (n + 1) ** 3))
    for n in sizes:
        os.remove(os.path.join(work, "map_%d.bin" % n))
    os.rmdir(work)


if __name__ == "__main__":
    main()
