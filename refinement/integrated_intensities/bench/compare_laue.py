#!/usr/bin/python3
"""Times the peers of bench_laue.cpp on the same inputs (the same structure,
generated lists, wavelengths and angles by the same rules), runs the
benchmark program given as the argument, and prints both times and their
ratio:
  (a) one Laue cycle in numpy (double precision; the program computes in
      single): F^2 and its coordinate derivatives once per generated
      reflection by einsum, the corrections of every observed row vectorised
      (Chebyshev spectrum, efficiency, extinction), the derivative matrix and
      the normal matrix by numpy.dot;
  (b) the assignment of 10^5 observations by cctbx (C++): map_to_asu of the
      observations and match_indices against the generated list mapped to
      the asymmetric unit.
  compare_laue.py <build>/refinement/integrated_intensities/bench/integrated_intensities_bench_laue
"""
import json
import math
import subprocess
import sys
import tempfile
import time

import numpy as np

try:
    from cctbx import crystal, miller
    from cctbx.array_family import flex
except ImportError:
    sys.exit(77)

CELL = (9.0, 10.0, 11.5, 90.0, 100.0, 90.0)
NAT = 8
COEFF = np.array([[6.0, 10.0, 3.0, 2.0, 2.0, 30.0, 1.0, 0.5, 1.2], [3.0, 12.0, 2.5, 4.0, 1.5, 0.8, 0.8, 40.0, 0.2],
                  [1.5, 20.0, 1.0, 5.0, 0.4, 1.0, 0.1, 60.0, 0.05]])
LMIN, LMAX, LNORM = 0.8, 3.2, 1.6
SPECTRUM = np.array([0.35, -0.25, 0.1])
EFFICIENCY = np.array([0.12, -0.04, 0.02] + [0.0] * 9)


def frac(x):
    return x - np.floor(x)


def symmetry():
    return crystal.symmetry(unit_cell=CELL, space_group_symbol="P 1 21/c 1")


def generated(count):
    cs = symmetry()
    ms = miller.build_set(cs, anomalous_flag=False, d_min=0.5 / 1.2)
    s = 0.5 / ms.d_spacings().data()
    ms = ms.select(s >= 0.01)
    order = flex.sort_permutation(ms.d_spacings().data(), reverse=True)
    ms = ms.select(order)[:count]
    return ms, np.array(0.5 / ms.d_spacings().data())


def chebyshev(x, n):
    T = [np.ones_like(x), x]
    for _ in range(n - 1):
        T.append(2 * x * T[-1] - T[-2])
    return np.stack(T[1:n + 1])


def reduced(lam):
    return np.clip(2 * (lam - 0.5 * (LMIN + LMAX)) / (LMAX - LMIN), -1, 1)


class Cycle:
    def __init__(self, rows, count):
        ms, s = generated(count)
        self.H = np.array(ms.indices(), dtype=float)
        self.s = s
        self.ops = []
        seen = []
        for op in ms.space_group().smx():
            R = np.array(op.r().as_double()).reshape(3, 3)
            if any(np.allclose(R, -S) for S in seen):
                continue
            seen.append(R)
            self.ops.append((R, np.array(op.t().as_double())))
        j = np.arange(1, NAT + 1)
        self.X = np.stack([frac(0.1234 + 0.6180339887 * j), frac(0.3141 + 0.7548776662 * j),
                           frac(0.2718 + 0.5698402910 * j)], 1)
        self.B = 0.5 + 0.01 * (j % 50)
        s2 = s * s
        sp = j % 3
        fs = np.stack([sum(COEFF[q, 2 * i] * np.exp(-COEFF[q, 2 * i + 1] * s2) for i in range(4)) + COEFF[q, 8]
                       for q in range(3)], 1)
        self.f = fs[:, sp] * np.exp(-np.outer(s2, self.B))
        i = np.arange(rows)
        self.g = i % len(s)
        sg = s[self.g]
        top = np.minimum(3.2, 0.95 / sg)
        self.lam = 0.8 + (top - 0.8) * frac(0.6180339887 * (i + 1))
        self.nu = 40 * np.sin(0.37 * i)
        self.A = 1 / (sg * self.lam) ** 2
        self.fobs = np.full(rows, 100.0)
        self.sigma = np.full(rows, 5.0)

    def run(self):
        R = np.stack([o[0] for o in self.ops])
        t = np.stack([o[1] for o in self.ops])
        hp = np.einsum("ni,oic->noc", self.H, R)
        phase = 2 * np.pi * (np.einsum("noc,jc->noj", hp, self.X) + (self.H @ t.T)[:, :, None])
        A = np.einsum("nj,noj->n", self.f, np.cos(phase))
        dA = -2 * np.pi * np.einsum("nj,noj,noc->njc", self.f, np.sin(phase), hp)
        F2 = 4 * A * A
        dF2 = (8 * A[:, None, None] * dA).reshape(len(A), -1)
        # The rows.
        g, lam = self.g, self.lam
        x, x0 = reduced(lam), reduced(np.array([LNORM]))
        D3 = chebyshev(x, 3) - chebyshev(x0, 3)
        D12 = chebyshev(x, 12) - chebyshev(x0, 12)
        phi = np.exp(-SPECTRUM @ D3)
        cnu = np.cos(np.radians(self.nu))
        eps = 1 + (EFFICIENCY @ D12) / cnu
        sg = self.s[g]
        X = 0.001 * F2[g] * lam ** 3 / np.sin(2 * np.arcsin(sg * lam))
        y = 1 / np.sqrt(1 + 0.3 * X)
        scale = 40.0
        Ic = scale * self.A * phi * eps * y * F2[g]
        J = np.empty((len(g), dF2.shape[1] + 5))
        J[:, :dF2.shape[1]] = (dF2 / F2[:, None])[g] * Ic[:, None]
        J[:, -5] = Ic / scale
        J[:, -4] = -0.5 * X * y * y * Ic
        J[:, -3:] = (-D3 * Ic).T
        w = 1 / self.sigma ** 2
        M = np.dot(J.T * w, J)
        v = J.T @ (w * (self.fobs - Ic))
        return M, v


def assignment(count):
    ms, _ = generated(count)
    first, _ = generated(1000)
    sg = ms.space_group()
    ops = [np.array(op.r().as_double()).reshape(3, 3).astype(int) for op in sg.smx()]
    nred = len(ops) // 2 if sg.is_centric() else len(ops)
    fh = np.array(first.indices())
    obs = []
    for i in range(100000):
        h = fh[i % 1000]
        R = ops[(i // 1000) % nred]
        v = h @ R
        if (i // 4000) % 2:
            v = -v
        obs.append(tuple(int(c) for c in v))
    cs = symmetry()
    gen = miller.set(cs, ms.indices(), anomalous_flag=False)
    idx = flex.miller_index(obs)

    def run():
        mo = miller.set(cs, idx, anomalous_flag=False).map_to_asu()
        mg = gen.map_to_asu()
        return miller.match_indices(mg.indices(), mo.indices()).pairs().size()

    return run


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
        with tempfile.TemporaryDirectory() as d:  # the program writes its histogram file
            out = subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True, capture_output=True,
                                 text=True, cwd=d).stdout
        for b in json.loads(out)["benchmarks"]:
            ours[b["name"]] = b
    print("(a) one Laue cycle: numpy in double precision, the program in single")
    for rows, count in ((10000, 1000), (100000, 10000)):
        c = Cycle(rows, count)
        t = best(c.run, 3)
        line = "  %6d rows over %5d generated, 29 parameters: numpy %8.2f ms (%6.0f ns/row)" % (
            rows, len(c.s), t * 1e3, t * 1e9 / rows)
        name = "BM_Calc_Laue_Intensities/%d/%d" % (rows, count)
        if name in ours:
            b = ours[name]
            line += ", ours %8.2f ms (%6.0f ns/row), numpy/ours %5.2f" % (b["real_time"], b["ns_per_row"],
                                                                         t * 1e3 / b["real_time"])
        print(line)
    print("(b) the assignment of 10^5 observations: cctbx map_to_asu + match_indices (C++)")
    for count in (1000, 10000):
        t = best(assignment(count), 3)
        line = "  %5d generated: cctbx %8.2f ms (%6.0f ns/reflection)" % (count, t * 1e3, t * 1e9 / 1e5)
        name = "BM_Write_Wavelength_Histogram/%d" % count
        if name in ours:
            b = ours[name]
            line += ", ours %8.2f ms (%6.0f ns/reflection), ours/cctbx %5.2f" % (
                b["real_time"], b["ns_per_reflection"], b["real_time"] / (t * 1e3))
        print(line)


if __name__ == "__main__":
    main()
