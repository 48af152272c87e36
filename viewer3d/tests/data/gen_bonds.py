#!/usr/bin/python3
"""Writes bonds.txt: for twenty structures (every crystal system, one with
two labels on one site) a bond definition A-B with its limits and, for every
image of A in the home cell, the distances to the images of B (plus the
translations -1, 0, 1 on each axis) that lie in [Dmin, Dmax], found by a
brute-force search with numpy on cctbx's orbits (expand_to_p1) and checked
here against cctbx's crystal.pair_asu_table for the site itself.

The images are those the viewer keeps: reduced into [0, 1), the first (the
site itself) raised to (1e-4, 1e-4, 1e-4) when its components sum below
1e-4, the others component by component to at least 1e-4. When A and B are
one site (within 0.01) only half of the image pairs are searched: their
distances are written for the whole orbit at once ("half").

Run from viewer3d/tests/data: /usr/bin/python3 gen_bonds.py [--check]
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
from structures40 import STRUCTURES  # noqa: E402

try:
    import numpy as np
    from cctbx import crystal, sgtbx, xray
    from cctbx.array_family import flex
except ImportError:
    sys.exit(77)

PICKS = [("p-1_general", "Fe1", "O1"), ("p2m_special", "Mn1", "O1"), ("p21c", "Co1", "Cl1"), ("c2c", "Si1", "O1"),
         ("c2m", "Al1", "O1"), ("pnma", "Ti1", "O1"), ("cmcm", "U1", "Ge1"), ("fddd_2", "S1", "S2"),
         ("immm", "Ni1", "B1"), ("pbca", "C1", "N1"), ("amm2", "Nb1", "O1"), ("p4mmm", "Cu1", "O1"),
         ("rutile", "Ti", "O"), ("i41amd_1", "Ti", "O"), ("r-3m_hex", "Co1", "O1"), ("p3121", "Si1", "O1"),
         ("p63mc", "Zn1", "O1"), ("nacl", "Na", "Cl"), ("pa-3", "Fe1", "S1"), ("mixed_site", "Fe1", "Co1")]
EXTRA = {"mixed_site": ("mixed_site", "P 1 21/c 1", (5.2, 8.1, 9.3, 90, 107, 90),
                        [("Fe1", "Fe", 0.11, 0.22, 0.31), ("Co1", "Co", 0.11, 0.22, 0.31)])}


def orbit(cs, label, site):
    xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer([xray.scatterer(label=label, site=site)]))
    pts = [np.array(s.site) % 1.0 for s in xs.expand_to_p1(sites_mod_positive=True).scatterers()]
    first = np.array(site) % 1.0
    pts.sort(key=lambda p: np.linalg.norm(((p - first) + 0.5) % 1.0 - 0.5))  # the site itself first
    pts = [np.where(np.abs(p - 1.0) < 1e-9, 0.0, p) for p in pts]
    if pts[0].sum() < 1e-4:
        pts[0] = np.array([1e-4] * 3)
    return [pts[0]] + [np.maximum(p, 1e-4) for p in pts[1:]]


def distances(cell, pa, pb):
    M = np.array(cell.orthogonalization_matrix()).reshape(3, 3)
    t = np.array([(i, j, k) for i in (-1, 0, 1) for j in (-1, 0, 1) for k in (-1, 0, 1)], float)
    return [[np.linalg.norm(M @ (a - b - tt)) for b in pb for tt in t] for a in pa]


lines = ["# structure / op / cell / atom / bond A B dmin dmax mode / image x y z: distances; by gen_bonds.py"]
table = {s[0]: s for s in STRUCTURES}
table.update(EXTRA)
for name, A, B in PICKS:
    _, symbol, cellp, atoms = table[name]
    info = sgtbx.space_group_info(symbol)
    cs = crystal.symmetry(unit_cell=cellp, space_group_info=info)
    site = {lab: (x, y, z) for lab, el, x, y, z in atoms}
    pa, pb = orbit(cs, A, site[A]), orbit(cs, B, site[B])
    d_all = distances(cs.unit_cell(), pa, pb)
    flat = sorted(d for row in d_all for d in row if d > 0.01)
    d1 = flat[0]
    # Shells of distances (within 0.01 of each other) up to 1.35 d1; the
    # limit in the middle of the widest gap between two shells.
    shells = []
    for d in flat:
        if d > 1.35 * d1:
            break
        if shells and d - shells[-1][-1] <= 0.01:
            shells[-1].append(d)
        else:
            shells.append([d])
    if len(shells) > 1:
        g, i = max((shells[i + 1][0] - shells[i][-1], i) for i in range(len(shells) - 1))
        dmax = round((shells[i][-1] + shells[i + 1][0]) / 2, 3)
    else:
        dmax = round(shells[0][-1] + 0.1, 3)
    dmin = round(0.9 * d1, 3)
    # cctbx's neighbours of the site A itself.
    xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(
        [xray.scatterer(label=A, site=site[A]), xray.scatterer(label=B, site=site[B])]))
    pat = crystal.pair_asu_table(asu_mappings=xs.asu_mappings(buffer_thickness=dmax + 1))
    pat.add_all_pairs(distance_cutoff=dmax + 0.5)
    ref = sorted(di.distance for di in crystal.calculate_distances(pair_asu_table=pat, sites_frac=xs.sites_frac())
                 if di.i_seq == 0 and di.j_seq == 1 and dmin <= di.distance <= dmax)
    mine = sorted(d for d in d_all[0] if dmin <= d <= dmax and d > 0.01)
    one_site = np.linalg.norm(np.array(site[A]) - np.array(site[B])) <= 0.01
    if not one_site and len(ref) != len(mine):
        sys.exit("%s: cctbx finds %d neighbours, the search %d: %s %s" % (name, len(ref), len(mine), ref, mine))
    lines.append("structure %s" % name)
    for op in info.group():
        lines.append("op %s" % op.as_xyz())
    lines.append("cell %s" % " ".join("%g" % c for c in cellp))
    for lab, el, x, y, z in atoms:
        lines.append("atom %s %s %.7f %.7f %.7f" % (lab, el, x, y, z))
    lines.append("bond %s %s %.3f %.3f %s" % (A, B, dmin, dmax, "half" if one_site else "images"))
    if one_site:
        half = []
        for m1 in range(len(pa)):
            for m2 in range(len(pb)):
                if m2 > m1:
                    continue
                for d in d_all[m1][27 * m2:27 * m2 + 27]:
                    if dmin <= d <= dmax and d > 0.01:
                        half.append(d)
        lines.append("half: %s" % " ".join("%.5f" % d for d in sorted(half)))
    else:
        for p, row in zip(pa, d_all):
            ds = sorted(d for d in row if dmin <= d <= dmax and d > 0.01)
            lines.append("image %.7f %.7f %.7f: %s" % (tuple(p) + (" ".join("%.5f" % d for d in ds),)))
text = "\n".join(lines) + "\n"
target = os.path.join(here, "bonds.txt")
if len(sys.argv) > 1 and sys.argv[1] == "--check":
    sys.exit(0 if open(target).read() == text else 1)
open(target, "w").write(text)
