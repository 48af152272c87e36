#!/usr/bin/python3
"""Reference values for the phase stage of the set-up, from cctbx, periodictable,
numpy and scipy: site multiplicities, site-symmetry orders and orbits; cell
masses, ATZ and densities; cell volumes; local-axes rotations; reciprocal-metric
limits of corner cells.

    /usr/bin/python3 gen_phase_setup_reference.py            # writes phase_setup_reference.txt
    /usr/bin/python3 gen_phase_setup_reference.py --check    # compares with the committed file
"""
import math
import os
import sys

import numpy as np
import periodictable
from cctbx import crystal, sgtbx, uctbx
from scipy.spatial.transform import Rotation

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "phase_setup_reference.txt")

# group as our symbol, as cctbx's symbol, cell, sites
SITES = [
    ("P 21/c", "P 1 21/c 1", (5.1, 6.2, 7.3, 90, 101.5, 90),
     [(0.1234, 0.2345, 0.3456), (0.0, 0.0, 0.0), (0.5, 0.0, 0.5), (1.25, 0.5, 0.5)]),
    ("F m -3 m", "F m -3 m", (5.64, 5.64, 5.64, 90, 90, 90),
     [(0.0, 0.0, 0.0), (1.25, 0.25, 0.25), (0.23, 0.0, 0.0), (0.1, 0.2, 0.3), (0.1, 0.1, 0.3), (0.05, 0.13, 0.27)]),
    ("P 63/m m c", "P 63/m m c", (3.2, 3.2, 5.2, 90, 90, 120),
     [(1 / 3, 2 / 3, 0.25), (1 / 3, 2 / 3, 0.06), (0.17, 0.34, 0.58), (0.1, 0.2, 0.3)]),
    ("R -3 m", "R -3 m :H", (4.9, 4.9, 13.6, 90, 90, 120),
     [(0.0, 0.0, 0.0), (0.0, 0.0, 0.35), (0.17, 0.83, 0.1), (0.1, 0.2, 0.3)]),
    ("I 41/a m d", "I 41/a m d :2", (3.78, 3.78, 9.51, 90, 90, 90),
     [(0.0, 0.75, 0.125), (0.0, 0.25, 0.3), (0.0, 0.2, 0.3), (0.1, 0.2, 0.3)]),
]

# Cell contents: group, cell, atoms (label, species, x, y, z, occ).
CONTENTS = [
    ("NaCl", "F m -3 m", (5.64, 5.64, 5.64, 90, 90, 90),
     [("Na", "NA", 0.0, 0.0, 0.0, 4 / 192), ("Cl", "CL", 0.5, 0.5, 0.5, 4 / 192)]),
    ("Mixed", "P 21/c", (5.1, 6.2, 7.3, 90, 101.5, 90),
     [("Fe1", "FE", 0.1, 0.2, 0.3, 0.3), ("Mn1", "MN", 0.1009, 0.2, 0.3, 0.7),
      ("O1", "O", 0.4, 0.1, 0.2, 1.0), ("O2", "O", 0.0, 0.0, 0.0, 0.5)]),
    ("Half", "P 63/m m c", (3.2, 3.2, 5.2, 90, 90, 120),
     [("Ga", "GA", 1 / 3, 2 / 3, 0.25, 2 / 24 * 0.5), ("O", "O", 1 / 3, 2 / 3, 0.06, 4 / 24 * 0.25)]),
]

SYMBOLS = {"P 21/c": "P 1 21/c 1", "F m -3 m": "F m -3 m", "P 63/m m c": "P 63/m m c"}

# Local axes: cell, axis u (crystal), angle phi (degrees); R rotates by -phi.
AXES = [
    ((5.0, 6.0, 7.0, 90, 90, 90), (0.0, 0.0, 1.0), 30.0),
    ((5.1, 6.2, 7.3, 80, 101.5, 110), (1.0, 1.0, 0.0), 47.5),
    ((3.2, 3.2, 5.2, 90, 90, 120), (1.0, 0.0, 1.0), -120.0),
    ((5.0, 6.0, 7.0, 90, 90, 90), (0.0, 0.0, 0.0), 60.0),
]

# Cell limits: current cell, limited slots {slot: (low, high)}.
LIMITS = [
    ((5.0, 6.0, 7.0, 90, 90, 90), {1: (4.9, 5.1), 2: (5.9, 6.1), 3: (6.9, 7.1), 4: (90, 90), 5: (90, 90), 6: (90, 90)}),
    ((5.0, 6.0, 7.0, 90, 100, 90), {5: (95.0, 105.0)}),
    ((5.0, 6.0, 7.0, 90, 100, 90), {1: (4.8, 5.2), 5: (95.0, 105.0)}),
    ((5.0, 6.0, 7.0, 80, 95, 100), {4: (78.0, 82.0), 6: (99.0, 101.0)}),
]


def mass_of(species):
    sym = species[0] + species[1:2].lower()
    return getattr(periodictable, sym.strip()).mass


def lines():
    out = ["# site: group | x y z | multiplicity | stabiliser order | orbit x y z ; ..."]
    for ours, theirs, cell, sites in SITES:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=theirs)
        for x in sites:
            ss = cs.special_position_settings(min_distance_sym_equiv=0.01).site_symmetry(x)
            orbit = sgtbx.sym_equiv_sites(ss).coordinates()
            out.append("site|%s|%.6f %.6f %.6f|%d|%d|%s" % (
                ours, x[0], x[1], x[2], ss.multiplicity(), len(ss.matrices()),
                ";".join("%.6f %.6f %.6f" % tuple(c) for c in orbit)))
    out.append("# content: name | group | cell | atoms label,species,x,y,z,occ ; ... | mass | atz | density | volume")
    for name, group, cell, atoms in CONTENTS:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=SYMBOLS[group])
        big_m = cs.space_group().order_z()
        sps = cs.special_position_settings(min_distance_sym_equiv=0.01)
        mult = [sps.site_symmetry(a[2:5]).multiplicity() for a in atoms]
        occ1 = atoms[0][5]
        d12 = sum(abs(atoms[0][2 + i] - atoms[1][2 + i]) for i in range(3))
        if len(atoms) > 1 and d12 < 0.001:
            occ1 += atoms[1][5]
        f = big_m * occ1 / mult[0]
        mass = sum(m * (a[5] * big_m / m / f) * mass_of(a[1]) for a, m in zip(atoms, mult))
        vol = cs.unit_cell().volume()
        out.append("content|%s|%s|%s|%s|%.6f|%.6f|%.6f|%.6f" % (
            name, group, " ".join("%.4f" % c for c in cell),
            ";".join("%s,%s,%.6f,%.6f,%.6f,%.8f" % a for a in atoms), mass, f * f * mass, 1.66058 * mass / vol, vol))
    out.append("# axes: cell | u | phi | R row by row")
    for cell, u, phi in AXES:
        uc = uctbx.unit_cell(cell)
        cart = np.array(uc.orthogonalization_matrix()).reshape(3, 3) @ np.array(u)
        n = np.linalg.norm(cart)
        cart = np.array([0.0, 0.0, 1.0]) if n < 1e-30 else cart / n
        r = Rotation.from_rotvec(math.radians(-phi) * cart).as_matrix()
        out.append("axes|%s|%s|%.4f|%s" % (" ".join("%.4f" % c for c in cell), " ".join("%.4f" % c for c in u), phi,
                                            " ".join("%.7f" % v for v in r.reshape(9))))
    out.append("# limits: cell | slot low high ; ... | per slot 1..6 low high of the coefficients")
    for cell, lim in LIMITS:
        lo = list(cell)
        hi = list(cell)
        for s, (a, b) in lim.items():
            lo[s - 1], hi[s - 1] = a, b
        ga = np.array(uctbx.unit_cell(lo).reciprocal_metrical_matrix())  # a*a*, b*b*, c*c*, a*b*, a*c*, b*c*
        gb = np.array(uctbx.unit_cell(hi).reciprocal_metrical_matrix())
        coeffs = lambda g: [g[0], g[1], g[2], 2 * g[5], 2 * g[4], 2 * g[3]]  # A B C D E F
        ca, cb = coeffs(ga), coeffs(gb)
        out.append("limits|%s|%s|%s" % (" ".join("%.4f" % c for c in cell),
                                         ";".join("%d %.4f %.4f" % (s, a, b) for s, (a, b) in sorted(lim.items())),
                                         " ".join("%.8e %.8e" % (min(x, y), max(x, y)) for x, y in zip(ca, cb))))
    return out


def main():
    text = "\n".join(lines()) + "\n"
    if "--check" in sys.argv:
        with open(OUT) as f:
            if f.read() != text:
                print("phase_setup_reference.txt differs from what the script computes")
                return 1
        return 0
    with open(OUT, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
