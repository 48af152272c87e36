#!/usr/bin/python3
"""Times the intensity-contribution file (profile_spr_bench: 7 000 and 70 000
points, 2 000 and 20 000 reflections) and numpy's vectorised evaluation of
the same contributions (Gaussian with the asymmetry factor, times the
Lorentz-polarisation-multiplicity and correction factors, and the sums of
the written points) in one run on one machine, and prints both times, their
ratio and the cost per (point, reflection) pair. numpy computes in double
precision, the writer in single precision and writes the file besides.

  QV_BUILD=build-bench /usr/bin/python3 refinement/structure_exports/bench/compare_spr_numpy.py [--target 5]

Fails (exit 1) when the writer is not `target` times faster than numpy at
every size, or its cost per pair changes by more than 1.5 times between
sizes (--target 1e6 shows that it can fail)."""
import argparse
import json
import os
import subprocess
import sys
import time

import numpy as np

DEG = 57.29578


def fixture(npts, nref):
    # The same pattern as bench_profile_spr.cpp, in single precision where
    # it builds the positions.
    f = np.float32
    step = f(140.0) / f(npts - 1)
    x = f(5.0) + step * np.arange(npts, dtype=f)
    j = np.arange(1, nref + 1)
    pos = f(6.0) + f(138.0) * (j - 1).astype(f) / f(nref - 1)
    H = f(0.05) + f(0.1) * pos / f(145.0)
    lpm = f(2.0) + np.sin(j.astype(f))
    ff = 100.0 + (j % 13)
    lo = np.searchsorted(pos + 4 * H, x, side='left')           # first reaching (0-based)
    hi = np.searchsorted(pos - 4 * H, x, side='right')          # one past the last
    near = ((pos[:-1] - f(5.0)) / step + f(1.5)).astype(int) - 1  # nearest points, 0-based
    keep = np.concatenate(([True], near[1:] != near[:-1]))
    points = near[keep]
    points = points[hi[points] > lo[points]]
    return x, pos, H, lpm, ff, lo, hi, points


def numpy_seconds(npts, nref, repeats=5):
    x, pos, H, lpm, ff, lo, hi, points = fixture(npts, nref)
    a1, a2 = 0.02, 0.01
    best = None
    pairs = 0
    for _ in range(repeats):
        t = time.perf_counter()
        counts = hi[points] - lo[points]
        pi = np.repeat(points, counts)
        starts = np.repeat(lo[points] - np.cumsum(np.concatenate(([0], counts[:-1]))), counts)
        rj = starts + np.arange(counts.sum())
        z = (x[pi] - pos[rj]) / H[rj]
        omega = 0.9394372786996513 * np.exp(-2.772588722239781 * z * z) / H[rj]
        fa = 2 * z * np.exp(-z * z)
        fb = fa * (4 * z * z - 3)
        th = pos[rj] / (2 * DEG)
        asym = np.where(pos[rj] <= 40.0, 1 - (a1 * fa + a2 * fb) / np.tan(th), 1.0)
        asym = np.where(asym > 0, asym, 1e-4)
        c = omega * asym * lpm[rj]
        ycal = np.add.reduceat(0.5 * c * ff[rj], np.concatenate(([0], np.cumsum(counts)[:-1])))
        dt = time.perf_counter() - t
        pairs = int(counts.sum())
        best = dt if best is None else min(best, dt)
    assert ycal.size == points.size
    return best, pairs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--target', type=float, default=5.0)
    args = ap.parse_args()
    build = os.environ.get('QV_BUILD', 'build-bench')
    exe = os.path.join(build, 'refinement', 'structure_exports', 'bench', 'profile_spr_bench')
    out = subprocess.run([exe, '--benchmark_format=json', '--benchmark_repetitions=3',
                          '--benchmark_report_aggregates_only=true'],
                         check=True, capture_output=True, text=True).stdout
    rows, file_bytes = {}, {}
    for b in json.loads(out)['benchmarks']:
        if b.get('aggregate_name') != 'median':
            continue
        name, n, m = b['run_name'].split('/')[0:3]
        (rows if name == 'BM_Write_Profile_Spr' else file_bytes)[(int(n), int(m))] = b
    ok = True
    per_pair = {}
    for (n, m), b in sorted(rows.items()):
        ours = b['real_time'] / 1e3  # seconds (milliseconds reported)
        theirs, pairs = numpy_seconds(n, m)
        per_pair[(n, m)] = ours / max(b['pairs'], 1)
        ratio = theirs / ours
        print('%6d points %6d reflections: %8d pairs (numpy %8d), writer %.4f s, numpy %.4f s, '
              'numpy/writer %.2f, %.1f ns/pair' % (n, m, b['pairs'], pairs, ours, theirs, ratio,
                                                     1e9 * per_pair[(n, m)]))
        ok &= ratio >= args.target
        if (n, m) in file_bytes:
            f = file_bytes[(n, m)]
            print('%6s bound: the file\'s %d bytes alone, one fwrite, %.4f s (numpy / bound %.2f)'
                  % ('', f['bytes'], f['real_time'] / 1e3, theirs / (f['real_time'] / 1e3)))
    costs = list(per_pair.values())
    spread = max(costs) / min(costs)
    print('cost per pair, largest over smallest: x%.2f' % spread)
    ok &= spread <= 1.5
    print('ok' if ok else 'FAIL')
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
