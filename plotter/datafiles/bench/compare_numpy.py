#!/usr/bin/python3
"""Runs the benchmark program of the calculated-profile reader given as the
argument (its files go to a scratch directory), times numpy.loadtxt on the
point lines of the same tab-separated files (delimiter tab) in the same run,
and prints both times, their ratio and our time per line.
  compare_numpy.py <build>/plotter/datafiles/bench/datafiles_bench
"""
import json
import os
import subprocess
import sys
import tempfile
import time

try:
    import numpy as np
except ImportError:
    sys.exit(77)

SIZES = [1000, 10000, 100000]


def numpy_us(path, n):
    best = 1e9
    for _ in range(10 if n <= 10000 else 3):
        t0 = time.perf_counter()
        a = np.loadtxt(path, delimiter="\t", skiprows=4, max_rows=n)
        best = min(best, time.perf_counter() - t0)
    assert a.shape == (n, 5)
    return best * 1e6


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as d:
        env = dict(os.environ, QV_PRF_BENCH_DIR=d)
        out = subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True, capture_output=True, text=True,
                             env=env).stdout
        ours = {b["name"]: b for b in json.loads(out)["benchmarks"]}
        print("%-26s %12s %12s %7s %12s" % ("case", "ours us", "numpy us", "ratio", "ours ns/line"))
        per_line = {}
        for kind in ("Tab", "Fixed"):
            for n in SIZES:
                b = ours["BM_Read_%s/%d/real_time" % (kind, n)]
                t = b["real_time"]
                lines = n + n // 100 if kind == "Tab" else 2 * ((n + 7) // 8)
                per_line[(kind, n)] = 1000.0 * t / lines
                if kind == "Tab":
                    t_np = numpy_us(os.path.join(d, "tab_%d.prf" % n), n)
                    print("%-26s %12.1f %12.1f %7.2f %12.1f" % ("BM_Read_Tab/%d" % n, t, t_np, t / t_np,
                                                                per_line[(kind, n)]))
                else:
                    print("%-26s %12.1f %12s %7s %12.1f" % ("BM_Read_Fixed/%d" % n, t, "-", "-", per_line[(kind, n)]))
        for kind in ("Tab", "Fixed"):
            print("%s: cost per line grows %.2fx from 10^3 to 10^5 points" %
                  (kind, per_line[(kind, 100000)] / per_line[(kind, 1000)]))


if __name__ == "__main__":
    main()
