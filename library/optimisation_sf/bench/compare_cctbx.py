#!/usr/bin/python3
"""Times cctbx's direct structure-factor summation beside the benchmark of
Calc_Strf_List and the one-atom Refresh_Strf_List, and of the direct
structure factor of one reflection (Calc_Strf_Hkl, one call per reflection,
without and with derivatives, and Calc_Strf_Reflection beside it), on the
same six structures and reflections (5, 50 and 200 atoms in P 1 21/c 1 and
F m -3 m, 500 reflections), in one run on one machine, single-threaded, the
two taking turns. Prints the time per reflection of both, their ratio, the terms per
second and the operator counts (cctbx sums every operator of the group, the
module the reduced set).

  QV_BUILD=build-bench /usr/bin/python3 library/optimisation_sf/bench/compare_cctbx.py

Fails (exit 1) when a target is missed:
  --target 10         Calc_Strf_List at least this many times cctbx's speed, each case;
  --refresh-p21c 3    the one-atom refresh this many times faster than
  --refresh-fm3m 10     Calc_Strf_List, 200 atoms, P 1 21/c 1 and F m -3 m;
  --growth 1.5        the time per reflection x atom x operator grows by no
                      more than this from 5 atoms x 500 reflections to 200
                      atoms x 1250 reflections, each group;
  --direct-target 10  Calc_Strf_Hkl at least this many times cctbx's speed
                      per reflection, each case;
  --direct-growth 1.5 Calc_Strf_Hkl's time per reflection x atom x operator
                      grows by no more than this from 5 to 200 atoms, each
                      group;
  and any heap allocation in a call.
An impossible target (--target 1e6) shows that it can fail."""
import argparse
import json
import os
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "core", "tests", "data"))
import sf_structures as ref  # noqa: E402

NAMES = {"P 1 21/c 1": "P21c", "F m -3 m": "Fm-3m"}


def cctbx_round(cases):
    """cctbx's direct summation of every case: the least CPU time per
    reflection of three calls."""
    rows = {}
    for name, (cs, xs, ms, n_atoms) in cases.items():
        dt = None
        for _ in range(3):
            t0 = time.process_time()
            ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
            t = time.process_time() - t0
            dt = t if dt is None else min(dt, t)
        rows[name] = dict(seconds_per_refl=dt / ms.size(), ops=cs.space_group().order_z(), atoms=n_atoms)
    return rows


def module_round(binary):
    """One run of the benchmark program: per routine and case the CPU time
    per reflection, the reduced terms of a reflection and the allocations of
    a call."""
    env = dict(os.environ, OMP_NUM_THREADS="1")
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.2"], check=True,
                         capture_output=True, text=True, env=env).stdout
    res = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit("benchmark failed: %s: %s" % (b["name"], b.get("error_message")))
        routine = b["name"].split("/")[0]
        per_refl = b["cpu_time"] * {"us": 1e-6, "ms": 1e-3, "ns": 1e-9}[b["time_unit"]] / b["reflections"]
        res[(routine, b["label"])] = dict(seconds_per_refl=per_refl, terms=b["atoms_x_ops"],
                                          allocs=b["allocs_per_call"])
    return res


def least(rounds):
    """Per key the least time over the rounds: on a shared machine the least
    is the time least disturbed by other work (the same statistic for both)."""
    best = {}
    for r in rounds:
        for key, v in r.items():
            if key not in best or v["seconds_per_refl"] < best[key]["seconds_per_refl"]:
                best[key] = v
    return best


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--target", type=float, default=10.0)
    ap.add_argument("--refresh-p21c", type=float, default=3.0)
    ap.add_argument("--refresh-fm3m", type=float, default=10.0)
    ap.add_argument("--growth", type=float, default=1.5)
    ap.add_argument("--direct-target", type=float, default=10.0)
    ap.add_argument("--direct-growth", type=float, default=1.5)
    ap.add_argument("--repeats", type=int, default=5)
    args = ap.parse_args()
    build = os.environ.get("QV_BUILD", "build-bench")
    binary = os.path.join(build, "library", "optimisation_sf", "bench", "optimisation_sf_bench")
    if not os.path.isfile(binary):
        sys.exit("no benchmark program at %s: build the target optimisation_sf_bench with -DQV_BUILD_BENCH=ON "
                 "and set QV_BUILD to that build directory" % binary)
    cases = {}
    for symbol, cell, atoms in ref.bench_cases():
        cs, xs, ms = ref.build(cell, symbol, atoms, ref.BENCH_REFLECTIONS)
        cases["bench_%s_%d" % (NAMES[symbol], len(atoms))] = (cs, xs, ms, len(atoms))
    ours_rounds, theirs_rounds = [], []
    for _ in range(args.repeats):
        ours_rounds.append(module_round(binary))
        theirs_rounds.append(cctbx_round(cases))
    ours, theirs = least(ours_rounds), least(theirs_rounds)
    failures = []

    print("%-16s %5s %5s %5s %11s %11s %7s %11s %9s %11s %11s" % (
        "case", "atoms", "ops", "n_op", "cctbx us/r", "calc us/r", "ratio", "refr us/r", "calc/refr",
        "calc t/s", "cctbx t/s"))
    for name, c in theirs.items():
        calc, refr = ours[("BM_Calc_Strf_List", name)], ours[("BM_Refresh_One_Atom", name)]
        ratio = c["seconds_per_refl"] / calc["seconds_per_refl"]
        speedup = calc["seconds_per_refl"] / refr["seconds_per_refl"]
        print("%-16s %5d %5d %5d %11.3f %11.3f %7.1f %11.3f %9.1f %11.3g %11.3g" % (
            name, c["atoms"], c["ops"], round(calc["terms"] / c["atoms"]), 1e6 * c["seconds_per_refl"],
            1e6 * calc["seconds_per_refl"], ratio, 1e6 * refr["seconds_per_refl"], speedup,
            calc["terms"] / calc["seconds_per_refl"], c["atoms"] * c["ops"] / c["seconds_per_refl"]))
        if ratio < args.target:
            failures.append("%s: Calc_Strf_List %.1fx cctbx's speed, below %g" % (name, ratio, args.target))
    for name, target in (("bench_P21c_200", args.refresh_p21c), ("bench_Fm-3m_200", args.refresh_fm3m)):
        speedup = ours[("BM_Calc_Strf_List", name)]["seconds_per_refl"] / \
            ours[("BM_Refresh_One_Atom", name)]["seconds_per_refl"]
        if speedup < target:
            failures.append("%s: one-atom refresh %.1fx faster than Calc_Strf_List, below %g" % (name, speedup, target))
    for group in NAMES.values():
        small, large = ours[("BM_Calc_Strf_List", "bench_%s_5" % group)], ours[("BM_Calc_Strf_List",
                                                                                  "scale_%s_200" % group)]
        growth = (large["seconds_per_refl"] / large["terms"]) / (small["seconds_per_refl"] / small["terms"])
        print("%-6s time per reflection x atom x operator, 200 atoms x 1250 reflections over 5 x 500: %.2f" % (
            group, growth))
        if growth > args.growth:
            failures.append("%s: the time per term grows %.2fx, above %g" % (group, growth, args.growth))

    print()
    print("%-16s %11s %11s %7s %11s %9s %11s %9s" % (
        "case", "cctbx us/r", "hkl us/r", "ratio", "deriv us/r", "deriv/hkl", "refl us/r", "refl/hkl"))
    for name, c in theirs.items():
        hkl = ours[("BM_Calc_Strf_Hkl", name)]
        der = ours[("BM_Calc_Strf_Hkl_Derivatives", name)]
        tab = ours[("BM_Calc_Strf_Reflection", name)]
        ratio = c["seconds_per_refl"] / hkl["seconds_per_refl"]
        print("%-16s %11.3f %11.3f %7.1f %11.3f %9.2f %11.3f %9.2f" % (
            name, 1e6 * c["seconds_per_refl"], 1e6 * hkl["seconds_per_refl"], ratio, 1e6 * der["seconds_per_refl"],
            der["seconds_per_refl"] / hkl["seconds_per_refl"], 1e6 * tab["seconds_per_refl"],
            tab["seconds_per_refl"] / hkl["seconds_per_refl"]))
        if ratio < args.direct_target:
            failures.append("%s: Calc_Strf_Hkl %.1fx cctbx's speed, below %g" % (name, ratio, args.direct_target))
    for group in NAMES.values():
        small, large = ours[("BM_Calc_Strf_Hkl", "bench_%s_5" % group)], ours[("BM_Calc_Strf_Hkl",
                                                                                 "bench_%s_200" % group)]
        growth = (large["seconds_per_refl"] / large["terms"]) / (small["seconds_per_refl"] / small["terms"])
        print("%-6s Calc_Strf_Hkl time per reflection x atom x operator, 200 atoms over 5: %.2f" % (group, growth))
        if growth > args.direct_growth:
            failures.append("%s: Calc_Strf_Hkl's time per term grows %.2fx, above %g" % (group, growth,
                                                                                           args.direct_growth))
    for (routine, name), v in sorted(ours.items()):
        if v["allocs"] != 0:
            failures.append("%s %s: %g heap allocations per call" % (routine, name, v["allocs"]))
    if failures:
        for f in failures:
            print("FAILED: " + f)
        return 1
    print("all targets met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
