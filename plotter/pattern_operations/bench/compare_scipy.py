#!/usr/bin/python3
"""Times scipy.signal.savgol_filter(y, 5, 2), a numpy Fourier window filter
(rfft of the zero-padded L points, the window weights, irfft, the end-point
rule; double precision) and numpy.sum over 100 profiles on the data of the
benchmark, runs the benchmark program given as the argument in the same run,
and prints both times, their ratio, our time per point and how that cost
grows from 10^4 to 10^6 points (for the Fourier filter after dividing by
log2 of the transform length).
The sum is timed in two cases: BM_Sum_Profiles, calls repeated on unchanged
profiles (the first call finds the grids equal and stamps them, later calls
only add the intensities), and BM_Sum_Profiles_Grids_Compared, where every
profile is written before each call, so each call compares the 99 grids
with the first as a first call does, and BM_Sum_Profiles_Noted_On_Loading,
where every profile is written and then the neighbouring grids compared as
the open commands do once profiles are in (that comparison, part of the
loading, is outside the sum's time and printed alone as
BM_Note_Equal_Neighbour_Grids). All are set beside numpy.sum; the compared case also beside numpy
doing the same grid checks.
  compare_scipy.py <build>/plotter/pattern_operations/bench/pattern_operations_bench
"""
import json
import math
import subprocess
import sys
import time

try:
    import numpy as np
    from scipy.signal import savgol_filter
except ImportError:
    sys.exit(77)

SIZES = [10000, 100000, 1000000]
F = np.float32


def intensities(n, shift=0):
    i = np.arange(n)
    return (F(1000) + F(300) * np.sin(F(0.001) * i.astype(F)) + ((i * 37 + shift) % 101).astype(F)).astype(F)


def length(n, pts):
    t = int(F(2 * n) + F(2 * pts))
    m = 2
    while m < t:
        m *= 2
    return m


def fourier_filter(y, pts):
    n = y.size
    m = length(n, pts)
    L = m // 2
    w = np.zeros(L)
    w[:n] = y
    F_ = np.conj(np.fft.rfft(w))
    j = np.arange(1, L // 2, dtype=np.float64)
    wt = np.maximum(0.0, (1.0 - j * j * (pts / m) ** 2) / L)
    dead = np.nonzero(wt <= 1e-8)[0]
    if dead.size:
        wt[dead[0] + 1:] = 0.0
    weight = np.concatenate([[1.0 / L], wt, [max(0.0, (1.0 - 0.25 * pts * pts) / L)]])
    back = L * np.fft.irfft(np.conj(F_ * weight), L)
    out = y.astype(np.float64)
    out[1:n - 1] = back[1:n - 1]
    out[0], out[n - 1] = out[1], out[n - 2]
    return out


def best_us(fn, repeats):
    best = 1e9
    for _ in range(repeats):
        t0 = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - t0)
    return best * 1e6


def median_of_means_us(fn, repetitions=5, seconds=0.5):
    """fn timed the way Google Benchmark times ours: the mean over a run of
    calls lasting `seconds`, the median of `repetitions` such runs."""
    means = []
    for _ in range(repetitions):
        calls = 0
        t0 = time.perf_counter()
        while True:
            fn()
            calls += 1
            elapsed = time.perf_counter() - t0
            if elapsed >= seconds:
                break
        means.append(elapsed / calls)
    means.sort()
    return means[len(means) // 2] * 1e6


def main():
    ours = {}
    if len(sys.argv) > 1:
        out = subprocess.run([sys.argv[1], "--benchmark_format=json", "--benchmark_repetitions=5",
                              "--benchmark_report_aggregates_only=true"],
                             check=True, capture_output=True, text=True).stdout
        for b in json.loads(out)["benchmarks"]:
            if b.get("aggregate_name") == "median":
                ours[b["run_name"]] = b["real_time"]
    rows = []
    for n in SIZES:
        y = intensities(n)
        rows.append(("BM_Smooth_SG5", n, best_us(lambda: savgol_filter(y, 5, 2), 20 if n < 10 ** 6 else 7), 1.0))
    for n in SIZES:
        y = intensities(n)
        rows.append(("BM_Fourier_Smoothing_Filter", n, best_us(lambda: fourier_filter(y, 10.0), 10 if n < 10 ** 6 else 5),
                     math.log2(length(n, 10.0))))
    stack = np.stack([intensities(10000, k) for k in range(1, 101)])
    numpy_best = best_us(lambda: np.sum(stack, axis=0), 50)
    # The same timed like ours (the best single call is the kinder figure for
    # numpy: on a shared machine a memory-bound loop's mean carries the
    # other processes' traffic).
    numpy_as_ours = median_of_means_us(lambda: np.sum(stack, axis=0))
    for name, label in (("BM_Sum_Profiles", " repeated, grids known"),
                        ("BM_Sum_Profiles_Grids_Compared", " grids compared"),
                        ("BM_Sum_Profiles_Noted_On_Loading", " first after loading (grids noted by the open)")):
        rows.append((name, 10000, numpy_best, 1.0, label))
        rows.append((name, 10000, numpy_as_ours, 1.0, label + " (numpy timed as ours)"))
    # numpy doing what the command does besides the additions: every x grid
    # compared with the first one.
    xs = np.stack([(F(5) + F(0.01) * np.arange(10000).astype(F)).astype(F)] * 100)

    def checked_sum():
        if not (xs[1:] == xs[0]).all():
            raise SystemExit("grids differ")
        return np.sum(stack, axis=0)

    rows.append(("BM_Sum_Profiles_Grids_Compared", 10000, best_us(checked_sum, 50), 1.0,
                 " grids compared (numpy with grid checks)"))
    note = ours.get("BM_Note_Equal_Neighbour_Grids/10000/real_time")
    if note is not None:
        print("grids of 100 profiles of 10^4 points compared by an open command: %.1f us" % note)
    print("%-76s %11s %11s %7s %13s %8s" % ("case", "ours us", "ref us", "ratio", "ns/point", "growth"))
    first = {}
    for name, n, t_ref, scale, *label in rows:
        key = "%s/%d/real_time" % (name, n)
        case = "%s/%d%s" % (name, n, label[0] if label else "")
        t = ours.get(key)
        if t is None:
            print("%-76s %11s %11.1f" % (case, "-", t_ref))
            continue
        cost = 1000.0 * t / n / scale
        series = name + (label[0] if label else "")
        first.setdefault(series, cost)
        print("%-76s %11.1f %11.1f %7.2f %13.3f %8.2f" % (case, t, t_ref, t / t_ref, 1000.0 * t / n,
                                                          cost / first[series]))

if __name__ == "__main__":
    main()
