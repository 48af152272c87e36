#!/usr/bin/python3
"""Times numpy on the inputs of bench_intensities.cpp (the same structures,
reflection lists and refined parameters, built by the same rules), runs the
benchmark program given as the argument, and prints both times and their
ratio. numpy computes in double precision, the program in single.
  compare_numpy.py <build>/refinement/integrated_intensities/bench/integrated_intensities_bench_cycle
"""
import json
import math
import subprocess
import sys
import time

import numpy as np

try:
    from cctbx import sgtbx
except ImportError:
    sys.exit(77)

GROUPS = [("P 1 21/c 1", 9.0, 10.0, 11.5, 100.0, 2000), ("F m -3 m", 10.2, 10.2, 10.2, 90.0, 1000)]
COEFF = np.array([[6.0, 10.0, 3.0, 2.0, 2.0, 30.0, 1.0, 0.5, 1.2], [3.0, 12.0, 2.5, 4.0, 1.5, 0.8, 0.8, 40.0, 0.2],
                  [1.5, 20.0, 1.0, 5.0, 0.4, 1.0, 0.1, 60.0, 0.05]])


def frac(x):
    return x - np.floor(x)


def setup(g, nat, count):
    sym, a, b, c, beta, _ = g
    be = math.radians(beta)
    As, Bs, Cs = 1 / (a * math.sin(be)), 1 / b, 1 / (c * math.sin(be))
    m = (As * As, Bs * Bs, Cs * Cs, -2 * As * Cs * math.cos(be))
    hkl = []
    for h in range(0, 41):
        for k in range(-40, 41):
            for l in range(-40, 41):
                if len(hkl) >= count:
                    break
                if h == 0 and (k < 0 or (k == 0 and l <= 0)):
                    continue
                s2 = (m[0] * h * h + m[1] * k * k + m[2] * l * l + m[3] * h * l) / 4
                if s2 > 0.49:
                    continue
                hkl.append((h, k, l, s2))
    H = np.array([x[:3] for x in hkl], dtype=float)
    s2 = np.array([x[3] for x in hkl])
    j = np.arange(1, nat + 1)
    X = np.stack([frac(0.1234 + 0.6180339887 * j), frac(0.3141 + 0.7548776662 * j), frac(0.2718 + 0.5698402910 * j)], 1)
    B = 0.5 + 0.01 * (j % 50)
    sp = j % 3  # species 1 + a % 3, zero-based
    f_species = np.stack([sum(COEFF[q, 2 * i] * np.exp(-COEFF[q, 2 * i + 1] * s2) for i in range(4)) + COEFF[q, 8]
                          for q in range(3)], 1)
    f = f_species[:, sp]  # reflections x atoms, the table
    group = sgtbx.space_group_info(sym).group()
    cen = 2 if group.is_centric() else 1
    ops = []
    seen = []
    for op in group.smx():  # reduced: no centring, one of each +-R pair
        R = np.array(op.r().as_double()).reshape(3, 3)
        if cen == 2 and any(np.allclose(R, -S) for S in seen):
            continue
        seen.append(R)
        ops.append((R, np.array(op.t().as_double())))
    L = group.n_ltr()
    return H, s2, X, B, f, ops, cen, (cen * L) ** 2


def fsum(H, s2, X, B, f, ops, cen, fac):
    R = np.stack([o[0] for o in ops])
    t = np.stack([o[1] for o in ops])
    hp = np.einsum("ni,oic->noc", H, R)
    phase = 2 * np.pi * (np.einsum("noc,jc->noj", hp, X) + (H @ t.T)[:, :, None])
    w = f * np.exp(-np.outer(s2, B))
    A = np.einsum("nj,noj->n", w, np.cos(phase))
    Bp = np.einsum("nj,noj->n", w, np.sin(phase)) if cen == 1 else 0
    return fac * (A * A + Bp * Bp)


def cycle(H, s2, X, B, f, ops, cen, fac, fobs, sigma):
    R = np.stack([o[0] for o in ops])
    t = np.stack([o[1] for o in ops])
    hp = np.einsum("ni,oic->noc", H, R)
    phase = 2 * np.pi * (np.einsum("noc,jc->noj", hp, X) + (H @ t.T)[:, :, None])
    w = f * np.exp(-np.outer(s2, B))
    c, s = np.cos(phase), np.sin(phase)
    Aj = np.einsum("nj,noj->nj", w, c)
    A = Aj.sum(1)
    Bj = np.einsum("nj,noj->nj", w, s) if cen == 1 else np.zeros_like(Aj)
    Bs = Bj.sum(1)
    F2 = fac * (A * A + Bs * Bs)
    # dF2/dx_jc and dF2/dB_j, analytic.
    dA = -2 * np.pi * np.einsum("nj,noj,noc->njc", w, s, hp)
    dB = 2 * np.pi * np.einsum("nj,noj,noc->njc", w, c, hp) if cen == 1 else np.zeros_like(dA)
    dxyz = 2 * fac * (A[:, None, None] * dA + Bs[:, None, None] * dB)
    dBiso = 2 * fac * (-s2[:, None]) * (A[:, None] * Aj + Bs[:, None] * Bj)
    J = np.concatenate([dxyz, dBiso[:, :, None]], 2).reshape(len(H), -1)
    t0 = time.perf_counter()
    wgt = 1 / sigma ** 2
    M = np.dot(J.T * wgt, J)
    v = np.dot(J.T, wgt * (fobs - F2))
    return time.perf_counter() - t0, M, v


def best(fn, repeat=5):
    b = 1e9
    for _ in range(repeat):
        t0 = time.perf_counter()
        fn()
        b = min(b, time.perf_counter() - t0)
    return b


def main():
    ours = {}
    if len(sys.argv) > 1:
        out = subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True, capture_output=True,
                             text=True).stdout
        for b in json.loads(out)["benchmarks"]:
            ours[b["name"]] = b
    print("numpy in double precision, the program in single; times of one pass over the list")
    for gi, g in enumerate(GROUPS):
        for nat in (5, 50, 200):
            args = setup(g, nat, g[5])
            t = best(lambda: fsum(*args))
            n, nops = len(args[0]), len(args[5])
            name = "BM_Sum_Atom_StrFactors/%d/%d" % (gi, nat)
            line = "%-12s %3d atoms: %5d reflections x %2d operators, numpy %9.3f ms (%6.2f ns/term)" % (
                g[0], nat, n, nops, t * 1e3, t * 1e9 / (n * nat * nops))
            if name in ours:
                b = ours[name]
                line += ", ours %9.3f ms (%6.2f ns/term), numpy/ours %6.2f" % (b["real_time"], b["ns_per_term"],
                                                                              t * 1e3 / b["real_time"])
            print(line)
    args = setup(GROUPS[0], 50, 5000)
    fobs = np.full(len(args[0]), 100.0)
    sigma = np.full(len(args[0]), 5.0)
    tn = [0.0]

    def run():
        tn[0] = cycle(*args, fobs, sigma)[0]

    t = best(run, 3)
    line = "cycle: 50 atoms, %d reflections, 200 parameters: numpy %9.2f ms (normal matrix %7.2f ms, %.3f ns per obs x par^2)" % (
        len(args[0]), t * 1e3, tn[0] * 1e3, tn[0] * 1e9 / (len(args[0]) * 200 * 200))
    if "BM_Calc_Integrated_Intensities" in ours:
        b = ours["BM_Calc_Integrated_Intensities"]
        line += "\n       ours %9.2f ms, numpy/ours %6.2f" % (b["real_time"], t * 1e3 / b["real_time"])
    if "BM_Normal_Equations" in ours:
        b = ours["BM_Normal_Equations"]
        line += "; our normal equations %7.2f ms (%.3f ns per obs x par^2)" % (b["real_time"], b["ns_per_obs_par2"])
    print(line)


if __name__ == "__main__":
    main()
