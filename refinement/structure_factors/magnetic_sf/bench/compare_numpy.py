#!/usr/bin/python3
"""Times the numpy reference of the magnetic kernels (vectorised over
reflections) and the kernels' benchmark on the same three phases and
reflections, in one run on one machine, single-threaded, and prints the
reflection x atom x operator terms per second of both.

  QV_BUILD=build-bench /usr/bin/python3 refinement/structure_factors/magnetic_sf/bench/compare_numpy.py [--target 1]

Fails (exit 1) when, without derivatives, a kernel runs below `target` times
numpy's rate (an impossible target, e.g. --target 1e6, shows that it can
fail)."""
import argparse
import json
import os
import subprocess
import sys
import time

os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import magnetic_numpy as ref  # noqa: E402

KERNELS = {"BM_Calc_SF_Jbt1": ref.moment_intensities, "BM_Calc_SF_Jbt1_Isy": ref.basis_intensities}


def numpy_round(phases):
    """Per kernel and phase the least CPU time per reflection of three calls."""
    rows = {}
    for name, fn in KERNELS.items():
        for i, ph in enumerate(phases):
            H = ph["hkl"] + ref.K
            dt = None
            for _ in range(3):
                t0 = time.process_time()
                fn(ph, H)
                t = time.process_time() - t0
                dt = t if dt is None else min(dt, t)
            nat = len(ph["atoms"]["B"])
            rows[(name, i)] = dict(seconds_per_refl=dt / len(H), terms=nat * len(ph["ops"]))
    return rows


def kernel_round(binary):
    env = dict(os.environ, OMP_NUM_THREADS="1")
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.2"], check=True,
                         capture_output=True, text=True, env=env).stdout
    res = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit("benchmark failed: %s: %s" % (b["name"], b.get("error_message")))
        name, case, deriv = b["name"].split("/")[:3]
        per_refl = b["cpu_time"] * {"us": 1e-6, "ms": 1e-3, "ns": 1e-9}[b["time_unit"]] / b["reflections"]
        res[(name, int(case), int(deriv))] = dict(seconds_per_refl=per_refl, terms=b["atoms"] * b["operators"])
    return res


def least(rounds):
    best = {}
    for r in rounds:
        for key, v in r.items():
            if key not in best or v["seconds_per_refl"] < best[key]["seconds_per_refl"]:
                best[key] = v
    return best


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--target", type=float, default=1.0)
    ap.add_argument("--repeats", type=int, default=3)
    args = ap.parse_args()
    build = os.environ.get("QV_BUILD", "build-bench")
    binary = os.path.join(build, "refinement", "structure_factors", "magnetic_sf", "bench", "magnetic_kernels_bench")
    phases = ref.phases()
    ours_rounds, theirs_rounds = [], []
    for _ in range(args.repeats):
        ours_rounds.append(kernel_round(binary))
        theirs_rounds.append(numpy_round(phases))
    ours, theirs = least(ours_rounds), least(theirs_rounds)
    failed = False
    print("%-20s %5s %14s %14s %14s %8s" % ("kernel", "atoms", "numpy t/s", "kernel t/s", "deriv t/s", "ratio"))
    for name in KERNELS:
        for i, ph in enumerate(phases):
            n = theirs[(name, i)]
            k0, k1 = ours[(name, i, 0)], ours[(name, i, 1)]
            rn = n["terms"] / n["seconds_per_refl"]
            r0 = k0["terms"] / k0["seconds_per_refl"]
            r1 = k1["terms"] / k1["seconds_per_refl"]
            print("%-20s %5d %14.4g %14.4g %14.4g %8.2f" % (name[3:], len(ph["atoms"]["B"]), rn, r0, r1, r0 / rn))
            if r0 / rn < args.target:
                failed = True
    if failed:
        print("FAILED: some case is below %gx numpy's rate" % args.target)
        return 1
    print("all cases at least %gx numpy's rate" % args.target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
