#!/usr/bin/python3
"""Per-atom sorted neighbour distances of a few structures, by brute force:
cctbx expands the asymmetric unit to P1, numpy measures every image within
dmax. Writes neighbours_ref.txt beside this script; --check compares instead.

Line: structure | atom (1-based) | count | distances...
"""
import os
import sys

try:
    import numpy as np
    from cctbx import crystal, xray
except ImportError:
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "neighbours_ref.txt")

# name, Hall symbol, cell, dmax, atoms (label, x, y, z)
STRUCTURES = [
    ("NaCl", "-F 4 2 3", (5.64, 5.64, 5.64, 90, 90, 90), 4.0,
     [("Na", 0, 0, 0), ("Cl", 0.5, 0.5, 0.5)]),
    ("rutile", "-P 4n 2n", (4.594, 4.594, 2.959, 90, 90, 90), 2.5,
     [("Ti", 0, 0, 0), ("O", 0.3048, 0.3048, 0)]),
    ("ZnO", "P 6c -2c", (3.2498, 3.2498, 5.2066, 90, 90, 120), 2.5,
     [("Zn", 1 / 3, 2 / 3, 0), ("O", 1 / 3, 2 / 3, 0.3819)]),
    ("P1", "P 1", (3, 3, 3, 90, 90, 90), 3.05, [("X", 0.1, 0.2, 0.3)]),
]


def distances(cell, sg, dmax, atoms):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol="Hall: " + sg)
    scat = [xray.scatterer(label=a[0], site=a[1:], scattering_type="C") for a in atoms]
    from cctbx.array_family import flex
    p1 = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(scat)).expand_to_p1(
        sites_mod_positive=True)
    orth = np.array(cs.unit_cell().orthogonalization_matrix()).reshape(3, 3)
    sites = np.array([s.site for s in p1.scatterers()])
    t = np.array([(i, j, k) for i in range(-4, 5) for j in range(-4, 5) for k in range(-4, 5)], float)
    rows = []
    for a in atoms:
        x0 = np.array(a[1:], float)
        found = []
        for s in sites:
            d = np.linalg.norm(((s + t) - x0) @ orth.T, axis=1)
            found.extend(d[(d >= 0.001) & (d <= dmax)])
        rows.append(sorted(found))
    return rows


def make():
    lines = ["# structure | atom | count | distances"]
    for name, sg, cell, dmax, atoms in STRUCTURES:
        for i, row in enumerate(distances(cell, sg, dmax, atoms), 1):
            lines.append("%s | %d | %d | %s" % (name, i, len(row), " ".join("%.5f" % d for d in row)))
    return "\n".join(lines) + "\n"


text = make()
if "--check" in sys.argv:
    sys.exit(0 if open(out).read() == text else 1)
open(out, "w").write(text)
