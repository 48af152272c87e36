#!/usr/bin/python3
"""Times scipy's dual_annealing (no local search) beside the benchmark of
Simanneal_Gen, in one run on one machine, single-threaded: the sum of squares
over [-1, 1]^n for n = 2, 10 and 40, each with 10^4 evaluations. Prints the
time per trial of the module and per function evaluation of scipy with their
ratio, the growth of the module's time per trial from 10^3 to 10^5 trials per
run, and the time per trial of Local_Optimise_Config beside them.

  QV_BUILD=build-bench /usr/bin/python3 optimiser/annealing/bench/compare_scipy.py

Fails (exit 1) when a target is missed:
  --target 20     the module at least this many times faster per trial, each n;
  --growth 1.5    the time per trial from 10^3 to 10^5 trials per run within
                  this factor, each n.
An impossible target (--target 1e6) shows that it can fail."""
import argparse
import json
import os
import subprocess
import sys
import time

try:
    import numpy as np
    from scipy.optimize import dual_annealing
except ImportError:
    sys.exit(77)

SIZES = (2, 10, 40)
EVALUATIONS = 10000


def scipy_round():
    """Seconds per function evaluation of dual_annealing, per n: the least of
    three runs."""
    rows = {}
    for n in SIZES:
        bounds = [(-1.0, 1.0)] * n
        best = None
        for seed in range(3):
            t0 = time.process_time()
            r = dual_annealing(lambda x: float(np.dot(x, x)), bounds, maxfun=EVALUATIONS, no_local_search=True,
                               seed=seed)
            dt = (time.process_time() - t0) / r.nfev
            best = dt if best is None else min(best, dt)
        rows[n] = best
    return rows


def module_round(binary):
    """One run of the benchmark program: seconds per trial per routine,
    n and trials per run."""
    env = dict(os.environ, OMP_NUM_THREADS="1")
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.2"], check=True,
                         capture_output=True, text=True, env=env).stdout
    res = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit("benchmark failed: %s: %s" % (b["name"], b.get("error_message")))
        parts = b["name"].split("/")
        seconds = b["cpu_time"] * {"us": 1e-6, "ms": 1e-3, "ns": 1e-9}[b["time_unit"]]
        per_trial = seconds / b["trials"]
        key = (parts[0], int(b["npar"]), int(parts[2]) if len(parts) > 2 else 0)
        res[key] = dict(seconds_per_trial=per_trial, trials=b["trials"])
    return res


def least(rounds):
    best = {}
    for r in rounds:
        for key, v in r.items():
            if key not in best or v < best[key]:
                best[key] = v
    return best


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--target", type=float, default=20.0)
    ap.add_argument("--growth", type=float, default=1.5)
    ap.add_argument("--rounds", type=int, default=3)
    args = ap.parse_args()
    build = os.environ.get("QV_BUILD", "build-bench")
    binary = os.path.join(build, "optimiser", "annealing", "bench", "annealing_bench")
    if not os.path.exists(binary):
        sys.exit("no benchmark program at %s: build the target annealing_bench" % binary)
    # The two take turns, so that both meet the same load of the machine.
    scipy_rounds, module_rounds = [], []
    for _ in range(args.rounds):
        scipy_rounds.append(scipy_round())
        module_rounds.append({k: v["seconds_per_trial"] for k, v in module_round(binary).items()})
    peer = least(scipy_rounds)
    ours = least(module_rounds)
    failed = False
    print("%5s %16s %16s %8s %14s %16s" % ("n", "module us/trial", "scipy us/eval", "ratio", "growth 1e3-1e5",
                                           "local us/trial"))
    for n in SIZES:
        mid = ours[("BM_Simanneal_Gen", n, 10000)]
        lo = ours[("BM_Simanneal_Gen", n, 1000)]
        hi = ours[("BM_Simanneal_Gen", n, 100000)]
        times = [lo, mid, hi]
        growth = max(times) / min(times)
        ratio = peer[n] / mid
        local = ours[("BM_Local_Optimise_Config", n, 0)]
        print("%5d %16.3f %16.3f %8.1f %14.2f %16.3f" % (n, mid * 1e6, peer[n] * 1e6, ratio, growth, local * 1e6))
        if ratio < args.target:
            print("  n = %d: %.1f times scipy's speed, below the target %.1f" % (n, ratio, args.target))
            failed = True
        if growth > args.growth:
            print("  n = %d: the time per trial grows %.2f times, beyond %.2f" % (n, growth, args.growth))
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
