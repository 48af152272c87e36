#!/usr/bin/python3
"""Reference data of the calculator's atomistics options.

positions: the multiplicity of 20 positions in 10 groups from cctbx's
site_symmetry;
polarisation: the ionic polarisation of four small structures, computed
here with numpy from the option's own rules (orbits from cctbx's
sym_equiv_sites, boundary sharing, centres of the signs, dipole and
polarisation), with the structure files the calculator reads (CFL), so the
calculator and this script see the same structures.

Writes atomistics_cctbx.txt, the pol_*.cfl files and pol_perovskite.cif (gemmi) beside this script;
--check compares a fresh run with the committed files.
"""
import math
import os
import sys

import numpy as np
import gemmi
from cctbx import crystal, sgtbx, uctbx

HERE = os.path.dirname(os.path.abspath(__file__))

POSITIONS = [
    ("F m -3 m", (0, 0, 0)), ("F m -3 m", (0.25, 0.25, 0.25)), ("F m -3 m", (0.1234, 0.2345, 0.3456)),
    ("F m -3 m", (0.2, 0.2, 0.2)), ("P m -3 m", (0.5, 0.5, 0)), ("P m -3 m", (0.3, 0, 0)),
    ("I a -3 d", (0.125, 0, 0.25)), ("I a -3 d", (0, 0, 0)), ("P 63/m m c", (1 / 3, 2 / 3, 0.25)),
    ("P 63/m m c", (0, 0, 0)), ("P 63/m m c", (0.1, 0.2, 0.3)), ("P 1 21/c 1", (0, 0, 0)),
    ("P 1 21/c 1", (0.1, 0.2, 0.3)), ("C 1 2/c 1", (0, 0.3, 0.25)), ("I 41/a m d", (0, 0, 0)),
    ("I 41/a m d", (0, 0.25, 0.1)), ("R -3 m", (0, 0, 0.5)), ("R -3 m", (0, 0, 0.3)),
    ("P m m m", (0.5, 0, 0.5)), ("P 4/m", (0, 0.5, 0.2)),
]
CCTBX_NAME = {"I 41/a m d": "I 41/a m d :2", "R -3 m": "R -3 m :H"}

# name: (cell, group, atoms (label, species, x, y, z, charge))
STRUCTURES = {
    "rocksalt": ((5.64, 5.64, 5.64, 90, 90, 90), "F m -3 m",
                 [("Na", "NA", 0, 0, 0, 1.0), ("Cl", "CL", 0.5, 0.5, 0.5, -1.0)]),
    "perovskite": ((3.99, 3.99, 4.03, 90, 90, 90), "P 4 m m",
                   [("Ba", "BA", 0, 0, 0, 2.0), ("Ti", "TI", 0.5, 0.5, 0.52, 4.0),
                    ("O1", "O", 0.5, 0.5, 0.0, -2.0), ("O2", "O", 0.5, 0.0, 0.5, -2.0)]),
    "triclinic": ((4.1, 5.2, 6.3, 81.0, 97.0, 103.0), "P 1",
                  [("K1", "K", 0.1, 0.2, 0.3, 1.0), ("Cs2", "CS", 0.6, 0.1, 0.8, 1.0),
                   ("F1", "F", 0.45, 0.55, 0.2, -1.0), ("Cl2", "CL", 0.8, 0.7, 0.65, -1.0)]),
    "fluorite": ((5.46, 5.46, 5.46, 90, 90, 90), "F m -3 m",
                 [("Ca", "CA", 0, 0, 0, 2.0), ("F", "F", 0.27, 0.27, 0.27, -1.0)]),
}
CORNER = [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (1, 0, 1), (0, 1, 1), (1, 1, 1)]


def expand(orbit, q):
    sites = []
    partners = []
    for p in orbit:
        z = [abs(c) < 1e-5 for c in p]
        adds = []
        if all(z):
            share, adds = q / 8, CORNER
        elif z[0] and z[1]:
            share, adds = q / 4, [(1, 0, 0), (0, 1, 0), (1, 1, 0)]
        elif z[0] and z[2]:
            share, adds = q / 4, [(1, 0, 0), (0, 0, 1), (1, 0, 1)]
        elif z[1] and z[2]:
            share, adds = q / 4, [(0, 1, 0), (0, 0, 1), (0, 1, 1)]
        elif z[0]:
            share, adds = q / 2, [(1, 0, 0)]
        elif z[1]:
            share, adds = q / 2, [(0, 1, 0)]
        elif z[2]:
            share, adds = q / 2, [(0, 0, 1)]
        else:
            share = q
        sites.append((np.array(p), share))
        partners += [(np.array(p) + np.array(d), share) for d in adds]
    return sites + partners


def polarisation(cell, group, atoms):
    uc = uctbx.unit_cell(cell)
    sg = sgtbx.space_group_info(group).group()
    cs = crystal.symmetry(unit_cell=uc, space_group=sg)
    plus, minus, mults = [], [], []
    q_total = 0.0
    for label, _, x, y, z, q in atoms:
        orbit = sgtbx.sym_equiv_sites(crystal.special_position_settings(cs, min_distance_sym_equiv=0.01).site_symmetry((x, y, z))).coordinates()
        orbit = [tuple(((c % 1.0) if (c % 1.0) < 1 - 1e-5 else 0.0) for c in p) for p in orbit]
        if q > 0.01:
            q_total += len(orbit) * q
        sites = expand(orbit, q)
        mults.append(len(sites))
        for p, s in sites:
            (plus if s > 1e-5 else minus).append(p)
    cp, cm = np.mean(plus, axis=0), np.mean(minus, axis=0)
    frac_to_cart = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    d = frac_to_cart @ (q_total * (cp - cm))
    d[np.abs(d) <= 1e-4] = 0.0
    dm = float(np.linalg.norm(d))
    dist = float(np.linalg.norm(frac_to_cart @ (cp - cm)))
    p = 1602.1765 * dm / uc.volume()
    angles = []
    if dm > 1e-5:
        for k in range(3):
            e = frac_to_cart[:, k]
            c = float(np.dot(e, d) / np.linalg.norm(e) / dm)
            angles.append(math.degrees(math.acos(max(-1.0, min(1.0, c)))))
    return cp, cm, dist, dm, p, angles, mults, q_total


def cfl_text(name, cell, group, atoms):
    lines = [f"Title  {name}", "Cell " + " ".join(f"{v:.4f}" for v in cell), f"Spgr  {group}"]
    for label, species, x, y, z, q in atoms:
        lines.append(f"Atom {label:5s} {species:4s} {x:.5f} {y:.5f} {z:.5f} 0.5 1.0 0.0 {q:.3f}")
    return "\n".join(lines) + "\n"


def cif_text(name, cell, group, atoms):
    """The structure as a CIF written by gemmi, the charges as oxidation
    numbers of the atom types (their type symbols carry no charge)."""
    doc = gemmi.cif.Document()
    block = doc.add_new_block(name)
    for tag, v in zip(["a", "b", "c", "alpha", "beta", "gamma"], cell):
        block.set_pair(f"_cell_length_{tag}" if tag in "abc" else f"_cell_angle_{tag}", f"{v:.4f}")
    block.set_pair("_symmetry_space_group_name_H-M", gemmi.cif.quote(group))
    types = {}
    for _, species, *_rest, q in atoms:
        types.setdefault(species.capitalize(), q)
    loop = block.init_loop("_atom_type_", ["symbol", "oxidation_number"])
    for t, q in types.items():
        loop.add_row([t, f"{q:.1f}"])
    loop = block.init_loop("_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z", "B_iso_or_equiv",
                                           "occupancy"])
    for label, species, x, y, z, q in atoms:
        loop.add_row([label, species.capitalize(), f"{x:.5f}", f"{y:.5f}", f"{z:.5f}", "0.5", "1.0"])
    return doc.as_string()


def main():
    files = {}
    out = ["# generated by gen_atomistics.py (cctbx, numpy); do not edit"]
    for group, x in POSITIONS:
        info = sgtbx.space_group_info(CCTBX_NAME.get(group, group))
        sg = info.group()
        ss = sgtbx.site_symmetry(info.any_compatible_unit_cell(volume=1000), sg, x, 0.01)
        out.append(f"position {ss.multiplicity()} {sg.order_z()} {x[0]:.6f} {x[1]:.6f} {x[2]:.6f} {group}")
    for name, (cell, group, atoms) in STRUCTURES.items():
        files[f"pol_{name}.cfl"] = cfl_text(name, cell, group, atoms)
        if name == "perovskite":
            files[f"pol_{name}.cif"] = cif_text(name, cell, group, atoms)
        cp, cm, dist, dm, p, angles, mults, q_total = polarisation(cell, CCTBX_NAME.get(group, group), atoms)
        out.append(f"polarisation {name} " + " ".join(f"{v:.6f}" for v in [*cp, *cm, dist, dm, p, q_total]))
        out.append("mults " + " ".join(map(str, mults)))
        out.append("angles " + " ".join(f"{a:.4f}" for a in angles))
    files["atomistics_cctbx.txt"] = "\n".join(out) + "\n"
    if "--check" in sys.argv:
        bad = [n for n, t in files.items() if open(os.path.join(HERE, n)).read() != t]
        if bad:
            print("differ from a fresh run:", *bad)
            return 1
        return 0
    for n, t in files.items():
        with open(os.path.join(HERE, n), "w") as f:
            f.write(t)
    return 0


if __name__ == "__main__":
    sys.exit(main())
