#!/usr/bin/python3
"""Times numpy's vectorised float32 formulas of the x-space conversions on
the arrays of the benchmark (x evenly spaced, 100 reflection positions and
10 excluded regions converted too, the result reversed where the plotter
reverses it), runs the benchmark program given as the argument in the same
run, and prints both times with their ratio and our time per point.
  compare_numpy.py <build>/plotter/scattering_variables/bench/scattering_variables_bench
"""
import json
import subprocess
import sys
import time

try:
    import numpy as np
except ImportError:
    sys.exit(77)

SIZES = [10000, 100000, 1000000]
F = np.float32


def arrays(n, lo, hi):
    x = (F(lo) + F(hi - lo) * np.arange(n, dtype=F) / F(n - 1)).astype(F)
    r = (F(lo) + F(hi - lo) * (np.arange(100, dtype=F) + F(0.5)) / F(100)).astype(F)
    e = np.stack([F(lo) + F(hi - lo) * np.arange(10, dtype=F) / F(10)] * 2).astype(F)
    return x, r, e


def two_theta_to_d(x, r, e):
    lam = F(1.5406)
    f = lambda v: lam / (F(2) * np.sin(np.radians(v / F(2))))
    return f(x)[::-1].copy(), f(r), f(e[::-1])


def d_to_q(x, r, e):
    f = lambda v: (2.0 * np.pi / v.astype(np.float64)).astype(F)
    return f(x)[::-1].copy(), f(r), f(e[::-1])


def tof_to_d(x, r, e):
    dtt1, dtt2 = F(5000), F(10)
    s = dtt2 / dtt1 / dtt1

    def f(t):
        root = np.sqrt(F(1) + F(4) * s * t)
        u2 = (F(-1) - root) / (F(2) * s)
        return ((-t / s) / u2) / dtt1

    return f(x), f(r), f(e)


CASES = [("BM_TwoTheta_To_D", two_theta_to_d, 5.0, 160.0), ("BM_D_To_Q", d_to_q, 0.5, 20.0),
         ("BM_TOF_To_D", tof_to_d, 1000.0, 200000.0)]


def numpy_us(fn, n, lo, hi):
    x, r, e = arrays(n, lo, hi)
    best = 1e9
    for _ in range(20 if n <= 100000 else 5):
        t0 = time.perf_counter()
        fn(x, r, e)
        best = min(best, time.perf_counter() - t0)
    return best * 1e6


def main():
    ours = {}
    if len(sys.argv) > 1:
        out = subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
        for b in json.loads(out)["benchmarks"]:
            ours[b["name"]] = b
    print("%-28s %12s %12s %7s %14s" % ("case", "ours us", "numpy us", "ratio", "ours ns/point"))
    for name, fn, lo, hi in CASES:
        for n in SIZES:
            t_np = numpy_us(fn, n, lo, hi)
            b = ours.get("%s/%d/real_time" % (name, n))
            if b:
                t = b["real_time"]
                print("%-28s %12.1f %12.1f %7.2f %14.2f" % ("%s/%d" % (name, n), t, t_np, t / t_np, 1000.0 * t / n))
            else:
                print("%-28s %12s %12.1f" % ("%s/%d" % (name, n), "-", t_np))


if __name__ == "__main__":
    main()
