#!/usr/bin/python3
"""Times cctbx's direct structure-factor summation on the expanded atoms of
the rigid-body benchmark's phases (rigid_bench.txt) and the rigid-body
benchmark program in one run on one machine, single-threaded, and prints per
case reflections x atoms x operators per second of both, the rigid-body
kernel's time per reflection beside the atomic kernel's on the same atoms
entered as free atoms, the derivative overhead and the expansion time.

  QV_BUILD=build-bench /usr/bin/python3 refinement/structure_factors/bench/compare_rigid_cctbx.py

Fails (exit 1) when, without derivatives and TLS, a case is slower than
1.5x the atomic kernel's time per reflection or less than 5x cctbx's rate."""
import json
import os
import random
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "..", "..", "library", "core", "tests", "data"))
import gen_rigid_bench as gen  # noqa: E402
import sf_structures as ref  # noqa: E402


def cctbx_times():
    from cctbx import uctbx
    uc = uctbx.unit_cell(gen.CELL)
    rnd = random.Random(52)
    rows = []
    for n_groups in (1, 10, 40):
        _, atoms = gen.case(n_groups, rnd, uc)
        cs, xs, ms = ref.build(gen.CELL, gen.SYMBOL, atoms, 500)
        dt = None
        for _ in range(3):
            t0 = time.process_time()
            ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
            t = time.process_time() - t0
            dt = t if dt is None else min(dt, t)
        rows.append(dict(atoms=len(atoms), per_refl=dt / ms.size(), terms=len(atoms) * cs.space_group().order_z()))
    return rows


def ours(binary):
    env = dict(os.environ, OMP_NUM_THREADS="1")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "out.json")
        subprocess.run([binary, "--benchmark_out_format=json", "--benchmark_out=" + path, "--benchmark_min_time=0.2"],
                       check=True, capture_output=True, text=True, env=env)
        out = open(path).read()
    res = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit("benchmark failed: %s: %s" % (b["name"], b.get("error_message")))
        parts = b["name"].split("/")
        scale = {"us": 1e-6, "ms": 1e-3, "ns": 1e-9}[b["time_unit"]]
        res[tuple([parts[0]] + [int(p) for p in parts[1:]])] = dict(
            per_refl=b["cpu_time"] * scale / b["reflections"], terms=b["atoms_x_ops"])
    return res


def main():
    build = os.environ.get("QV_BUILD", "build-bench")
    binary = os.path.join(build, "refinement", "structure_factors", "bench", "rigid_body_bench")
    best_ours, best_cctbx = {}, None
    for _ in range(3):
        o = ours(binary)
        for k, v in o.items():
            if k not in best_ours or v["per_refl"] < best_ours[k]["per_refl"]:
                best_ours[k] = v
        c = cctbx_times()
        best_cctbx = c if best_cctbx is None else [min(a, b, key=lambda r: r["per_refl"]) for a, b in zip(best_cctbx, c)]
    failed = False
    print("%5s %4s %10s %10s %10s %7s %7s %11s %11s %11s" % (
        "atoms", "TLS", "Jbt4 us/r", "deriv us/r", "Jbt0 us/r", "4/0", "cctbx/4", "Jbt4 t/s", "cctbx t/s", "expand us"))
    for i, c in enumerate(best_cctbx):
        for tls in (0, 1):
            k0 = best_ours[("BM_Calc_SF_Jbt4", i, tls, 0)]
            k1 = best_ours[("BM_Calc_SF_Jbt4", i, tls, 1)]
            f0 = best_ours[("BM_Calc_SF_Jbt0_Free", i, 0)]
            ex = best_ours[("BM_Expand_Rigid_Body_Groups", i, tls)]
            r0 = k0["per_refl"] / f0["per_refl"]
            rc = c["per_refl"] / k0["per_refl"]
            print("%5d %4d %10.3f %10.3f %10.3f %7.2f %7.1f %11.3g %11.3g %11.2f" % (
                c["atoms"], tls, 1e6 * k0["per_refl"], 1e6 * k1["per_refl"], 1e6 * f0["per_refl"], r0, rc,
                k0["terms"] / k0["per_refl"], c["terms"] / c["per_refl"], 1e6 * ex["per_refl"]))
            if tls == 0 and (r0 > 1.5 or rc < 5):
                failed = True
    print("FAILED: a target is missed" if failed else "targets met: Jbt4 <= 1.5x Jbt0, >= 5x cctbx")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
