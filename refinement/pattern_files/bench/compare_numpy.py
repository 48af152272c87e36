#!/usr/bin/python3
"""Runs pattern_files_bench (QV_BUILD/refinement/pattern_files/bench/
pattern_files_bench, or the path given) and, in the same run, numpy's
vectorised pseudo-Voigt sum over the same points and reflections (profile 5
of the anomalous simulation: mixing 0.0025 * 2theta + 0.3, width 0.05, the
window of 8 widths, the scale times REFS3 times FF): every contributing
point-reflection pair in one array, the values summed per point with
numpy.bincount. Prints both times and their ratio for the nine sizes, the
cost per pair and how it grows over the 100x range, and the size file.
Fails (exit 1) unless ours is at least TARGET (5) times faster than numpy on
every size and the cost per pair grows by at most 1.5x from the smallest
to the largest pattern at each reflection count; --target F sets the factor.

    QV_BUILD=build-bench /usr/bin/python3 compare_numpy.py [binary] [--target F]"""
import json
import math
import os
import subprocess
import sys
import time
import timeit

for v in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ[v] = "1"
try:
    import numpy as np
except ImportError:
    sys.exit(77)

H, WDT = 0.05, 8.0
G_NORM, LN2X4, L_NORM = 0.93943727, 2.7725887, 0.63661977


def ours(binary):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.2"], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return {b["name"]: (b["cpu_time"] * scale[b["time_unit"]], b.get("pairs", 0))
            for b in json.loads(out)["benchmarks"]}


def pairs_of(npts, nref):
    step = np.float32(140.0) / np.float32(npts - 1)
    x = (np.float32(10.0) + step * np.arange(npts, dtype=np.float32)).astype(np.float32)
    pos = (np.float32(12.0) + np.float32(136.0) * np.arange(nref, dtype=np.float32) / np.float32(max(nref - 1, 1)))
    lo = np.searchsorted(pos, x - np.float32(WDT * H), side="left")
    hi = np.searchsorted(pos, x + np.float32(WDT * H), side="right")
    cnt = hi - lo
    pi = np.repeat(np.arange(npts), cnt)
    ri = np.repeat(lo, cnt) + (np.arange(cnt.sum()) - np.repeat(np.cumsum(cnt) - cnt, cnt))
    ff = (100.0 + (np.arange(1, nref + 1) % 37)).astype(np.float32)
    return x, pos, pi, ri, ff


def numpy_sum(npts, nref):
    x, pos, pi, ri, ff = pairs_of(npts, nref)
    T = pos[ri]
    t = (x[pi] - T) ** 2 / np.float32(H * H)
    inside = t <= np.float32(WDT * WDT)
    eta = np.float32(0.0025) * T + np.float32(0.3)
    v = eta * (L_NORM / H) / (1 + 4 * t) + (1 - eta) * (G_NORM / H) * np.exp(-LN2X4 * t)
    w = np.where(inside, np.float32(2.0) * ff[ri] * v, 0)
    return np.bincount(pi, weights=w, minlength=x.size)


def np_time(f):
    t = timeit.Timer(f, timer=time.process_time)
    number, _ = t.autorange()
    return min(t.repeat(repeat=3, number=number)) / number


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    target = 5.0
    if "--target" in sys.argv:
        target = float(sys.argv[sys.argv.index("--target") + 1])
        args = [a for a in args if a != sys.argv[sys.argv.index("--target") + 1]]
    binary = args[0] if args else os.path.join(os.environ.get("QV_BUILD", "build-bench"),
                                               "refinement/pattern_files/bench/pattern_files_bench")
    t = ours(binary)
    failed = False
    per_pair = {}
    print("numpy %s" % np.__version__)
    print("  points  refl       pairs   ours (s)  numpy (s)  ratio   ours ns/pair")
    for nref in (100, 1000, 10000):
        for npts in (1000, 10000, 100000):
            mine, pairs = t["profile/%d/%d" % (npts, nref)]
            data = pairs_of(npts, nref)
            if len(data[2]) != int(pairs):
                print("pair counts differ: %d and %d" % (len(data[2]), pairs))
                failed = True
            tn = np_time(lambda: numpy_sum(npts, nref))
            ratio = tn / mine
            per_pair[(npts, nref)] = mine / max(pairs, 1)
            ok = ratio >= target
            failed |= not ok
            print("%8d %5d %11d %10.5f %10.5f %6.1fx %10.2f  %s" % (npts, nref, pairs, mine, tn, ratio,
                                                                   1e9 * per_pair[(npts, nref)],
                                                                   "ok" if ok else "MISSED %.1fx" % target))
    for nref in (100, 1000, 10000):
        g = per_pair[(100000, nref)] / per_pair[(1000, nref)]
        ok = g <= 1.5
        failed |= not ok
        print("cost per pair, %5d reflections, 10^5 against 10^3 points: %.2fx  %s" % (nref, g, "ok" if ok else "MISSED 1.5x"))
    print("size file, 32 851 directions: %.4f s" % t["size_file"][0])
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
