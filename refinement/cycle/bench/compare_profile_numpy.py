#!/usr/bin/python3
"""Runs profile_bench (QV_BUILD/refinement/cycle/bench/profile_bench, or the
path given) and numpy in one run, single thread, and prints our times and
numpy's for accumulating VX and the RJAC triangle from the same 20 000 x NPAR
float32 derivatives and weights (NPAR 100 and 300): numpy.einsum('ij,ik->jk',
..., optimize=False), which involves no BLAS, and (J w)^T J, which does (its
BLAS is printed). Fails (exit 1) unless ours is at least TARGET (2) times
faster than einsum; --target F sets the factor (1000 shows that it can
fail). Also prints the cycle and its parts.

    QV_BUILD=build-bench /usr/bin/python3 compare_profile_numpy.py [binary] [--target F]"""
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
                          "--benchmark_repetitions=2"], check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    best = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            if b.get("error_occurred"):
                print("benchmark error:", b.get("name"), b.get("error_message"))
                sys.exit(1)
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
        pass
    try:  # numpy before 1.25
        info = np.__config__.get_info("blas_opt_info") or np.__config__.get_info("blas_info")
        return ",".join(dict.fromkeys(info.get("libraries", []))) or "unknown"
    except Exception:
        return "unknown"


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    target = 2.0
    if "--target" in sys.argv:
        target = float(sys.argv[sys.argv.index("--target") + 1])
        args = [a for a in args if a != sys.argv[sys.argv.index("--target") + 1]]
    binary = args[0] if args else os.path.join(os.environ.get("QV_BUILD", "build-bench"),
                                               "refinement/cycle/bench/profile_bench")
    t = ours(binary)
    print("cycle and parts (seconds):")
    for k in sorted(t):
        if not k.startswith("accumulate"):
            print("  %-16s %.4f" % (k, t[k]))
    rng = np.random.default_rng(5)
    failed = False
    print("numpy %s, BLAS %s" % (np.__version__, blas_name()))
    for npar in (100, 300):
        J = rng.uniform(-1, 1, size=(20000, npar)).astype(np.float32)
        w = rng.uniform(0, 1, size=20000).astype(np.float32)
        r = rng.uniform(-1, 1, size=20000).astype(np.float32)
        Jw = J * w[:, None]
        te = np_time(lambda: (np.einsum("ij,ik->jk", Jw, J, optimize=False), Jw.T @ r))
        tb = np_time(lambda: (Jw.T @ J, Jw.T @ r))
        mine = t["accumulate/%d" % npar]
        ratio = te / mine
        ok = ratio >= target
        failed |= not ok
        print("NPAR %3d: ours %.4f s, einsum %.4f s (%.1fx), (J w)^T J %.4f s  %s" %
              (npar, mine, te, ratio, tb, "ok" if ok else "MISSED target %.1fx" % target))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
