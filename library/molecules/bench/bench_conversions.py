#!/usr/bin/python3
"""Runs the conversions benchmark (the path of molecules_conversions_bench
is the argument) and times the numpy reference of
tests/data/molecule_reference.py on the same molecules in the same run:
prints the cost per atom (per atom pair for the connectivity) of each side,
their ratio, and the growth of the library's cost per atom from 10 to 1000
atoms.
"""
import json
import os
import subprocess
import sys
import timeit

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data"))
import molecule_reference as ref  # noqa: E402

CELL = (7.1, 8.3, 9.7, 78.0, 84.0, 101.0)


def zmatrix(n):
    i = np.arange(1, n + 1)
    z = np.column_stack([np.full(n, 1.5), 109.5 + i % 7, (37 * i) % 360 - 180.0])
    k = np.column_stack([np.where(i > 1, i - 1, 0), np.where(i > 2, i - 2, 0), np.where(i > 3, i - 3, 0)])
    return dict(kind="Z", placed=True, has_conn=True, has_euler=False, atype="E", angles=ref.f32([30, 50, -70]),
                centre=ref.f32([0.3, 0.6, 0.1]), euler=np.zeros((3, 3)), labels=["C%d" % v for v in i],
                types=["C"] * n, X=ref.f32(z), K=k)


def numpy_side(n):
    z = zmatrix(n)
    c = ref.z2c(z)
    c["K"] = z["K"]
    f = ref.c2f(c, CELL)
    work = {"Zmatrix_to_Cartesian": lambda: ref.z2c(z),
            "Cartesian_to_Fractional": lambda: ref.c2f(c, CELL),
            "Cartesian_to_Spherical": lambda: ref.c2s(c),
            "Fractional_to_Zmatrix": lambda: ref.c2z(ref.f2c(f, CELL), CELL),
            "Connectivity": lambda: ref.connectivity(c)}
    out = {}
    for name, fn in work.items():
        reps = max(1, 2000 // n) if name != "Connectivity" else 1
        out[name] = min(timeit.repeat(fn, number=reps, repeat=3)) / reps
    return out


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: bench_conversions.py <molecules_conversions_bench>")
    # The fastest of five repetitions: the machine is shared.
    out = subprocess.run([sys.argv[1], "--benchmark_format=json", "--benchmark_repetitions=5"], check=True,
                         capture_output=True, text=True).stdout
    ours = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name, n = b["name"].split("/")[0][3:], int(b["name"].split("/")[1])
        unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        key = (name, n)
        ours[key] = min(ours.get(key, float("inf")), b["real_time"] * unit)
    sizes = sorted({n for _, n in ours})
    theirs = {n: numpy_side(n) for n in sizes}
    print("%-24s %6s %14s %14s %8s" % ("conversion", "atoms", "ours s/unit", "numpy s/unit", "ratio"))
    for name in ["Zmatrix_to_Cartesian", "Cartesian_to_Fractional", "Cartesian_to_Spherical",
                 "Fractional_to_Zmatrix", "Connectivity"]:
        per = {}
        for n in sizes:
            units = n * n if name == "Connectivity" else n
            a, b = ours[(name, n)] / units, theirs[n][name] / units
            per[n] = a
            print("%-24s %6d %14.3e %14.3e %8.1f" % (name, n, a, b, b / a))
        print("%-24s growth of the cost per %s, %d to %d atoms: %.2f" % (
            "", "pair" if name == "Connectivity" else "atom", sizes[0], sizes[-1], per[sizes[-1]] / per[sizes[0]]))


if __name__ == "__main__":
    main()
