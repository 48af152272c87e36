#!/usr/bin/python3
"""Times the numpy reference of the per-site steps on the sites of
bench_site_steps.cpp and, in the same run, the Google Benchmark program,
then prints the ratio of their times per site and how the program's time
per site scales from 1 to 250 sites.

The reference, per site of general positions of F m -3 m (48 atoms at
Gamma, 16 at X): GAMMA(g) built for every operator of G_k from its
definition (image atom, returning vector, exp(-2 pi i k.a), det(R) R), the
isotypic projections P = (d/N) sum_g conj(chi(g)) GAMMA(g) on the irreps of
the twisted group algebra (irreps_reference.py; computed once, as the
program computes its irreps once), and an independent set of each
projection's columns by the singular-value decomposition.

Usage: /usr/bin/python3 bench_numpy_sites.py <site_steps_bench> [sites ...]
(the program is started by its argument vector, never through a shell).
"""
import json
import os
import subprocess
import sys
import time
from fractions import Fraction as Q

try:
    import numpy as np
    from cctbx import sgtbx  # noqa: F401
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "data"))
from irreps_reference import Group, Twisted_Algebra, mat  # noqa: E402

HALL = "-F 4 2 3"


def positions(n):
    # The same sequence as the benchmark program, to its six decimals.
    return [tuple(Q("%.6f" % v) for v in (0.013 + 0.0037 * i, 0.271 + 0.0011 * i, 0.409 - 0.0013 * i)) for i in range(n)]


def apply(r, t, x):
    return tuple(sum(r[3 * i + j] * x[j] for j in range(3)) + t[i] for i in range(3))


def canonical(p, ltr):
    return min(tuple((a + b) % 1 for a, b in zip(p, c)) for c in ltr)


def sites(group, ops, n_sites, per_position):
    out = []
    for x in positions((n_sites + per_position - 1) // per_position):
        orbit = {canonical(apply(r, t, x), group.ltr) for r, t in zip(group.rot, group.trans)}
        while orbit and len(out) < n_sites:
            start = min(orbit)
            site = sorted({canonical(apply(group.rot[i], group.trans[i], start), group.ltr) for i in ops})
            orbit -= set(site)
            out.append(site)
    return out


def reference(group, ops, chars, dims, k, atoms):
    n = len(atoms)
    index = {a: m for m, a in enumerate(atoms)}
    gammas = []
    for i in ops:
        r, t = group.rot[i], group.trans[i]
        m3 = mat(r)
        dm = int(round(np.linalg.det(m3))) * m3
        g = np.zeros((3 * n, 3 * n), dtype=complex)
        for j, x in enumerate(atoms):
            y = apply(r, t, x)
            c = canonical(y, group.ltr)
            m = index[c]
            a = [p - q for p, q in zip(atoms[m], y)]
            g[3 * m:3 * m + 3, 3 * j:3 * j + 3] = np.exp(-2j * np.pi * float(sum(u * v for u, v in zip(k, a)))) * dm
        gammas.append(g)
    stack = np.array(gammas)
    total = 0
    for chi, d in zip(chars, dims):
        p = (d / len(ops)) * np.tensordot(chi.conj(), stack, axes=1)
        s = np.linalg.svd(p, compute_uv=False)
        total += int(np.sum(s > 1e-6 * max(1.0, s[0])))
    assert total == 3 * n
    return total


def numpy_per_site(k, n_sites, per_position):
    group = Group(HALL)
    ta = Twisted_Algebra(group, k)
    irreps = ta.irreps()
    chars = [np.array([np.trace(m) for m in d]) for d in irreps]
    dims = [d[0].shape[0] for d in irreps]
    todo = sites(group, ta.idx, n_sites, per_position)
    start = time.perf_counter()
    for atoms in todo:
        reference(group, ta.idx, chars, dims, ta.k, atoms)
    return (time.perf_counter() - start) / len(todo), len(todo[0])


def program_per_site(program):
    out = subprocess.run([program, "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    res = {}
    for b in json.loads(out)["benchmarks"]:
        name, arg = b["name"].split("/")[:2]
        unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
        res[(name, int(arg))] = b["real_time"] * unit / b["sites"]
    return res


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    prog = program_per_site(sys.argv[1])
    cases = [("BM_Gamma", (0, 0, 0), 1, [1, 25, 250]), ("BM_X", (0, 0, 1), 3, [1, 25, 249])]
    for name, k, per, counts in cases:
        ref, atoms = numpy_per_site(k, 25, per)
        times = [prog[(name, n)] for n in counts]
        print("%s: %d atoms a site; numpy %.2f ms a site; program %s ms a site (1, 25, %d sites)"
              % (name, atoms, ref * 1e3, ", ".join("%.3f" % (t * 1e3) for t in times), counts[-1]))
        print("    program ahead of numpy: %.1fx; time per site from 1 to %d sites: %.2fx"
              % (ref / times[1], counts[-1], times[-1] / times[0]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
