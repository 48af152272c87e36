#!/usr/bin/python3
"""Random structures for the neighbour-search benchmark (cctbx's
random_structure: 12 cubic angstroms per atom, atoms at least 1.5 angstrom
apart), P 1 and P 21/c with 25, 100 and 400 atoms in the asymmetric unit.
Writes bench_structures.txt beside this script.

With --time, times cctbx's crystal.neighbors_fast_pair_generator at 3.2
angstrom on the committed structures instead (seconds per full pair search,
best of five), for comparison with the benchmark of the brute-force search.

File: per structure a line "name hall n a b c alpha beta gamma", then n
lines "x y z".
"""
import os
import sys
import time

try:
    from cctbx import crystal, sgtbx, xray
    from cctbx.array_family import flex
    from cctbx.development import random_structure
except ImportError:
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "bench_structures.txt")


def make():
    flex.set_random_seed(2026)
    import random
    random.seed(2026)
    lines = []
    for hall, tag in (("P 1", "P1"), ("-P 2ybc", "P21c")):
        for n in (25, 100, 400):
            xs = random_structure.xray_structure(sgtbx.space_group_info("Hall: " + hall), elements=["C"] * n,
                                                 volume_per_atom=12, min_distance=1.5)
            p = xs.unit_cell().parameters()
            lines.append("%s_%d %s %d %.4f %.4f %.4f %.3f %.3f %.3f" % ((tag, n, hall.replace(" ", "_"), n) + p))
            for s in xs.scatterers():
                lines.append("%.6f %.6f %.6f" % s.site)
    return "\n".join(lines) + "\n"


def read():
    rows = open(out).read().split("\n")
    k = 0
    while k < len(rows) and rows[k]:
        head = rows[k].split()
        n = int(head[2])
        cell = tuple(float(v) for v in head[3:9])
        sites = [tuple(float(v) for v in rows[k + 1 + i].split()) for i in range(n)]
        yield head[0], head[1].replace("_", " "), cell, sites
        k += n + 1


def time_cctbx():
    for name, hall, cell, sites in read():
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol="Hall: " + hall)
        xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(
            [xray.scatterer(label="C%d" % i, site=s, scattering_type="C") for i, s in enumerate(sites)]))
        best = None
        for _ in range(5):
            t0 = time.perf_counter()
            am = xs.asu_mappings(buffer_thickness=3.2)
            pairs = crystal.neighbors_fast_pair_generator(am, distance_cutoff=3.2).count_pairs()
            dt = time.perf_counter() - t0
            best = dt if best is None else min(best, dt)
        print("%-10s pairs %7d  cctbx %.6f s" % (name, pairs, best))


if "--time" in sys.argv:
    time_cctbx()
else:
    open(out, "w").write(make())
