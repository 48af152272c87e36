#!/usr/bin/python3
"""Times cctbx's direct summation over the explicit supercells of the
benchmark structures (20 atoms in P 1 21 1, N = 2, 8, 22, 1 and 3 waves,
200 reflections: the generator of bench_modes.cpp), then runs modes_bench
(QV_BUILD, default build-bench) and prints both rates."""
import math
import os
import subprocess
import sys
import time

from cctbx import crystal, miller, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", "..", ".."))


class Lcg:
    def __init__(self):
        self.x = 20261219

    def next(self):
        self.x = (1664525 * self.x + 1013904223) % 2 ** 32
        return self.x / 4294967296.0


def vector(N):
    return {2: (0.5, 0, 0), 8: (0.5, 0, 0.25), 22: (0, 0, 7 / 22)}[N]


def supercell_rate(N, waves):
    g = Lcg()
    k = vector(N)
    Ns = {2: (2, 1, 1), 8: (2, 1, 4), 22: (1, 1, 22)}[N]
    abc = (5.1, 6.2, 7.3)
    atoms = []
    for _ in range(20):
        x = [g.next() for _ in range(3)]
        ws = []
        for _ in range(waves):
            v = [0.05 * g.next() for _ in range(6)]
            ws.append((v[:3], v[3:], g.next()))
        atoms.append((x, ws))
    ops = [((1, 1, 1), (0, 0, 0)), ((-1, 1, -1), (0, 0.5, 0))]  # x,y,z and -x,y+1/2,-z (diagonal rotations)
    cs = crystal.symmetry(unit_cell=(abc[0] * Ns[0], abc[1] * Ns[1], abc[2] * Ns[2], 90, 90, 90),
                          space_group_symbol="P 1")
    sc = flex.xray_scatterer()
    for x, ws in atoms:
        for d, t in ops:
            x0 = [d[c] * x[c] + t[c] for c in range(3)]
            for l1 in range(Ns[0]):
                for l2 in range(Ns[1]):
                    for l3 in range(Ns[2]):
                        L = (l1, l2, l3)
                        u = [0.0, 0.0, 0.0]
                        for R, I, ph in ws:
                            arg = 2 * math.pi * (sum(k[c] * L[c] for c in range(3)) + ph)
                            for c in range(3):
                                u[c] += d[c] * (R[c] * math.cos(arg) + I[c] * math.sin(arg)) / abc[c]
                        p = [(x0[c] + L[c] + u[c]) / Ns[c] for c in range(3)]
                        sc.append(xray.scatterer("Fe", p, u=0.5 / (8 * math.pi ** 2), scattering_type="Fe"))
    xs = xray.structure(crystal.special_position_settings(cs, min_distance_sym_equiv=0), scatterers=sc)
    H = []
    for h in range(-3, 4):
        for kk in range(0, 4):
            for l in range(0, 5):
                for m in (-1, 0, 1):
                    if (h, kk, l, m) != (0, 0, 0, 0) and len(H) < 200:
                        v = (h + m * k[0], kk + m * k[1], l + m * k[2])
                        H.append(tuple(int(round(v[c] * Ns[c])) for c in range(3)))
    ms = miller.set(cs, flex.miller_index(H), anomalous_flag=True)
    best = 1e9
    for _ in range(3):
        t0 = time.perf_counter()
        ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
        best = min(best, time.perf_counter() - t0)
    return len(H) / best


def main():
    for N in (2, 8, 22):
        for w in (1, 3):
            print("cctbx supercell N=%2d waves=%d: %10.0f refl/s" % (N, w, supercell_rate(N, w)))
    build = os.environ.get("QV_BUILD", os.path.join(ROOT, "build-bench"))
    exe = os.path.join(build, "refinement", "structure_factors", "modes", "bench", "modes_bench")
    if os.path.exists(exe):
        subprocess.run([exe], check=False)
    else:
        print("no", exe, file=sys.stderr)


if __name__ == "__main__":
    main()
