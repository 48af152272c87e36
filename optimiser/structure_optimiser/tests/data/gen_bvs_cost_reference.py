#!/usr/bin/python3
"""Reference values of the optimiser's bond-valence, Coulomb and
coordination terms for rutile-type TiO2 and an ilmenite-type MgTiO3, from
cctbx's neighbour search within dmax and the first parameter line of each
cation-anion pair in shared/reference/bond_valence/bvparm2011.cif.

Per atom i of the asymmetric unit, over its neighbours j within dmax:
  bonded: opposite charge signs and d <= 1.2 (r_i + r_j); BVS_i = sum of
    exp((R0 - d)/B), E_i = their number;
  repulsion: equal charge signs, q_i q_j / d + ((r_i + r_j) / d)^18;
  C5 = 100 sum_i |BVS_i - |q_i|| m_i / sum_i m_i   (m the site multiplicity)
  C6 = sum of the repulsion over every i and j
  C8 = 100 / sum_i N_i x sum_i |N_i - E_i|   (N the expected coordination)
Radii: the element table's ionic radii Ti4+ 0.68, Mg2+ 0.65, and O2- 1.40.

Writes bvs_cost_reference.txt; --check compares with the committed file.
"""
import os
import sys

from cctbx import crystal, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "library", "spacegroups", "tests", "data"))
from shared_reference import reference_file  # noqa: E402
RADIUS = {"Ti": 0.68, "Mg": 0.65, "O": 1.40}
CHARGE = {"Ti": 4, "Mg": 2, "O": -2}

STRUCTURES = [
    ("rutile", (4.594, 4.594, 2.959, 90, 90, 90), "P 42/m n m", 3.0,
     [("Ti1", "Ti", (0.0, 0.0, 0.0), 4), ("O1", "O", (0.3053, 0.3053, 0.0), 2)]),
    ("geikielite", (5.054, 5.054, 13.898, 90, 90, 120), "R -3", 3.2,
     [("Mg1", "Mg", (0.0, 0.0, 0.3557), 6), ("Ti1", "Ti", (0.0, 0.0, 0.1451), 4),
      ("O1", "O", (0.3174, 0.0206, 0.2466), 3)]),
]


def bv_params():
    path = reference_file("bond_valence/bvparm2011.cif")
    first = {}
    for line in open(path, encoding="latin-1"):
        w = line.split()
        if len(w) >= 6 and w[2] == "O" and w[3] == "-2" and w[0] in ("Ti", "Mg") and w[1] in ("4", "2"):
            key = (w[0], int(w[1]))
            if key not in first:
                first[key] = (float(w[4]), float(w[5]))
    return first


def compute(cellp, group, dmax, sites, params):
    cs = crystal.symmetry(unit_cell=cellp, space_group_symbol=group)
    scs = [xray.scatterer(label=l, site=x, scattering_type=e) for l, e, x, _ in sites]
    xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(scs))
    pat = xs.pair_asu_table(distance_cutoff=dmax)
    bvs = [0.0] * len(sites)
    eff = [0] * len(sites)
    rep = 0.0
    for info in crystal.calculate_distances(pat, xs.sites_frac(), skip_j_seq_less_than_i_seq=False):
        i, j, d = info.i_seq, info.j_seq, info.distance
        ei, ej = sites[i][1], sites[j][1]
        qi, qj = CHARGE[ei], CHARGE[ej]
        r = RADIUS[ei] + RADIUS[ej]
        if (qi < 0) == (qj < 0):
            rep += qi * qj / d + (r / d) ** 18
        elif d <= 1.2 * r:
            cat = ei if qi > 0 else ej
            r0, b = params[(cat, CHARGE[cat])]
            bvs[i] += 2.718281828459045 ** ((r0 - d) / b)
            eff[i] += 1
    mult = [xs.site_symmetry_table().get(i).multiplicity() for i in range(len(sites))]
    c5 = 100 * sum(abs(bvs[i] - abs(CHARGE[s[1]])) * mult[i] for i, s in enumerate(sites)) / sum(mult)
    expected = [s[3] for s in sites]
    c8 = 100.0 / sum(expected) * sum(abs(n - e) for n, e in zip(expected, eff))
    return c5, rep, c8, bvs, eff


def main():
    params = bv_params()
    out = "# name C5 C6 C8 (expected coordination: rutile 4 2, geikielite 6 4 3) | BVS per atom | effective coordination per atom\n"
    for name, cellp, group, dmax, sites in STRUCTURES:
        c5, c6, c8, bvs, eff = compute(cellp, group, dmax, sites, params)
        out += "%s %.6e %.6e %.6e | %s | %s\n" % (name, c5, c6, c8, " ".join("%.5f" % v for v in bvs),
                                                  " ".join(str(e) for e in eff))
    target = os.path.join(HERE, "bvs_cost_reference.txt")
    if "--check" in sys.argv[1:]:
        if open(target).read() != out:
            print("differ: bvs_cost_reference.txt")
            return 1
        print("reference file reproduced")
        return 0
    with open(target, "w") as fh:
        fh.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
