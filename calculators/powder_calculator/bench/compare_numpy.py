#!/usr/bin/python3
"""Runs the calculator's benchmark (its path is the argument) and, in the
same run, numpy on the same inputs: the profile sum reflection by reflection
over each reflection's window as vectors (the calculator's formula:
TCH widths, NINT(10 eta) window factors, the pseudo-Voigt), and the
supercell expansion as whole arrays (positions, displacements from a
generator of uniform deviates, labels). Prints both times, their ratio
(numpy / ours), our time per reflection x window point and per atom, and
how much that cost grows over the range.
"""
import json
import math
import subprocess
import sys
import timeit

import numpy as np

CG = 2.0 * math.sqrt(math.log(2.0) / math.pi)
KG = 4.0 * math.log(2.0)
CL = 2.0 / math.pi


def window_factor(eta):
    n = int(math.floor(10 * eta + 0.5))
    return 25 if n <= 2 else 45 if n <= 5 else 60 if n <= 7 else 90


def inputs(n, npts):
    step = 0.05 if npts == 2781 else 0.005
    tth = 2.0 + 137.0 * np.arange(n) / (n - 1)
    s = np.sin(np.radians(tth / 2)) / 1.56
    fc = 10.0 + np.arange(n) % 7
    return s, fc, step


def numpy_sum(s, fc, step, u=0.02, v=-0.02, w=0.12, x=0.0015, size=4900.0, lam=1.56):
    """The sum, and the number of reflection x window points evaluated."""
    npts = int(round(139.0 / 0.05)) + 1 if step == 0.05 else int(round(139.045 / 0.005)) + 1
    xs = 1.0 + step * np.arange(npts)
    y = np.zeros(npts)
    c = lam * 180 / math.pi
    evaluated = 0
    for sj, f in zip(s, fc):
        st = sj * lam
        ct = math.sqrt(abs(1 - st * st))
        tt = st / ct
        tth = 2 * math.degrees(math.asin(st))
        hl = x * tt + (c / size) / ct
        hg = math.sqrt((u * tt + v) * tt + w + (c / size) ** 2 / ct ** 2)
        h = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
             + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
        q = hl / h
        eta = max(1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3, 1e-6)
        wf = window_factor(eta)
        i1 = max(int(np.searchsorted(xs, tth - wf * h)) - 1, 0)
        i2 = min(int(np.searchsorted(xs, tth + wf * h)), npts - 1)
        dx = xs[i1:i2 + 1] - tth
        u2 = dx * dx / (h * h)
        y[i1:i2 + 1] += 6 * 0.01 * f * f * 0.5 / (ct * st * st) * (
            (1 - eta) * CG / h * np.exp(-KG * u2) + eta * CL / h / (1 + 4 * u2))
        evaluated += i2 - i1 + 1
    return y, evaluated


def numpy_supercell(n1, n2, n3, rng):
    pos = np.column_stack([(np.arange(10) + 0.5) / 10, np.full(10, 0.3), np.full(10, 0.7)])
    species = np.array(["Ti", "O"] * 5)
    ijk = np.indices((n1, n2, n3)).reshape(3, -1).T
    cells = np.repeat(ijk, 10, axis=0)
    d = (2 * rng.random((len(cells), 3)) - 1) * np.array([0.1 / 4, 0.1 / 5, 0.1 / 6])
    x = (cells + d + np.tile(pos, (len(ijk), 1))) / np.array([n1, n2, n3])
    tags = np.char.add(np.char.add(np.char.zfill(cells[:, 0].astype(str), 2), np.char.zfill(cells[:, 1].astype(str), 2)),
                       np.char.zfill(cells[:, 2].astype(str), 2))
    labels = np.char.add(np.char.add(np.tile(species, len(ijk)), "_"), tags)
    return x, labels


def best(f, repeat):
    return min(timeit.repeat(f, number=1, repeat=repeat))


def main():
    runs = json.loads(subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True, capture_output=True,
                                     text=True).stdout)["benchmarks"]
    ours = {r["name"]: r["real_time"] / 1e3 for r in runs}  # milliseconds -> seconds
    print("%-44s %12s %12s %8s %14s" % ("case", "ours (s)", "numpy (s)", "ratio", "ours per unit"))
    per_point = []
    for n, npts in ((1000, 2781), (10000, 2781), (100000, 2781), (1000, 27810), (10000, 27810), (100000, 27810)):
        s, fc, step = inputs(n, npts)
        _, evaluated = numpy_sum(s, fc, step)
        t = best(lambda: numpy_sum(s, fc, step), 1 if n == 100000 else 3)
        mine = ours["BM_Sum_Powder_Profile/%d/%d" % (n, npts)]
        per_point.append(mine / evaluated)
        print("%-44s %12.5f %12.5f %8.1f %11.2f ns" % ("sum %d reflections, %d points" % (n, npts), mine, t, t / mine,
                                                       1e9 * mine / evaluated))
    print("sum: cost per reflection x window point grows %.2f x over the range" % (max(per_point) / min(per_point)))
    # How the list is had (the benchmark's last argument): 0 kept from the
    # last calculation, 1 fresh as the allocator gives it back, 2 fresh on
    # pages new from the system at every size; "pages" is what those pages
    # cost alone, written once.
    kinds = ((0, "list kept"), (1, "  fresh list, allocator's memory"), (2, "  fresh list, new pages"))
    per_atom = {k: [] for k, _ in kinds}
    per_atom["pages"] = []
    rng = np.random.default_rng(1)
    for size in ((10, 10, 10), (10, 10, 100), (100, 100, 10)):
        atoms = 10 * size[0] * size[1] * size[2]
        t = best(lambda: numpy_supercell(*size, rng), 3)
        print("supercell of %d atoms" % atoms)
        for k, what in kinds:
            mine = ours["BM_Build_Random_Supercell/%d/%d/%d/%d" % (size + (k,))]
            per_atom[k].append(mine / atoms)
            print("%-44s %12.5f %12.5f %8.1f %11.2f ns" % (what, mine, t, t / mine, 1e9 * mine / atoms))
        pages = ours["BM_Fresh_List_Pages/%d" % atoms]
        per_atom["pages"].append(pages / atoms)
        print("%-44s %12.5f %12s %8s %11.2f ns" % ("  its pages alone", pages, "", "", 1e9 * pages / atoms))
    print("supercell: cost per atom grows %.2f x over the range (fresh lists: %.2f x on the allocator's memory, "
          "%.2f x on new pages; the pages alone %.2f x)" %
          tuple(max(per_atom[k]) / min(per_atom[k]) for k in (0, 1, 2, "pages")))

if __name__ == "__main__":
    main()
