#!/usr/bin/python3
"""Runs the Fourier-transform benchmark program and times numpy.fft on the same
lengths in the same run; prints one row per case: our time per call, numpy's,
their ratio, and our normalised cost t / (5 n log2 n) in ns. Then, for the
primes, the cost relative to the power of two beside them, ours and numpy's,
next to p / log2 p.

    /usr/bin/python3 compare_numpy.py <path to fft_bench> [repetitions]

numpy.fft (pocketfft, numpy 1.24) computes in double precision: a complex64
input is converted to complex128 first, and that conversion is in its time.
Our mixed/N is Transform_FFT_ND (rank 1, in place), pow2/N Transform_FFT_Pow2
and grid/... Transform_FFT_3D (each of the last two timed as a forward and
inverse pair, halved here); numpy's are fft, fft and fftn. Both sides are
timed in CPU time, which a busy machine disturbs less than wall time.
"heap" is our heap requests per call."""
import json
import math
import subprocess
import sys
import time
import timeit

try:
    import numpy as np
except ImportError:
    sys.exit(77)


def our_times(binary, repetitions):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.3",
                          "--benchmark_repetitions=%d" % repetitions], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    best, heap = {}, {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name = b["run_name"] if "run_name" in b else b["name"]
        t = b["cpu_time"] * scale[b["time_unit"]]
        calls = 1 if name.startswith("mixed") else 2
        best[name] = min(best.get(name, math.inf), t / calls)
        heap[name] = b.get("heap_per_iter", 0) / calls
    return best, heap


def numpy_time(f, x):
    timer = timeit.Timer(lambda: f(x), timer=time.process_time)
    number, _ = timer.autorange()
    return min(timer.repeat(repeat=5, number=number)) / number


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    ours, heap = our_times(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 3)
    rng = np.random.default_rng(7)
    rows = []
    print("%-18s %12s %12s %7s %9s %6s" % ("case", "ours (us)", "numpy (us)", "ratio", "ns/5nlgn", "heap"))
    for name in sorted(ours, key=lambda s: (s.split("/")[0], [int(v) for v in s.split("/")[1:]])):
        kind, *dims = name.split("/")
        dims = [int(v) for v in dims]
        n = int(np.prod(dims))
        x = (rng.uniform(-1, 1, n) + 1j * rng.uniform(-1, 1, n)).astype(np.complex64)
        if kind == "grid":
            x = x.reshape(dims, order="F")
            t_np = numpy_time(np.fft.fftn, x)
        else:
            t_np = numpy_time(np.fft.fft, x)
        t = ours[name]
        cost = t * 1e9 / (5 * n * math.log2(n))
        rows.append((name, n, t, t_np))
        print("%-18s %12.1f %12.1f %7.2f %9.3f %6.1f" % (name, t * 1e6, t_np * 1e6, t / t_np, cost, heap[name]))
    print()
    print("%-12s %10s %14s %16s" % ("prime / 2^k", "p/log2 p", "ours t(p)/t(2^k)", "numpy t(p)/t(2^k)"))
    times = {name: (t, t_np) for name, _, t, t_np in rows}
    for p, q in ((4093, 4096), (8191, 8192), (65521, 65536)):
        a, b = times.get("mixed/%d" % p), times.get("mixed/%d" % q)
        if a and b:
            print("%5d / %-5d %10.1f %14.1f %16.2f" % (p, q, p / math.log2(p), a[0] / b[0], a[1] / b[1]))


if __name__ == "__main__":
    main()
