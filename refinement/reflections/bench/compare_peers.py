#!/usr/bin/python3
"""Runs the reflections benchmark program (QV_BUILD/refinement/reflections/bench/
reflections_bench, or the path given) and its peers in the same run, single
thread, and prints for each case our time, the peer's and their ratio, then
the growth of our times. Targets (exit 1 when one is missed):
  - Generate_Reflections (P 1 21/c 1, 20 x 15 x 25 A, beta 100, two
    wavelengths, d >= 1.5 and 1.0 A) at most 3 x cctbx's miller.build_set
    with d_spacings() and multiplicities() on the same cell, and its time
    growing no faster than 1.5 x the number of reflections;
  - Fourier_Filter on 2^14 and 2^17 points at most 2 x numpy's rfft, low-pass
    factor and irfft of the same data, growing no faster than 2 x n log n.
--target FACTOR multiplies the peers' times before the comparison
(0.001 shows that a target can fail).

    QV_BUILD=build-bench /usr/bin/python3 compare_peers.py [binary] [--target F]"""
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
    from cctbx import crystal, miller
except ImportError:
    sys.exit(77)


def ours(binary):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.2",
                          "--benchmark_repetitions=3"], check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    best, counts = {}, {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name = b.get("run_name", b["name"])
        best[name] = min(best.get(name, math.inf), b["cpu_time"] * scale[b["time_unit"]])
        if "reflections" in b:
            counts[name] = b["reflections"]
    return best, counts


def peer_time(f):
    t = timeit.Timer(f, timer=time.process_time)
    number, _ = t.autorange()
    return min(t.repeat(repeat=3, number=number)) / number


def main():
    args = sys.argv[1:]
    factor = 1.0
    if "--target" in args:
        k = args.index("--target")
        factor = float(args[k + 1])
        del args[k:k + 2]
    binary = args[0] if args else os.path.join(os.environ.get("QV_BUILD", "build-bench"),
                                                "refinement/reflections/bench/reflections_bench")
    t, counts = ours(binary)
    ok = True
    print("%-34s %12s %12s %7s" % ("case", "ours (ms)", "peer (ms)", "ratio"))
    cs = crystal.symmetry(unit_cell=(20, 15, 25, 90, 100, 90), space_group_symbol="P 1 21/c 1")
    for d in (15, 10):
        name = "BM_Generate_Reflections/%d" % d

        def peer():
            ms = miller.build_set(cs, anomalous_flag=False, d_min=d / 10.0)
            return ms.d_spacings(), ms.multiplicities()
        tp = peer_time(peer)
        to = t[name]
        print("%-34s %12.3f %12.3f %7.2f  (%d entries, two wavelengths)" % (name, to * 1e3, tp * 1e3, to / tp,
                                                                           counts.get(name, 0)))
        ok &= to <= 3.0 * tp * factor
    g15, g10 = t["BM_Generate_Reflections/15"], t["BM_Generate_Reflections/10"]
    n15, n10 = counts["BM_Generate_Reflections/15"], counts["BM_Generate_Reflections/10"]
    lin = (g10 / g15) / (n10 / n15)
    print("growth: generation 1.0/1.5 A %.2f for %.2f x the reflections (time per reflection x %.2f)" % (
        g10 / g15, n10 / n15, lin))
    ok &= lin <= 1.5 * (factor if factor < 1 else 1)
    rng = np.random.default_rng(1)
    for p in (14, 17):
        n = 2 ** p
        name = "BM_Fourier_Filter/%d" % n
        x = (100 + 10 * np.sin(0.001 * np.arange(n)) + (np.arange(n) * 37 % 11)).astype(np.float32)
        c = (20.0 / (2 * n)) ** 2
        j = np.arange(n // 2 + 1, dtype=np.float32)
        f = np.maximum(0.0, 1.0 - c * j * j).astype(np.float32)

        def peer():
            return np.fft.irfft(np.fft.rfft(x) * f, n)
        tp = peer_time(peer)
        to = t[name]
        print("%-34s %12.3f %12.3f %7.2f" % (name, to * 1e3, tp * 1e3, to / tp))
        ok &= to <= 2.0 * tp * factor
    f14, f17 = t["BM_Fourier_Filter/16384"], t["BM_Fourier_Filter/131072"]
    nlogn = 8 * 17 / 14
    print("growth: filter 2^17/2^14 %.1f (n log n: %.1f)" % (f17 / f14, nlogn))
    ok &= f17 / f14 <= 2.0 * nlogn * (factor if factor < 1 else 1)
    del rng
    print("PASS" if ok else "FAIL: a target was missed")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
