#!/usr/bin/python3
"""Runs pattern_files_bench (QV_BUILD/refinement/pattern_files/bench/
pattern_files_bench, or the path given) and, in the same run, numpy's
vectorised pseudo-Voigt sum over the same points and reflections (profile 5
of the anomalous simulation: mixing 0.0025 * 2theta + 0.3, width 0.05, the
window of 8 widths, the scale times REFS3 times FF): every contributing
point-reflection pair in one array, the values summed per point with
numpy.bincount. Prints both times and their ratio for the nine sizes, the
cost per pair and how it grows over the 100x range, and the size file beside
numpy's evaluation of the same 91 x 361 directions (the quadratic size
form, the Thompson-Cox-Hastings width and mixing with their derivatives, the
apparent size and its propagated sigma) written with numpy.savetxt in the
file's line format; ours also writes the diagram (.bin, .vts, .ggrid).
Fails (exit 1) unless ours is at least TARGET (5) times faster than numpy on
every size of the profile and the cost per pair grows by at most 1.5x from
the smallest to the largest pattern at each reflection count; --target F
sets the factor. The size file's ratio is printed against the same factor.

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


def size_lines(path):
    """The bench's size file in numpy: a = b = 4, c = 6, Y = 0.02, the
    quadratic size terms 0.03, 0.03, 0.01, lambda 1.54056, all sigmas 0."""
    th, ph = np.meshgrid(np.arange(91, dtype=np.float32), np.arange(361, dtype=np.float32), indexing="ij")
    th, ph = th.ravel(), ph.ravel()
    st = np.sin(th / np.float32(57.29578))
    u = np.stack([st * np.cos(ph / np.float32(57.29578)), st * np.sin(ph / np.float32(57.29578)),
                  np.cos(th / np.float32(57.29578))])
    C = np.diag(np.array([4.0, 4.0, 6.0], dtype=np.float32))
    hkl = C @ u
    h, k, l = hkl
    M = np.stack([h * h, k * k, l * l, 2 * k * l, 2 * h * l, 2 * h * k])
    W = np.array([0.03, 0.03, 0.01, 0, 0, 0], dtype=np.float32)
    ks = np.float32(0.036475625 * 1.54056)
    F = np.maximum(ks * (W @ M), 0)
    D = ks * M
    sig = np.zeros(6, dtype=np.float32)
    sHL = np.sqrt(np.float32(0) + ((D * sig[:, None]) ** 2).sum(axis=0))
    g, L = np.float32(0.0), np.float32(0.02) + F
    H = (g ** 5 + 2.69269 * g ** 4 * L + 2.42843 * g ** 3 * L ** 2 + 4.47163 * g ** 2 * L ** 3 + 0.07842 * g * L ** 4
         + L ** 5) ** 0.2
    q = np.where(H > 0, L / np.where(H > 0, H, 1), 0)
    eta = np.maximum(1e-6, 1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3)
    H4 = np.where(H > 0, H ** 4, 1)
    dHG = 0.2 / H4 * (5 * g ** 4 + 10.77076 * g ** 3 * L + 7.2852902 * g * g * L * L + 8.94326 * g * L ** 3
                      + 0.07842 * L ** 4)
    dHL = 0.2 / H4 * (2.69269 * g ** 4 + 4.85686 * g ** 3 * L + 13.41489 * g * g * L * L + 0.31368 * g * L ** 3
                      + 5 * L ** 4)
    de = 1.36603 - 0.95438 * q + 0.33348 * q * q
    Hs = np.where(H > 0, H, 1)
    deG, deL = -de * q * dHG / Hs, (1 - q * dHL) * de / Hs
    sH = np.sqrt((dHL * sHL) ** 2 + (dHG * 0) ** 2)
    se = np.sqrt((deL * sHL) ** 2 + (deG * 0) ** 2)
    kappa = np.float32(0.008726646 / 1.54056)
    Dn = eta / 3.14159265 + (1 - eta) / 2.1289341
    beta = np.where(H > 0, kappa * H / Dn, 0)
    small = beta < 1e-5
    V = np.where(small, 99999.0, 1 / np.where(small, 1, beta))
    a, b = Dn / (kappa * Hs * Hs), 0.15140873 / (kappa * Hs)
    sV = np.where(small, 0, np.sqrt(sH * sH * a * a + se * se * b * b))
    V, sV = np.minimum(V, 99999.0), np.where(V > 99999.0, 99999.0, sV)
    rows = np.column_stack([th, ph, V, sV, h, k, l, u[0], u[1], u[2]])
    np.savetxt(path, rows, fmt="%8.2f%8.2f%10.4f%10.4f%8.3f%8.3f%8.3f      %9.5f%9.5f%9.5f", delimiter="")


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
    path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "qv_compare_numpy_size.txt")
    tn = np_time(lambda: size_lines(path))
    os.remove(path)
    mine = t["size_file"][0]
    print("size file, 32 851 directions: ours %.4f s, numpy %.4f s, ratio %.1fx  %s" %
          (mine, tn, tn / mine, "ok" if tn / mine >= target else "MISSED %.1fx" % target))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
