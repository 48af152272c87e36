#!/usr/bin/python3
"""Selects the reflections of the read-out with numpy (nonzero of the window
test, the first 28 kept) for the same positions and cursors as the
benchmark program given as the argument, runs that program in the same run,
and prints both times per cursor move with their ratio and the time per
reflection.
  compare_numpy.py <build>/plotter/plotter_shell/bench/plotter_shell_bench
"""
import json
import subprocess
import sys
import time

try:
    import numpy as np
except ImportError:
    sys.exit(77)

SIZES = [1000, 10000, 100000]


def positions(n):
    s, out = 12345, np.empty(n, dtype=np.float32)
    for i in range(n):
        s = (s * 1103515245 + 12345) & 0xFFFFFFFF
        out[i] = 10.0 + 140.0 * ((s >> 8) & 0xFFFFFF) / 16777216.0
    return out


def numpy_us(n, width, sticks):
    pos = positions(n)
    height = np.full(n, 500.0, dtype=np.float32)
    cursors = [np.float32(20.0 + 40.0 * (k % 64) / 64.0) for k in range(64)]
    w = np.float32(width * 40.0)
    best = 1e9
    for _ in range(5):
        t0 = time.perf_counter()
        for x in cursors:
            test = (pos > x - w) & (pos < x + w)
            if sticks:
                test &= np.float32(300.0) < height
            hits = np.nonzero(test)[0][:28]
        best = min(best, (time.perf_counter() - t0) / len(cursors))
    return best * 1e6, hits


def main():
    ours = {}
    if len(sys.argv) > 1:
        out = subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
        for b in json.loads(out)["benchmarks"]:
            ours[b["name"]] = b
    print("%-26s %10s %10s %7s %16s" % ("case", "ours us", "numpy us", "ratio", "ours ns/refl"))
    for name, width, sticks in (("BM_Search_PRF_Refl", 0.02, False), ("BM_Search_HKLGen_Refl", 0.01, True)):
        for n in SIZES:
            npy, _ = numpy_us(n, width, sticks)
            b = ours.get("%s/%d" % (name, n))
            if b:
                t = b["real_time"]
                print("%-26s %10.3f %10.3f %7.3f %16.4f" % ("%s %d" % (name[10:], n), t, npy, t / npy,
                                                         t * 1000.0 / n))
            else:
                print("%-26s %10s %10.3f" % ("%s %d" % (name[10:], n), "-", npy))


if __name__ == "__main__":
    main()
