#!/usr/bin/python3
"""Runs the isosurface benchmark (Calc_Isosurface_Mesh in triangle mode on the
spheres of the tests, 64^3 and 256^3) and scikit-image's marching_cubes on
the same maps at the same level in the same run, and prints both times,
their ratio (peer / ours) and the time per grid point relative to 64^3.

    /usr/bin/python3 compare_isosurface.py <density_maps_bench>

Exit 77 when numpy or scikit-image is missing (our times are printed first).
"""
import json
import math
import os
import subprocess
import sys
import tempfile
import time

try:
    import numpy as np
except ImportError:
    sys.exit(77)

SIZES = [64, 256]


def sphere(n):
    r = 0.3 * n
    g = np.arange(n, dtype=np.float32) - n // 2
    X, Y, Z = np.meshgrid(g, g, g, indexing="ij")
    return np.exp(-(X * X + Y * Y + Z * Z) / np.float32(2 * (r / 2) ** 2)).astype(np.float32)


def main():
    bench = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        maps = {}
        for n in SIZES:
            maps[n] = sphere(n)
            with open(os.path.join(folder, "sphere_%d.f32" % n), "wb") as f:
                f.write(np.ascontiguousarray(maps[n].transpose(2, 1, 0), dtype="<f4").tobytes())
        out = subprocess.run([bench, "--benchmark_filter=BM_Isosurface", "--benchmark_format=json"],
                             env=dict(os.environ, QV_BENCH_DIR=folder), check=True, capture_output=True,
                             text=True).stdout
        mine = {}
        for b in json.loads(out)["benchmarks"]:
            scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
            mine[int(b["run_name"].split("/")[1])] = b["real_time"] * scale
        print("Calc_Isosurface_Mesh, triangle mode, against skimage.measure.marching_cubes")
        print("  %-8s %12s %12s %7s %10s %10s" % ("grid", "ours ms", "peer ms", "ratio", "ns/point", "growth"))
        try:
            from skimage import measure
        except ImportError:
            for n in SIZES:
                print("  %-8s %12.3f %12s %7s %10.2f %10.2f" % ("%d^3" % n, mine[n] * 1e3, "-", "-",
                                                               mine[n] / n ** 3 * 1e9,
                                                               (mine[n] / n ** 3) / (mine[SIZES[0]] / SIZES[0] ** 3)))
            print("scikit-image is not installed: no peer times")
            sys.exit(77)
        level = math.exp(-2.0)
        for n in SIZES:
            a = maps[n]
            measure.marching_cubes(a, level)
            t0 = time.perf_counter()
            runs = 0
            while time.perf_counter() - t0 < 0.5 or runs < 3:
                measure.marching_cubes(a, level)
                runs += 1
            peer = (time.perf_counter() - t0) / runs
            print("  %-8s %12.3f %12.3f %7.2f %10.2f %10.2f" % ("%d^3" % n, mine[n] * 1e3, peer * 1e3, peer / mine[n],
                                                               mine[n] / n ** 3 * 1e9,
                                                               (mine[n] / n ** 3) / (mine[SIZES[0]] / SIZES[0] ** 3)))


if __name__ == "__main__":
    main()
