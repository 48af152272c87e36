#!/usr/bin/python3
"""Runs the cycle benchmark program (QV_BUILD/refinement/cycle/bench/cycle_bench,
or the path given) and numpy in the same run, single thread, and prints for
each case our time, numpy's and their ratio; then the growth of our times
(n^3 for the inversion, n log n for the sort). Fails (exit 1) on a missed
target: ours no slower than numpy.linalg.inv in double and than a stable
argsort plus the indexing of the same 21 arrays. --target FACTOR multiplies
numpy's time before the comparison (0.001 shows that a target can fail).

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


def ours(binary):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.2",
                          "--benchmark_repetitions=3"], check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    best = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name = b.get("run_name", b["name"])
        best[name] = min(best.get(name, math.inf), b["cpu_time"] * scale[b["time_unit"]])
    return best


def np_time(f):
    t = timeit.Timer(f, timer=time.process_time)
    number, _ = t.autorange()
    return min(t.repeat(repeat=3, number=number)) / number


def blas_name():
    try:
        cfg = np.show_config(mode="dicts")
        return cfg["Build Dependencies"]["blas"]["name"]
    except Exception:
        import numpy.__config__ as c
        info = getattr(c, "blas_opt_info", {}) or getattr(c, "blas_info", {})
        return ",".join(info.get("libraries", ["unknown"]))


def main():
    args = sys.argv[1:]
    factor = 1.0
    if "--target" in args:
        k = args.index("--target")
        factor = float(args[k + 1])
        del args[k:k + 2]
    binary = args[0] if args else os.path.join(os.environ.get("QV_BUILD", "build-bench"),
                                                "refinement/cycle/bench/cycle_bench")
    t = ours(binary)
    print("numpy %s, BLAS: %s" % (np.__version__, blas_name()))
    rng = np.random.default_rng(1)
    ok = True
    print("%-24s %12s %12s %7s" % ("case", "ours (ms)", "numpy (ms)", "ratio"))
    for n in (100, 300, 1000):
        g = rng.standard_normal((n, n))
        a = g @ g.T + n * np.eye(n)
        tn = np_time(lambda: np.linalg.inv(a))
        to = t["invert/%d" % n]
        print("%-24s %12.3f %12.3f %7.2f" % ("invert/%d" % n, to * 1e3, tn * 1e3, to / tn))
        ok &= to <= tn * factor
    for n in (20000, 200000):
        key = rng.uniform(10, 110, n).astype(np.float32)
        arrays = [rng.standard_normal(n).astype(np.float32) for _ in range(26)]  # REFS: 6 columns

        def sort():
            p = np.argsort(key, kind="stable")
            return [x[p] for x in arrays]
        tn = np_time(sort)
        to = t["sort/%d" % n]
        print("%-24s %12.3f %12.3f %7.2f" % ("sort/%d" % n, to * 1e3, tn * 1e3, to / tn))
        ok &= to <= tn * factor
    for k in sorted(x for x in t if x.startswith("order_points")):
        print("%-24s %12.3f" % (k, t[k] * 1e3))
    print()
    print("growth: invert 1000/300 %.1f (n^3: %.1f), 300/100 %.1f (%.1f); sort 200000/20000 %.1f (n log n: %.1f)" % (
        t["invert/1000"] / t["invert/300"], (1000 / 300) ** 3, t["invert/300"] / t["invert/100"], 27.0,
        t["sort/200000"] / t["sort/20000"], 10 * math.log(200000) / math.log(20000)))
    print("PASS" if ok else "FAIL: a target was missed")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
