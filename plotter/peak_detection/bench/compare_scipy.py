#!/usr/bin/python3
"""Times scipy's nearest counterpart of the detection (CubicSpline through
the points with the end slopes of the first and last intervals, resampled
at half the step, the derivative spline, signal.find_peaks with a
prominence of 4 sqrt(y)) on the data of the benchmark, runs the benchmark
program given as the argument in the same run, and prints both times,
their ratio and how our cost per point grows from 10^3 to 10^5 points.
  compare_scipy.py <build>/plotter/peak_detection/bench/peak_detection_bench
"""
import json
import subprocess
import sys
import time

try:
    import numpy as np
    from scipy.interpolate import CubicSpline
    from scipy.signal import find_peaks
except ImportError:
    sys.exit(77)

SIZES = [1000, 10000, 100000]
F = np.float32


def pattern(n):
    i = np.arange(n)
    x = (F(5.0) + F(0.01) * i.astype(F)).astype(F)
    d = ((i % 50 - 25).astype(F) * F(0.01)).astype(F)
    y = (F(200) + F(0.5) * x + F(2000) * np.exp(-(d / F(0.04)) ** 2) + ((i * 37) % 11).astype(F)).astype(F)
    return x.astype(np.float64), y.astype(np.float64)


def scipy_detect(x, y):
    s1 = (y[1] - y[0]) / (x[1] - x[0])
    sn = (y[-1] - y[-2]) / (x[-1] - x[-2])
    cs = CubicSpline(x, y, bc_type=((1, s1), (1, sn)))
    xg = np.linspace(x[0], x[-1], 2 * x.size - 1)
    yg = cs(xg)
    dy = cs.derivative()(xg)
    found, _ = find_peaks(yg, prominence=4.0 * np.sqrt(np.maximum(yg, 1.0)))
    return found.size + 0 * dy.size


def best_of(f, repeat):
    t = []
    for _ in range(repeat):
        t0 = time.perf_counter()
        f()
        t.append(time.perf_counter() - t0)
    return min(t)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = subprocess.run([sys.argv[1], "--benchmark_format=json", "--benchmark_min_time=0.2"],
                         check=True, capture_output=True, text=True).stdout
    ours = {int(b["name"].split("/")[1]): b["real_time"] / 1e3 for b in json.loads(out)["benchmarks"]}
    print("%8s %12s %12s %8s %14s" % ("points", "ours (s)", "scipy (s)", "ratio", "ours/point (ns)"))
    for n in SIZES:
        x, y = pattern(n)
        ts = best_of(lambda: scipy_detect(x, y), 5)
        print("%8d %12.6f %12.6f %8.2f %14.1f" % (n, ours[n], ts, ours[n] / ts, ours[n] / n * 1e9))
    print("cost per point, 10^5 over 10^3: %.2f" % ((ours[SIZES[-1]] / SIZES[-1]) / (ours[SIZES[0]] / SIZES[0])))


if __name__ == "__main__":
    main()
