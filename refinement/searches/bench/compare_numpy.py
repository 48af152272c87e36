#!/usr/bin/python3
"""Evaluates the configuration cost of bench_config_cost.cpp in numpy (the
same atoms, reflections, operators and form factors, F^2 by einsum over
reflections x atoms x operators, the same R against the same observations),
runs the benchmark program given as the argument in the same run, and
prints both rates and their ratio. numpy computes in double precision, the
program in single. A case whose rate ratio is below the target (5 unless
--target says otherwise) fails the script; the time per term of the program
may grow by at most 2x from the smallest case to the largest.
  compare_numpy.py <build>/refinement/searches/bench/searches_bench_cost [--target X]
"""
import json
import subprocess
import sys
import time

import numpy as np

try:
    from cctbx import sgtbx
except ImportError:
    sys.exit(77)

CASES = [(5, 100, 0), (20, 1000, 0), (20, 1000, 1), (50, 4000, 1)]
GROUPS = ["P 21 21 21", "P 41 21 2"]
COEFF = [6.0, 10.0, 3.0, 2.0, 2.0, 30.0, 1.0, 0.5, 1.2]


def reflections(n):
    v = []
    for h in range(16):
        for k in range(16):
            for l in range(16):
                if (h or k or l) and len(v) < n:
                    v.append((h, k, l))
    return np.array(v, dtype=float)


def setup(nat, nref, group):
    j = np.arange(1, nat + 1, dtype=np.float32)
    xyz = np.stack([np.fmod(np.float32(0.137) * j + np.float32(0.05), 1), np.fmod(np.float32(0.291) * j + np.float32(0.11), 1),
                    np.fmod(np.float32(0.443) * j + np.float32(0.17), 1)], axis=1).astype(float)
    hkl = reflections(nref)
    s2 = (hkl ** 2).sum(axis=1) * 0.01 / 4
    f = sum(COEFF[2 * q] * np.exp(-COEFF[2 * q + 1] * s2) for q in range(4)) + COEFF[8]
    sg = sgtbx.space_group_info(GROUPS[group]).group()
    R = np.array([op.r().as_double() for op in sg.all_ops()]).reshape(-1, 3, 3)
    t = np.array([op.t().as_double() for op in sg.all_ops()])
    return xyz, hkl, s2, f, R, t


def cost(xyz, hkl, s2, f, R, t, fobs):
    hp = np.einsum("ri,mij->rmj", hkl, R)                       # h' = h R
    phase = 2 * np.pi * (np.einsum("rmj,aj->rma", hp, xyz) + (hkl @ t.T)[:, :, None])
    w = f[:, None] * np.exp(-0.5 * s2)[:, None]                 # f occ exp(-B s^2), B 0.5
    A = np.einsum("ra,rma->r", np.broadcast_to(w, (len(hkl), xyz.shape[0])), np.cos(phase))
    B = np.einsum("ra,rma->r", np.broadcast_to(w, (len(hkl), xyz.shape[0])), np.sin(phase))
    F2 = A * A + B * B
    return 100 * np.abs(fobs - F2).sum() / fobs.sum()


def main():
    target = 5.0
    if "--target" in sys.argv:
        target = float(sys.argv[sys.argv.index("--target") + 1])
    ours = {}
    if len(sys.argv) > 1 and not sys.argv[1].startswith("--"):
        out = subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
        for b in json.loads(out)["benchmarks"]:
            ours[b["name"]] = b
    bad = 0
    per_term = []
    for nat, nref, group in CASES:
        xyz, hkl, s2, f, R, t = setup(nat, nref, group)
        fobs = np.full(nref, 100.0)
        best = 1e9
        reps = max(3, int(2e6 / (nat * nref * len(R))))
        for _ in range(3):
            t0 = time.perf_counter()
            for _ in range(reps):
                c = cost(xyz, hkl, s2, f, R, t, fobs)
            best = min(best, (time.perf_counter() - t0) / reps)
        rate_np = 1 / best
        line = "%2d atoms %5d reflections %d operators: numpy (double) %10.1f evaluations/s, R %.4f" % (
            nat, nref, len(R), rate_np, c)
        name = "BM_Config_Cost/%d/%d/%d" % (nat, nref, group)
        if name in ours:
            b = ours[name]
            ratio = b["evals_per_s"] / rate_np
            per_term.append(b["ns_per_term"])
            line += ", ours %10.1f evaluations/s (%.2f ns a term, R %.4f), ratio %.1f" % (
                b["evals_per_s"], b["ns_per_term"], b["cost"], ratio)
            if ratio < target:
                line += "  BELOW TARGET %.1f" % target
                bad = 1
        print(line)
    if len(per_term) >= 2 and per_term[-1] > 2 * per_term[0]:
        print("time per term grows %.2fx from the smallest case to the largest" % (per_term[-1] / per_term[0]))
        bad = 1
    return bad


if __name__ == "__main__":
    sys.exit(main())
