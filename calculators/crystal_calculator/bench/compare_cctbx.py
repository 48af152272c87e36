#!/usr/bin/python3
"""Runs the unique-reflection benchmark (its path is the argument) and, in
the same run, the same lists made by cctbx: miller.build_set (Friedel pairs
merged, absences out), its 1/d and multiplicities, a numpy sort by 1/d and
the rows written with numpy.savetxt in the file's widths. Prints both times
per list, their ratio (cctbx / ours) and the growth of our cost per
reflection over the range.
"""
import io
import json
import subprocess
import sys
import timeit

import numpy as np
from cctbx import crystal, miller, uctbx

CASES = [
    ("P 1 21/c 1", (5.1, 6.2, 7.3, 90, 103.5, 90), [0.35, 0.76, 1.63]),
    ("F m -3 m", (8.4, 8.4, 8.4, 90, 90, 90), [0.87, 1.9, 4.1]),
]


def cctbx_list(symbol, cell, s_max):
    cs = crystal.symmetry(unit_cell=uctbx.unit_cell(cell), space_group_symbol=symbol)
    ms = miller.build_set(cs, anomalous_flag=False, d_min=1.0 / (2.0 * s_max))
    inv_d = 1.0 / ms.d_spacings().data().as_numpy_array()
    order = np.argsort(inv_d, kind="stable")[:10000]
    idx = ms.indices().as_vec3_double().as_numpy_array().astype(int)[order]
    rows = np.column_stack([idx, ms.multiplicities().data().as_numpy_array()[order], inv_d[order],
                            np.arange(1, len(order) + 1)])
    out = io.StringIO()
    np.savetxt(out, rows, fmt=["%4d", "%4d", "%4d", "%5d", "%10.5f", "%8d"], delimiter="")
    return len(order)


def main():
    bench = sys.argv[1]
    runs = json.loads(subprocess.run([bench, "--benchmark_format=json"], check=True, capture_output=True,
                                     text=True).stdout)["benchmarks"]
    ours = {tuple(int(x) for x in b["name"].split("/")[1:3]): b for b in runs}
    print(f"{'group':12s} {'n':>6s} {'ours us':>10s} {'cctbx us':>10s} {'ratio':>6s} {'ns/refl':>8s}")
    for c, (symbol, cell, smax) in enumerate(CASES):
        per = []
        for j, s in enumerate(smax):
            b = ours[(c, j)]
            t = timeit.Timer(lambda: cctbx_list(symbol, cell, s))
            reps, total = t.autorange()
            theirs = min(t.repeat(3, reps)) / reps * 1e6
            mine = b["real_time"]
            n = int(b["reflections"])
            per.append(mine * 1e3 / n)
            print(f"{symbol:12s} {n:6d} {mine:10.1f} {theirs:10.1f} {theirs / mine:6.2f} {per[-1]:8.1f}")
        print(f"  growth of the cost per reflection over the range: {per[-1] / per[0]:.2f}x")


if __name__ == "__main__":
    main()
