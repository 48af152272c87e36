#!/usr/bin/python3
"""Times cctbx's direct structure-factor summation and the kernel's benchmark
on the same six structures and reflections, in one run on one machine,
single-threaded, and prints the time per reflection of both and the ratio.

  QV_BUILD=build-bench /usr/bin/python3 refinement/structure_factors/bench/compare_cctbx.py [--target 10]

Fails (exit 1) when, without derivatives, a case runs less than `target`
times faster than cctbx (an impossible target, e.g. --target 1e6, shows that
it can fail)."""
import argparse
import json
import os
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "..", "library", "core", "tests", "data"))
import sf_structures as ref  # noqa: E402


def cctbx_round(cases):
    """cctbx's direct summation of every case: the least CPU time per
    reflection of three calls."""
    rows = []
    for cs, xs, ms, n_atoms, symbol in cases:
        dt = None
        for _ in range(3):
            t0 = time.process_time()
            ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
            t = time.process_time() - t0
            dt = t if dt is None else min(dt, t)
        rows.append(dict(symbol=symbol, atoms=n_atoms, seconds_per_refl=dt / ms.size(),
                         terms=n_atoms * cs.space_group().order_z()))
    return rows


def kernel_round(binary):
    """One run of the benchmark program: CPU time per reflection of every
    case, with derivatives off (0) and on (1)."""
    env = dict(os.environ, OMP_NUM_THREADS="1")
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.2"], check=True,
                         capture_output=True, text=True, env=env).stdout
    res = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit("benchmark failed: %s: %s" % (b["name"], b.get("error_message")))
        _, case, deriv = b["name"].split("/")[:3]
        per_refl = b["cpu_time"] * {"us": 1e-6, "ms": 1e-3, "ns": 1e-9}[b["time_unit"]] / b["reflections"]
        res[(int(case), int(deriv))] = dict(seconds_per_refl=per_refl, terms=b["atoms_x_ops"])
    return res


def least(rounds):
    """Per case the least time over the rounds: on a shared machine the least
    is the time least disturbed by other work (the same statistic for both)."""
    best = {}
    for r in rounds:
        for key, v in (r.items() if isinstance(r, dict) else enumerate(r)):
            if key not in best or v["seconds_per_refl"] < best[key]["seconds_per_refl"]:
                best[key] = v
    return best


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--target", type=float, default=10.0)
    ap.add_argument("--repeats", type=int, default=5)
    args = ap.parse_args()
    build = os.environ.get("QV_BUILD", "build-bench")
    binary = os.path.join(build, "refinement", "structure_factors", "bench", "sf_kernel_bench")
    cases = []
    for symbol, cell, atoms in ref.bench_cases():
        cs, xs, ms = ref.build(cell, symbol, atoms, ref.BENCH_REFLECTIONS)
        cases.append((cs, xs, ms, len(atoms), symbol))
    # The two programs take turns, so that both see the same load.
    ours_rounds, theirs_rounds = [], []
    for _ in range(args.repeats):
        ours_rounds.append(kernel_round(binary))
        theirs_rounds.append(cctbx_round(cases))
    ours = least(ours_rounds)
    best = least(theirs_rounds)
    theirs = [best[i] for i in range(len(cases))]
    failed = False
    print("%-12s %5s %12s %12s %8s %10s %12s %12s" % ("group", "atoms", "cctbx us/r", "kernel us/r", "ratio",
                                                        "deriv us/r", "kernel t/s", "cctbx t/s"))
    for i, c in enumerate(theirs):
        k0, k1 = ours[(i, 0)], ours[(i, 1)]
        ratio = c["seconds_per_refl"] / k0["seconds_per_refl"]
        print("%-12s %5d %12.3f %12.3f %8.1f %10.3f %12.3g %12.3g" % (
            c["symbol"].replace(" ", ""), c["atoms"], 1e6 * c["seconds_per_refl"], 1e6 * k0["seconds_per_refl"], ratio,
            1e6 * k1["seconds_per_refl"], k0["terms"] / k0["seconds_per_refl"], c["terms"] / c["seconds_per_refl"]))
        if ratio < args.target:
            failed = True
    if failed:
        print("FAILED: some case is below %gx cctbx's speed" % args.target)
        return 1
    print("all cases at least %gx cctbx's speed" % args.target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
