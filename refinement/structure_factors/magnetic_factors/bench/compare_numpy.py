#!/usr/bin/python3
"""Times numpy's vectorised evaluation of the flipping-ratio formulas (QUAD
atoms: the Gaunt density coefficients, hydrogen-like <j_L> by quadrature on
a radial grid, the real harmonics of every rotated direction, the sums over
atoms and operators, I+, I- and R) and the program's benchmark on the same
phases and reflections in one run, and prints the time per reflection of
both, their ratio and the program's time per atom x operator; then the
64^3 spin-density map against numpy's fftn of the same grid size.

  QV_BUILD=build-bench /usr/bin/python3 refinement/structure_factors/magnetic_factors/bench/compare_numpy.py
"""
import json
import math
import os
import subprocess
import sys
import time

os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
import numpy as np  # noqa: E402
from scipy.special import genlaguerre, lpmv, spherical_jn  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import gen_gaunt_tables as gaunt  # noqa: E402

A0 = 0.52917725
SLOTS = [1.0, 0.6, 0.3, 40.0, 0.2, 110.0, -0.4, 250.0, 0.5, 15.0, 5.5]


def read_phases():
    groups, atoms, refl = {}, [], []
    cur = None
    for line in open(os.path.join(HERE, "bench_orbital_phases.txt")):
        p = line.split()
        if p[0] == "GROUP":
            cur = []
            groups[p[1]] = cur
        elif p[0] == "OP":
            cur.append((np.array([float(x) for x in p[1:10]]).reshape(3, 3), np.array([float(x) for x in p[10:13]])))
        elif p[0] == "ATOM":
            atoms.append([float(x) for x in p[1:4]])
        elif p[0] == "REFL":
            refl.append([int(x) for x in p[1:4]])
    return {len(g): g for g in groups.values()}, np.array(atoms), np.array(refl, float)


def coefficients():
    amp = [SLOTS[1]] + [SLOTS[2 + 2 * (j - 1)] for j in range(1, 5)]
    ph = [0.0] + [math.radians(SLOTS[3 + 2 * (j - 1)]) for j in range(1, 5)]
    t = math.sqrt(sum(a * a for a in amp))
    a = [x / t for x in amp]
    C = {}
    for L, i, j, k, g in gaunt.table(2):
        w = a[j] * a[j] if j == k else 2 * a[j] * a[k] * math.cos(ph[j] - ph[k])
        C[(L, i)] = C.get((L, i), 0.0) + w * g
    return C


def radial(Q):
    n, l, Z = 3, 2, SLOTS[10]
    z = 2 * Z / (n * A0)
    r = np.linspace(1e-4, 60.0 / z, 600)
    R2 = (z ** 3 * math.factorial(n - l - 1) / (2 * n * math.factorial(n + l)) *
          (z * r) ** (2 * l) * np.exp(-z * r) * genlaguerre(n - l - 1, 2 * l + 1)(z * r) ** 2)
    w = np.gradient(r) * R2 * r * r
    return [spherical_jn(k, np.outer(Q, r)) @ w for k in (0, 2, 4)]


def real_y(L, M, p, d):
    x = np.clip(d[..., 2], -1, 1)
    phi = np.arctan2(d[..., 1], d[..., 0])
    N = math.sqrt((2 * L + 1) / (4 * math.pi)) if M == 0 else math.sqrt(
        (2 * L + 1) / (2 * math.pi) * math.factorial(L - M) / math.factorial(L + M))
    return N * lpmv(M, L, x) * (np.cos(M * phi) if p > 0 else np.sin(M * phi))


def ratios(ops, atoms, H, C):
    a = 7.0
    Q = 2 * math.pi * np.linalg.norm(H, axis=1) / a
    s2 = (Q / (4 * math.pi)) ** 2
    J = radial(Q)
    u = H / np.linalg.norm(H, axis=1)[:, None]
    FM = np.zeros(len(H), complex)
    FN = np.zeros(len(H), complex)
    DW = np.exp(-0.3 * s2)
    for R, t in ops:
        q = u @ R.T  # cubic cell: the rotation acts on Cartesian directions
        hp = H @ R
        phase = np.exp(2j * math.pi * (hp @ atoms.T + (H @ t)[:, None]))
        # Each atom has a model of its own (here all alike): one evaluation
        # per atom and operator, vectorised over the reflections.
        for k in range(len(atoms)):
            F = 0.28209479 ** 2 * J[0]
            for L in (2, 4):
                S = sum(C.get((L, i), 0.0) * real_y(L, abs(i - L), -1 if i < L else 1, q) for i in range(2 * L + 1))
                F = F + (-1) ** (L // 2) * J[L // 2] * S
            F = 0.269542 * 4 * math.pi * SLOTS[0] * F
            FM += F * DW * phase[:, k]
        FN += 10.3 * DW * phase.sum(axis=1)
    q2 = 0.7
    FN2, FM2, X = np.abs(FN) ** 2, np.abs(FM) ** 2, (np.conj(FN) * FM).real
    with np.errstate(invalid="ignore", divide="ignore"):
        return (FN2 + q2 * FM2 + 2 * 0.95 * q2 * X) / (FN2 + q2 * FM2 - 2 * 0.95 * q2 * X)


def main():
    groups, atoms, H = read_phases()
    C = coefficients()
    build = os.environ.get("QV_BUILD", "build-bench")
    binary = os.path.join(build, "refinement", "structure_factors", "magnetic_factors", "bench", "orbital_sf_bench")
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.2"], check=True,
                         capture_output=True, text=True).stdout
    prog = {}
    for b in json.loads(out)["benchmarks"]:
        unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9}[b["time_unit"]]
        prog[b["name"]] = b["cpu_time"] * unit
    print("%6s %6s %14s %14s %14s %8s %16s" % ("atoms", "ops", "numpy s/refl", "prog s/refl", "prog+deriv", "ratio",
                                               "prog s/(atom op)"))
    per_term = []
    for nops in (4, 8, 48):
        for nat in (1, 4, 16):
            best = None
            for _ in range(3):
                t0 = time.process_time()
                ratios(groups[nops], atoms[:nat], H, C)
                dt = time.process_time() - t0
                best = dt if best is None else min(best, dt)
            npy = best / len(H)
            p0 = prog["BM_Orbital_SF/%d/%d/0" % (nat, nops)] / len(H)
            p1 = prog["BM_Orbital_SF/%d/%d/1" % (nat, nops)] / len(H)
            per_term.append(p0 / (nat * nops))
            print("%6d %6d %14.3e %14.3e %14.3e %8.1f %16.3e" % (nat, nops, npy, p0, p1, npy / p0, p0 / (nat * nops)))
    print("time per atom x operator, 16 atoms x 48 operators over 1 atom x 4 operators: %.2f" % (per_term[-1] / per_term[0]))
    grid = np.zeros((64, 64, 64), complex)
    t0 = time.process_time()
    for _ in range(5):
        np.real(np.fft.fftn(grid))
    fft = (time.process_time() - t0) / 5
    print("spin-density map 64^3: program %.3e s, numpy fftn %.3e s, ratio %.2f" %
          (prog["BM_Spin_Density_Map"], fft, prog["BM_Spin_Density_Map"] / fft))


if __name__ == "__main__":
    main()
