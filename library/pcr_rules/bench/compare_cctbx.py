#!/usr/bin/python3
"""Runs the site-rule benchmark program and, in the same run on the same
sites, cctbx's sgtbx.site_symmetry with site_constraints() and
adp_constraints(); prints the time per site of each and their ratio (ours /
cctbx, below 1 where ours is faster), the time per atom of 10, 100 and 1000
atoms of one phase, and the cell rule's time per cell beside cctbx's
uctbx.unit_cell with its reciprocal metric.

    /usr/bin/python3 compare_cctbx.py <path to pcr_rules_bench> [repetitions]

The sites are those the program lists with --sites: every Wyckoff position
of the 230 standard settings. Rows:
  given stabilizer   ours: both routines, the stabilizer handed over as the
                     phase set-up does; cctbx: site_constraints() and
                     adp_constraints() of a site_symmetry made beforehand.
  with search        ours: both routines finding the stabilizer themselves;
                     cctbx: site_symmetry made in the loop, then both.
  positions / betas  each routine alone against the one cctbx call.
cctbx is called from Python, so its times include the interpreter's calls;
both sides are timed in CPU time, the best of the repetitions."""
import json
import math
import subprocess
import sys
import time

try:
    from cctbx import sgtbx, uctbx
except ImportError:
    sys.exit(77)


def our_times(binary, repetitions):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.3",
                          "--benchmark_repetitions=%d" % repetitions], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    best = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name = b.get("run_name", b["name"])
        count = b.get("sites") or b.get("atoms") or b.get("cells")
        t = b["cpu_time"] * scale[b["time_unit"]] / count
        best[name] = min(best.get(name, math.inf), t)
    return best


def sites_of(binary):
    out = subprocess.run([binary, "--sites"], check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         text=True).stdout
    sites = []
    for line in out.splitlines():
        hall, xyz = line.split("|")
        sites.append((hall, tuple(float(v) for v in xyz.split())))
    return sites


def best_time(f, repetitions):
    best = math.inf
    for _ in range(repetitions):
        t0 = time.process_time()
        f()
        best = min(best, time.process_time() - t0)
    return best


def cctbx_times(sites, repetitions):
    groups = {}
    for hall, _ in sites:
        if hall not in groups:
            info = sgtbx.space_group_info(symbol="Hall: " + hall)
            groups[hall] = (info.any_compatible_unit_cell(volume=1000), info.group())
    prepared = [(groups[h][0], groups[h][1], x) for h, x in sites]
    made = [sgtbx.site_symmetry(uc, sg, x) for uc, sg, x in prepared]

    def with_search():
        for uc, sg, x in prepared:
            ss = sgtbx.site_symmetry(uc, sg, x)
            ss.site_constraints()
            ss.adp_constraints()

    def given():
        for ss in made:
            ss.site_constraints()
            ss.adp_constraints()

    def positions():
        for ss in made:
            ss.site_constraints()

    def betas():
        for ss in made:
            ss.adp_constraints()

    n = len(sites)
    return {k: best_time(f, repetitions) / n for k, f in
            (("with search", with_search), ("given", given), ("positions", positions), ("betas", betas))}


def cctbx_cell_time(repetitions):
    import random
    rng = random.Random(12345)
    cells = [(rng.uniform(3, 20), rng.uniform(3, 20), rng.uniform(3, 20), rng.uniform(70, 115),
              rng.uniform(70, 115), rng.uniform(70, 115)) for _ in range(10000)]
    cells = [c for c in cells if c[3] + c[4] + c[5] < 360 and all(c[3] + c[4] + c[5] - 2 * a > 0 for a in c[3:])]

    def run():
        for c in cells:
            uctbx.unit_cell(c).reciprocal_metrical_matrix()
    return best_time(run, repetitions) / len(cells)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    sites = sites_of(binary)
    ours = our_times(binary, repetitions)
    theirs = cctbx_times(sites, max(repetitions, 3))
    print("%d sites of %d settings" % (len(sites), len({h for h, _ in sites})))
    print("%-20s %14s %14s %8s" % ("per site", "ours (us)", "cctbx (us)", "ratio"))
    rows = (("as called", ours["BM_Positions"] + ours["BM_Betas"], theirs["with search"]),
            ("with search", ours["BM_BothWithSearch"], theirs["with search"]),
            ("constraints only", ours["BM_Positions"] + ours["BM_Betas"], theirs["given"]),
            ("positions", ours["BM_Positions"], theirs["positions"]),
            ("betas", ours["BM_Betas"], theirs["betas"]))
    for name, a, b in rows:
        print("%-20s %14.3f %14.3f %8.3f" % (name, a * 1e6, b * 1e6, a / b))
    print()
    per_atom = [ours["BM_Atoms/%d" % n] for n in (10, 100, 1000)]
    print("atoms of one phase   " + "   ".join("%d: %.3f us" % (n, t * 1e6) for n, t in zip((10, 100, 1000), per_atom)))
    spread = max(per_atom) / min(per_atom)
    print("time per atom, largest / smallest: %.3f (%s 1.5)" % (spread, "within" if spread <= 1.5 else "NOT within"))
    print()
    cell = cctbx_cell_time(max(repetitions, 3))
    print("cell rule per cell: ours %.3f us, cctbx unit_cell + reciprocal metric %.3f us, ratio %.3f" % (
        ours["BM_CellRule"] * 1e6, cell * 1e6, ours["BM_CellRule"] / cell))


if __name__ == "__main__":
    main()
