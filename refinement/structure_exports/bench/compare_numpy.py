#!/usr/bin/python3
"""Times the profile CIF writer (profile_cif_bench) and numpy.savetxt of the
same five columns (point, 2theta, observed, calculated, background) for
10^4, 10^5 and 10^6 points in one run on one machine, and prints the ratio
and the cost per point.

  QV_BUILD=build-bench /usr/bin/python3 refinement/structure_exports/bench/compare_numpy.py [--target 1]

Fails (exit 1) when the writer is slower than `target` times numpy at any
size, or its cost per point grows by more than 1.5 times from 10^4 to 10^6
points (--target 1e6 shows that it can fail)."""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np


def numpy_seconds(n):
    i = np.arange(1, n + 1)
    x = 5.0 + (150.0 / n) * (i - 1)
    bk = 200.0 + 0.3 * x
    yc = bk + 500.0 * np.exp(-(np.fmod(x, 7.0) - 3.5) ** 2)
    y = np.round(yc + 10.0 * np.sin(i))
    cols = np.column_stack([i, x, y, yc, bk])
    best = None
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, 'points.txt')
        for _ in range(3):
            t0 = time.perf_counter()
            np.savetxt(path, cols, fmt=['%6d', '%12.4f', '%12.1f', '%18.4f', '%18.4f'])
            t = time.perf_counter() - t0
            best = t if best is None else min(best, t)
    return best


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--target', type=float, default=1.0)
    a = ap.parse_args()
    build = os.environ.get('QV_BUILD', 'build-bench')
    binary = os.path.join(build, 'refinement/structure_exports/bench/profile_cif_bench')
    out = subprocess.run([binary, '--benchmark_format=json'], check=True, capture_output=True, text=True).stdout
    ok = True
    per_point = {}
    print('%10s %14s %14s %8s' % ('points', 'writer (s)', 'numpy (s)', 'ratio'))
    for b in json.loads(out)['benchmarks']:
        n = int(b['points'])
        t = b['real_time'] * {'ms': 1e-3, 'us': 1e-6, 'ns': 1e-9, 's': 1.0}[b['time_unit']]
        tn = numpy_seconds(n)
        per_point[n] = t / n
        ratio = tn / t
        print('%10d %14.4f %14.4f %8.2f' % (n, t, tn, ratio))
        ok = ok and ratio >= a.target
    growth = per_point[max(per_point)] / per_point[min(per_point)]
    print('cost per point grows %.2f times from %d to %d points' % (growth, min(per_point), max(per_point)))
    ok = ok and growth <= 1.5
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
