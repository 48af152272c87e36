#!/usr/bin/python3
"""Times numpy beside the benchmark of General_Cost_Function (term Fobs-Fcal,
X-rays, P 21 21 21), in one run on one machine, single-threaded, on the same
inputs (the formulas of bench_cost_function.cpp): the full evaluation (an
einsum over reflections, operators and atoms) and the one-atom update (the
moved atom's column of the per-atom sums again, then the sum over atoms).
Prints, per size, the microseconds of both, their ratio, and the time per
reflection x operator of the module.

  QV_BUILD=build-bench /usr/bin/python3 optimiser/structure_optimiser/bench/compare_numpy.py

Fails (exit 1) when a target is missed:
  --target 5     both paths at least this many times faster than numpy, every size;
  --growth 2     the module's time per reflection x operator from 100 to
                 10,000 reflections within this factor, every number of atoms.
An impossible target (--target 1e6) shows that it can fail."""
import argparse
import json
import math
import os
import subprocess
import sys
import time

os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
try:
    import numpy as np
except ImportError:
    sys.exit(77)

REFLECTIONS = (100, 1000, 10000)
ATOMS = (3, 10, 30)
OPS_R = np.array([np.eye(3), np.diag([1, -1, -1]), np.diag([-1, 1, -1]), np.diag([-1, -1, 1])])
OPS_T = np.array([[0, 0, 0], [0.5, 0.5, 0], [0, 0.5, 0.5], [0.5, 0, 0.5]])
# Four-Gaussian coefficients (a1..a4, b1..b4, c) of the species, in the
# order the benchmark cycles them: Zn, S, O, N, C.
COEF = np.array([
    [14.0743, 7.0318, 5.1652, 2.41, 3.2655, 0.2333, 10.3163, 58.7097, 1.3041],
    [6.9053, 5.2034, 1.4379, 1.5863, 1.4679, 22.2151, 0.2536, 56.172, 0.8669],
    [3.0485, 2.2868, 1.5463, 0.867, 13.2771, 5.7011, 0.3239, 32.9089, 0.2508],
    [12.2126, 3.1322, 2.0125, 1.1663, 0.0057, 9.8933, 28.9975, 0.5826, -11.529],
    [2.31, 1.02, 1.5886, 0.865, 20.8439, 10.2075, 0.5687, 51.6512, 0.2156],
])


def inputs(n_ref, n_atoms):
    rows = []
    for h in range(30):
        for k in range(30):
            for l in range(30):
                if h + k + l == 0:
                    continue
                if (k == 0 and l == 0 and h % 2) or (h == 0 and l == 0 and k % 2) or (h == 0 and k == 0 and l % 2):
                    continue
                rows.append((0.5 * math.sqrt(h * h / 100.0 + k * k / 144.0 + l * l / 196.0), h, k, l))
    rows.sort(key=lambda r: r[0])  # stable: ties keep h, k, l order
    rows = rows[:n_ref]
    hkl = np.array([r[1:] for r in rows], float)
    s = np.array([r[0] for r in rows])
    fo = 1.0 + (hkl[:, 0] + 2 * hkl[:, 1] + 3 * hkl[:, 2]) % 7
    x = np.array([[(0.1 + 0.61803 * (j + 1) * k) % 1.0 for k in (1, 2, 3)] for j in range(n_atoms)])
    c = COEF[[j % 5 for j in range(n_atoms)]]
    s2 = s * s
    f = (c[None, :, 0:4] * np.exp(-c[None, :, 4:8] * s2[:, None, None])).sum(axis=2) + c[None, :, 8]
    f = f * np.exp(-0.5 * s2)[:, None]  # Biso 0.5
    hr = np.einsum("ni,oij->noj", hkl, OPS_R)  # h R, per operator
    ht = hkl @ OPS_T.T                        # h . t
    return fo, f, hr, ht, x


def cost(fo, fc):
    sc = fo.sum() / fc.sum()
    return 100.0 * np.abs(fo - sc * fc).sum() / fo.sum()


def full(fo, f, hr, ht, x):
    g = np.exp(2j * np.pi * (np.einsum("noj,aj->noa", hr, x) + ht[:, :, None])).sum(axis=1)
    return cost(fo, np.abs((f * g).sum(axis=1))), g


def one_atom(fo, f, hr, ht, x, g, a):
    g[:, a] = np.exp(2j * np.pi * (hr @ x[a] + ht)).sum(axis=1)
    return cost(fo, np.abs((f * g).sum(axis=1)))


def seconds(fn, minimum=0.2):
    n, t0 = 0, time.process_time()
    while True:
        fn()
        n += 1
        dt = time.process_time() - t0
        if dt >= minimum and n >= 3:
            return dt / n


def numpy_round():
    rows = {}
    for nr in REFLECTIONS:
        for na in ATOMS:
            fo, f, hr, ht, x = inputs(nr, na)
            _, g = full(fo, f, hr, ht, x)
            xs = x.copy()

            def move():
                xs[0, 0] = (xs[0, 0] + 0.01) % 1.0
                return one_atom(fo, f, hr, ht, xs, g, 0)

            rows[(nr, na)] = (seconds(lambda: full(fo, f, hr, ht, x)), seconds(move))
    return rows


def module_round(binary):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.2"], check=True,
                         capture_output=True, text=True).stdout
    res = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit("benchmark failed: %s: %s" % (b["name"], b.get("error_message")))
        name, nr, na = b["name"].split("/")[:3]
        sec = b["cpu_time"] * {"us": 1e-6, "ms": 1e-3, "ns": 1e-9}[b["time_unit"]]
        res[(name, int(nr), int(na))] = sec
    return res


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--target", type=float, default=5.0)
    ap.add_argument("--growth", type=float, default=2.0)
    ap.add_argument("--rounds", type=int, default=2)
    args = ap.parse_args()
    build = os.environ.get("QV_BUILD", "build-bench")
    binary = os.path.join(build, "optimiser", "structure_optimiser", "bench", "structure_optimiser_bench")
    if not os.path.exists(binary):
        sys.exit("no benchmark program at %s: build the target structure_optimiser_bench" % binary)
    peers, ours = [], []
    for _ in range(args.rounds):
        peers.append(numpy_round())
        ours.append(module_round(binary))
    peer = {k: tuple(min(r[k][i] for r in peers) for i in range(2)) for k in peers[0]}
    mod = {k: min(r[k] for r in ours) for k in ours[0]}
    failed = False
    print("%6s %5s %12s %12s %7s %12s %12s %7s %14s" % ("nref", "atoms", "full us", "numpy us", "ratio", "single us",
                                                        "numpy us", "ratio", "ns/(ref x op)"))
    for na in ATOMS:
        per = []
        for nr in REFLECTIONS:
            f_us, s_us = mod[("BM_Full_Path", nr, na)], mod[("BM_Single_Path", nr, na)]
            pf, ps = peer[(nr, na)]
            rf, rs = pf / f_us, ps / s_us
            per.append(f_us / (nr * 4))
            print("%6d %5d %12.2f %12.2f %7.1f %12.2f %12.2f %7.1f %14.2f" %
                  (nr, na, f_us * 1e6, pf * 1e6, rf, s_us * 1e6, ps * 1e6, rs, f_us / (nr * 4) * 1e9))
            for what, r in (("full", rf), ("single", rs)):
                if r < args.target:
                    print("  %d reflections, %d atoms: the %s path %.1f times numpy, below %.1f" %
                          (nr, na, what, r, args.target))
                    failed = True
        growth = max(per) / min(per)
        if growth > args.growth:
            print("  %d atoms: the time per reflection x operator grows %.2f times, beyond %.2f" %
                  (na, growth, args.growth))
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
