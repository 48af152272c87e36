#!/usr/bin/python3
"""Times the viewer's bond search and convex hull (BM_FindSceneBonds and
BM_Hull of viewer3d_bench) and, in the same run, cctbx's
crystal.pair_asu_table on the same cells (all pairs up to 2 angstrom) and
scipy's ConvexHull (qhull) on the same points; prints both times and their
ratio. The search is quadratic in the atoms by design (every pair, 27
cells): its time per distance evaluation is printed beside; the hull is
O(n^2) in the points (each insertion scans every face and edge).

  /usr/bin/python3 compare_bonds_hulls.py build-rel/viewer3d/bench/viewer3d_bench
"""
import json
import subprocess
import sys
import timeit

import numpy as np
from cctbx import crystal, sgtbx, xray
from cctbx.array_family import flex
from scipy.spatial import ConvexHull

if len(sys.argv) != 2:
    sys.exit(__doc__)


class Lcg:
    def __init__(self, seed):
        self.s = seed

    def next(self):
        self.s = (1103515245 * self.s + 12345) % (1 << 31)
        return self.s % 600001 - 300000


def cell_of(n):
    g = Lcg(n)
    a = (n / 0.05) ** (1 / 3)
    cs = crystal.symmetry(unit_cell=(a, a, a, 90, 90, 90), space_group_info=sgtbx.space_group_info("P 1"))
    sc = flex.xray_scatterer()
    for i in range(n):
        site = tuple((g.next() + 300000) / 600001 for _ in range(3))
        sc.append(xray.scatterer(label="%s%d" % ("O" if i % 2 else "C", i), site=site))
    return xray.structure(crystal_symmetry=cs, scatterers=sc)


def shell(n):
    g = Lcg(7 + n)
    pts = []
    while len(pts) < n:
        x, y, z = g.next(), g.next(), g.next()
        if 2.5e5 ** 2 <= x * x + y * y + z * z <= 3e5 ** 2:
            pts.append([np.float32(c) / np.float32(1e5) for c in (x, y, z)])
    return np.array(pts, dtype=np.float64)


def best(f, n):
    return min(timeit.repeat(f, number=n, repeat=5)) / n


run = subprocess.run([sys.argv[1], "--benchmark_filter=BM_FindSceneBonds|BM_Hull", "--benchmark_format=json"],
                     capture_output=True, text=True, check=True)
ours = {b["name"]: b for b in json.loads(run.stdout)["benchmarks"]}
print("%-26s %12s %12s %8s %16s" % ("case", "viewer us", "peer us", "ratio", "viewer ns/dist"))
for n in (10, 100, 1000):
    b = ours["BM_FindSceneBonds/%d" % n]
    mine = b["real_time"]
    xs = cell_of(n)

    def pairs():
        t = crystal.pair_asu_table(asu_mappings=xs.asu_mappings(buffer_thickness=2.0))
        t.add_all_pairs(distance_cutoff=2.0)

    theirs = best(pairs, 3 if n == 1000 else 20) * 1e6
    print("%-26s %12.1f %12.1f %8.2f %16.2f" % ("bonds %d atoms (cctbx)" % n, mine, theirs, theirs / mine,
                                               b["per_distance"] * 1e9))
for n in (6, 12, 30, 100, 300, 1000):
    mine = ours["BM_Hull/%d" % n]["real_time"]
    pts = shell(n)
    theirs = best(lambda: ConvexHull(pts), 50) * 1e6
    print("%-26s %12.1f %12.1f %8.2f" % ("hull %d points (qhull)" % n, mine, theirs, theirs / mine))
