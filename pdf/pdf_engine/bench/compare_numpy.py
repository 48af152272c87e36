#!/usr/bin/python3
"""Times G(r) of fcc nickel: Compute_Pdf_Phases (pdf_engine_bench, Google
Benchmark) and the pair loop of the numpy reference on the same jobs, in
turns, case by case; prints the accepted pairs per second of both and
their ratio, and fails when a target is missed:

  - ours at least TARGET (20) times numpy's pairs per second in every case;
  - our time per pair from 1x1x1 to 4x4x4 grows by at most 1.3 times;
  - our time per pair from rmax 10 to 40 A grows by at most 2 times.

numpy runs the pair loop of the reference script (gen_pdf_reference.py):
every atom of the (super-)cell in turn, its pairs with every atom of the
cell and every translation vectorised, the same acceptance window and
widths, with windows of +-2.15 FWHM (clamped to the grid) summed with
np.bincount. Pairs per second count the engine's Gaussian_Count pairs for
both, since both give the same curve; the script also prints the pairs that
numpy formed and, as a second figure, the same loop over the one atom of the
asymmetric unit with its multiplicity, as the engine does.

  QV_BUILD=build-bench /usr/bin/python3 pdf/pdf_engine/bench/compare_numpy.py [--target T]"""
import json
import math
import os
import subprocess
import sys
import time

import numpy as np

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
BUILD = os.environ.get("QV_BUILD", os.path.join(ROOT, "build-bench"))
A, B = 3.524, 0.4
FCC = np.array([[0, 0, 0], [0, 0.5, 0.5], [0.5, 0, 0.5], [0.5, 0.5, 0]])


def job(rmax, n):
    step = 0.01
    npts = int((rmax - 0.01) / step + 1.5)
    r = 0.01 + step * np.arange(npts)
    sites = np.array([(s + [i, j, k]) / n for i in range(n) for j in range(n) for k in range(n) for s in FCC])
    return r, sites, A * n


def numpy_pairs(r, sites, a, centres=None):
    """The pair loop with its windows for the atoms `centres` (all atoms of the
    cell by default, each of weight 1, or the asymmetric unit with its
    multiplicity); returns the curve and the pair count."""
    rmin, rmax, dr, npts = r[0], r[-1], r[1] - r[0], len(r)
    dmax = a * math.sqrt(3)
    big, low = rmax + dmax, max(rmin - dmax, 0.1)
    box = int(math.floor(big / a + 0.5)) + 2
    g = np.arange(-box, box + 1, dtype=float)
    t = np.stack(np.meshgrid(g, g, g, indexing="ij"), -1).reshape(-1, 3)
    t = t[(a * a * (t * t).sum(1) >= low * low) | np.all(t == 0, axis=1)]
    t = t[a * a * (t * t).sum(1) <= big * big]
    if centres is None:
        centres, weight = sites, 1.0
    else:
        weight = len(sites) / len(centres)
    acc = np.zeros(npts)
    count = 0
    for x in centres:
        delta = (t[None, :, :] + (sites - x)[:, None, :]).reshape(-1, 3)
        d = a * np.sqrt((delta * delta).sum(1))
        d = d[(d >= low) & (d <= big)]
        count += len(d)
        acc += windows(r, d, weight)
    return acc, count


def windows(r, d, weight):
    rmin, dr, npts = r[0], r[1] - r[0], len(r)
    fwhm = np.full_like(d, 2.35482 * math.sqrt(2 * B / (8 * math.pi ** 2)))
    lo = np.clip(np.floor((d - rmin - 2.15 * fwhm) / dr + 1.5), 1, npts).astype(np.int64) - 1
    hi = np.clip(np.floor((d - rmin + 2.15 * fwhm) / dr + 1.5), 1, npts).astype(np.int64) - 1
    length = hi - lo + 1
    start = np.repeat(np.cumsum(length) - length, length)
    idx = np.repeat(lo, length) + (np.arange(length.sum()) - start)
    x = r[idx] - np.repeat(d, length)
    h = np.repeat(fwhm, length)
    w = weight * np.exp(-2.7725887 * x * x / (h * h)) * 0.93943727 / h
    return np.bincount(idx, weights=w, minlength=npts)


def time_numpy(r, sites, a, centres=None, repeat=3):
    best, pairs = 1e30, 0
    for _ in range(repeat):
        t0 = time.perf_counter()
        _, pairs = numpy_pairs(r, sites, a, centres)
        best = min(best, time.perf_counter() - t0)
        if best > 2.0:
            break
    return best, pairs


def time_ours(exe, name):
    out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_filter=^" + name + "$"], check=True,
                         capture_output=True, text=True).stdout
    b = json.loads(out)["benchmarks"][0]
    scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
    return b["cpu_time"] * scale, int(b["pairs"])


def main():
    target = 20.0
    if "--target" in sys.argv:
        target = float(sys.argv[sys.argv.index("--target") + 1])
    exe = os.path.join(BUILD, "pdf", "pdf_engine", "bench", "pdf_engine_bench")
    if not os.path.exists(exe):
        sys.exit("build pdf_engine_bench first: " + exe)
    cases = [("BM_Pdf_Nickel_Rmax/rmax:%d" % rm, rm, 1) for rm in (10, 20, 40)]
    cases += [("BM_Pdf_Nickel_Supercell/n:%d" % n, 20, n) for n in (1, 2, 3, 4)]
    print("%-28s %8s %9s %12s %12s %8s %9s %9s" % ("case", "pairs", "np pairs", "ours pairs/s", "numpy", "ratio",
                                                    "ns/pair", "asym ratio"))
    per_pair, failed = {}, []
    for name, rmax, n in cases:
        t_ours, p_ours = time_ours(exe, name)
        r, sites, a = job(rmax, n)
        t_np, p_np = time_numpy(r, sites, a)
        t_asym, p_asym = time_numpy(r, sites, a, centres=sites[:1])
        if p_asym != p_ours:
            failed.append("%s: numpy over the asymmetric unit forms %d pairs, the engine %d" % (name, p_asym, p_ours))
        ours, theirs = p_ours / t_ours, p_ours / t_np
        per_pair[name] = t_ours / p_ours
        print("%-28s %8d %9d %12.4g %12.4g %8.1f %9.1f %9.1f" % (name[3:], p_ours, p_np, ours, theirs, ours / theirs,
                                                               1e9 * t_ours / p_ours, t_asym / t_ours))
        if ours < target * theirs:
            failed.append("%s: %.1f times numpy, below %g" % (name, ours / theirs, target))
    g_cells = per_pair["BM_Pdf_Nickel_Supercell/n:4"] / per_pair["BM_Pdf_Nickel_Supercell/n:1"]
    g_range = per_pair["BM_Pdf_Nickel_Rmax/rmax:40"] / per_pair["BM_Pdf_Nickel_Rmax/rmax:10"]
    print("time per pair, 4x4x4 over 1x1x1: %.2f (at most 1.3)" % g_cells)
    print("time per pair, 40 A over 10 A:   %.2f (at most 2)" % g_range)
    if g_cells > 1.3:
        failed.append("time per pair grows %.2f times from 1x1x1 to 4x4x4" % g_cells)
    if g_range > 2.0:
        failed.append("time per pair grows %.2f times from 10 to 40 A" % g_range)
    for f in failed:
        print("FAILED: " + f)
    return 1 if failed else 0


sys.exit(main())
