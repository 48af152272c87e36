#!/usr/bin/python3
"""Evaluates the configuration cost of bench_config_cost.cpp in numpy (the
same atoms, reflections, operators and form factors, F^2 by einsum over
reflections x atoms x operators, the same R against the same observations),
runs the benchmark program given as the argument in the same run, and
prints both rates and their ratio. numpy computes in double precision, the
program in single. The magnetic case (Jbt 1, P 21 21 21, k = (0.3, 0, 0))
evaluates the magnetic kernel's formulas the same way: the phases of h + k
with the atoms' magnetic phases, the sums over the operators' matrices of
the real and imaginary moment parts (f = 1/2, sigma = 1/2), the component
perpendicular to the scattering vector. A case whose rate ratio is below the target (5 unless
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
MAGNETIC_CASES = [(20, 1000)]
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


MAG_FORM = [0.4, 12.0, 0.5, 4.0, 0.1, 1.5, 0.02]


def setup_magnetic(nat, nref):
    xyz, hkl, s2, f, R, t = setup(nat, nref, 0)
    H = hkl + np.array([0.3, 0.0, 0.0])
    s2 = (H ** 2).sum(axis=1) * 0.01 / 4
    a = np.arange(1, nat + 1)
    Rm = np.stack([1.0 + np.float32(0.1) * (a % 5), np.full(nat, 0.5), np.full(nat, -0.3)], axis=1).astype(np.float32)
    Im = np.stack([np.full(nat, 0.2), np.float32(-0.4) * (a % 3), np.full(nat, 0.6)], axis=1).astype(np.float32)
    magph = (np.float32(0.05) * (a % 7)).astype(np.float32)
    fm = sum(MAG_FORM[2 * q] * np.exp(-MAG_FORM[2 * q + 1] * s2) for q in range(3)) + MAG_FORM[6]
    w = np.exp(-0.5 * s2)[:, None] * 0.269542 * fm[:, None] * np.ones(nat)[None, :]   # B 0.5, occ 1
    MR = np.einsum("jcd,ad->jac", R, Rm.astype(float))       # M_j R_a, M_j the rotation
    MI = np.einsum("jcd,ad->jac", R, Im.astype(float))
    return xyz, H, s2, w, R, t, MR, MI, magph.astype(float)


def magnetic_cost(xyz, H, s2, w, R, t, MR, MI, magph, fobs, scale=10.0):
    hp = np.einsum("ri,mij->rmj", H, R)
    phase = 2 * np.pi * (np.einsum("rmj,aj->rma", hp, xyz) + (H @ t.T)[:, :, None] + magph[None, None, :])
    c, s = np.cos(phase) * w[:, None, :], np.sin(phase) * w[:, None, :]
    FR = 0.5 * np.einsum("rma,mac->rc", c, MR) + 0.5 * np.einsum("rma,mac->rc", s, MI)
    FI = 0.5 * np.einsum("rma,mac->rc", s, MR) - 0.5 * np.einsum("rma,mac->rc", c, MI)
    proj = lambda F: (F * H).sum(axis=1) / 10.0
    Q = (FR ** 2).sum(axis=1) + (FI ** 2).sum(axis=1) - 0.25 / s2 * (proj(FR) ** 2 + proj(FI) ** 2)
    return 100 * np.abs(fobs - scale * Q).sum() / fobs.sum()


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
    for nat, nref in MAGNETIC_CASES:
        args = setup_magnetic(nat, nref)
        fobs = np.full(nref, 100.0)
        best = 1e9
        reps = max(3, int(2e6 / (nat * nref * 4)))
        for _ in range(3):
            t0 = time.perf_counter()
            for _ in range(reps):
                c = magnetic_cost(*args, fobs)
            best = min(best, (time.perf_counter() - t0) / reps)
        rate_np = 1 / best
        line = "%2d atoms %5d reflections 4 operators, magnetic (Jbt 1): numpy (double) %10.1f evaluations/s, R %.4f" % (
            nat, nref, rate_np, c)
        name = "BM_Config_Cost_Magnetic/%d/%d" % (nat, nref)
        if name in ours:
            b = ours[name]
            ratio = b["evals_per_s"] / rate_np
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
