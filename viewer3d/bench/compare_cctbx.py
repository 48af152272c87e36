#!/usr/bin/python3
"""Times the viewer's equivalent positions of the forty structures of the
tests (the benchmark BM_EquivPositions of viewer3d_bench) and cctbx's
xray.structure.expand_to_p1 on the same atoms, in one run, and prints both
per atom and their ratio.

  /usr/bin/python3 compare_cctbx.py build-bench/viewer3d/bench/viewer3d_bench
"""
import json
import os
import subprocess
import sys
import timeit

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "data"))
from structures40 import STRUCTURES  # noqa: E402

from cctbx import crystal, sgtbx, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402

if len(sys.argv) != 2:
    sys.exit(__doc__)
run = subprocess.run([sys.argv[1], "--benchmark_filter=BM_EquivPositions", "--benchmark_format=json"],
                     capture_output=True, text=True, check=True)
ours = json.loads(run.stdout)["benchmarks"][0]["per_atom"]

singles = []
for name, symbol, cell, atoms in STRUCTURES:
    cs = crystal.symmetry(unit_cell=cell, space_group_info=sgtbx.space_group_info(symbol))
    for label, el, x, y, z in atoms:
        singles.append(xray.structure(crystal_symmetry=cs,
                                      scatterers=flex.xray_scatterer([xray.scatterer(label=label, site=(x, y, z))])))


def expand():
    for s in singles:
        s.expand_to_p1(sites_mod_positive=True)


n = 20
theirs = min(timeit.repeat(expand, number=n, repeat=5)) / n / len(singles)
print("viewer  %.3f us an atom" % (ours * 1e6))
print("cctbx   %.3f us an atom" % (theirs * 1e6))
print("ratio cctbx / viewer %.1f" % (theirs / ours))
