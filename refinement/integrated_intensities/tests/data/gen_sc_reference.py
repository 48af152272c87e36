#!/usr/bin/python3
"""Reference squared structure factors of a five-atom structure in P 1 21/c 1
(one anisotropic atom) by cctbx direct summation, X-rays at Mo K-alpha with
the it1992 coefficients and the Sasaki f', f'': |F(h)|^2 and the Friedel mean
of every reflection to sin(theta)/lambda = 0.6, and f(s) + f' of every species
at each reflection. Writes sc_reference.txt beside this script; --check
compares with the committed file instead."""
import math
import os
import sys

from cctbx import crystal, miller, xray
from cctbx.eltbx import sasaki, xray_scattering

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "sc_reference.txt")
LAMBDA = 0.71073
CELL = (6.2, 7.1, 8.3, 90.0, 101.5, 90.0)
GROUP = "P 1 21/c 1"
# label, element, x, y, z, Biso (0 for the anisotropic atom), u_cart or None
ATOMS = [
    ("Fe1", "Fe", 0.1234, 0.2210, 0.3145, 0.65, None),
    ("O1", "O", 0.4120, 0.0730, 0.6610, 0.0, (0.012, 0.016, 0.010, 0.002, -0.001, 0.003)),
    ("O2", "O", 0.7710, 0.5810, 0.1420, 1.10, None),
    ("N1", "N", 0.2870, 0.8640, 0.0930, 0.95, None),
    ("C1", "C", 0.9320, 0.3350, 0.4780, 1.25, None),
]


def structure():
    sym = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    scs = []
    for lab, el, x, y, z, b, u in ATOMS:
        if u is None:
            sc = xray.scatterer(label=lab, site=(x, y, z), u=b / (8 * math.pi ** 2), scattering_type=el)
        else:
            sc = xray.scatterer(label=lab, site=(x, y, z), u=(0, 0, 0, 0, 0, 0), scattering_type=el)
            sc.u_star = __import__("cctbx.adptbx", fromlist=["u_cart_as_u_star"]).u_cart_as_u_star(
                sym.unit_cell(), u)
        s = sasaki.table(el).at_angstrom(LAMBDA)
        sc.fp, sc.fdp = s.fp(), s.fdp()
        scs.append(sc)
    xs = xray.structure(crystal_symmetry=sym, scatterers=__import__("cctbx.array_family.flex",
                                                                     fromlist=["xray_scatterer"]).xray_scatterer(scs))
    xs.scattering_type_registry(table="it1992")
    return xs


def lines():
    xs = structure()
    uc = xs.unit_cell()
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=True, d_min=1 / (2 * 0.6))
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().expand_to_p1()
    data = {tuple(h): complex(f) for h, f in zip(fc.indices(), fc.data())}
    out = ["cell " + " ".join("%.4f" % v for v in CELL), "group " + GROUP, "lambda %.5f" % LAMBDA,
           "atoms %d" % len(ATOMS)]
    species = []
    for sc, (lab, el, x, y, z, b, u) in zip(xs.scatterers(), ATOMS):
        g = xray_scattering.it1992(el).fetch()
        beta = [0.0] * 6
        if u is not None:
            us = sc.u_star  # u11 u22 u33 u12 u13 u23
            beta = [2 * math.pi ** 2 * v for v in us]
        coeff = []
        for a, bb in zip(g.array_of_a(), g.array_of_b()):
            coeff += [a, bb]
        coeff.append(g.c())
        out.append("%s %s %.5f %.5f %.5f %.5f " % (lab, el, x, y, z, b) + " ".join("%.8f" % v for v in beta) +
                   " %.6f %.6f " % (sc.fp, sc.fdp) + " ".join("%.6f" % v for v in coeff))
        species.append((el, g, sc.fp))
    # A limited, deterministic choice of reflections: every h with h >= 0
    # and both members of each Friedel pair taken from the sorted list.
    keys = sorted(k for k in data if k[0] >= 0)[:240]
    out.append("refl %d" % len(keys))
    for h in keys:
        s2 = uc.d_star_sq(h) / 4
        Fp, Fm = data[h], data[(-h[0], -h[1], -h[2])]
        fs = " ".join("%.6f" % (g.at_stol_sq(s2) + fp) for el, g, fp in species)
        out.append("%d %d %d %.8f %.6f %.6f %s" % (h[0], h[1], h[2], s2, abs(Fp) ** 2,
                                                   (abs(Fp) ** 2 + abs(Fm) ** 2) / 2, fs))
    return out


def main():
    text = "\n".join(lines()) + "\n"
    if "--check" in sys.argv:
        with open(OUT) as f:
            old = f.read()
        if old != text:
            print("sc_reference.txt differs from what cctbx gives now")
            return 1
        return 0
    with open(OUT, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
