#!/usr/bin/python3
"""Reference pair lists of Kelmora's calculation mode.

The distance groups of every pair kind that a run of "calcp" lists, found
without the program's code:
  - fcc nickel by numpy brute force over the four atoms of the cell and a box
    of lattice translations;
  - rutile TiO2 by cctbx: the cell's neighbours of every asymmetric-unit atom
    from crystal.neighbors_fast_pair_generator, collected in a pair_asu_table.
The first atom of a pair runs over the asymmetric unit, the second over the
cell and all translations; a pair counts when 0.1 <= d <= R, R = rmax + the
longest body diagonal of the cell. Per kind (the two labels, in atom order),
pairs sorted by distance form groups: a group takes the pairs whose
NINT(10000 d) differs from its first pair's by less than
nmerge = NINT(5000 dr);
its multiplicity sums the site multiplicity m of the first atom of every
pair (cctbx's site multiplicity for rutile, 4 for nickel on 4a).
Only groups below rmax - 0.01 A are written: the program takes translations
up to R only, so a pair beyond rmax whose atoms lie far apart in the cell
may be missing from its list (the G(r) of the grid needs none of them).

Writes pairs_reference.txt beside this script: one line a group,
  case  label  Rij  mult
--check compares instead and exits 1 on a difference.
"""
import itertools
import math
import os
import sys

import numpy as np

try:
    from cctbx import crystal, xray
    from cctbx.array_family import flex
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "pairs_reference.txt")


def nint(x):
    return int(math.floor(abs(x) + 0.5)) * (1 if x >= 0 else -1)


def orth_matrix(a, b, c, alpha, beta, gamma):
    ca, cb, cg = (math.cos(math.radians(t)) for t in (alpha, beta, gamma))
    sg = math.sin(math.radians(gamma))
    v = math.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    return np.array([[a, b * cg, c * cb], [0, b * sg, c * (ca - cb * cg) / sg], [0, 0, c * v / sg]])


def dmax_of(m):
    return max(np.linalg.norm(m @ np.array(d)) for d in [(1, 1, 1), (-1, 1, 1), (1, -1, 1), (1, 1, -1)])


def groups(pairs, dr, limit):
    """pairs: {label: [(d, m_i), ...]} -> [(label, Rij, mult)]"""
    nmerge = nint(5000 * dr)
    out = []
    for label in pairs:
        rows = sorted(pairs[label])
        k = 0
        while k < len(rows):
            b0 = nint(10000 * rows[k][0])
            mult = 0
            while k < len(rows) and abs(nint(10000 * rows[k][0]) - b0) < nmerge:
                mult += rows[k][1]
                k += 1
            if b0 / 10000 < limit - 0.01:
                out.append((label, b0 / 10000, mult))
    return out


def nickel():
    # Calculation mode with PDF_RANGE 0.0 0.001 0.5: r from 0.1 to 20.0, dr 0.01.
    a, rmax, dr = 3.524, 20.0, 0.01
    m = orth_matrix(a, a, a, 90, 90, 90)
    rcut = rmax + dmax_of(m)
    fcc = np.array([[0, 0, 0], [0, 0.5, 0.5], [0.5, 0, 0.5], [0.5, 0.5, 0]])
    n = int(math.ceil(rcut / a)) + 1
    t = np.array(list(itertools.product(range(-n, n + 1), repeat=3)), dtype=float)
    cart = (t[:, None, :] + fcc[None, :, :]).reshape(-1, 3) @ m.T
    d = np.linalg.norm(cart, axis=1)
    d = d[(d >= 0.1) & (d <= rcut)]
    return groups({"Ni1-Ni1": [(x, 4) for x in d]}, dr, rmax)


def rutile():
    # Calculation mode with PDF_RANGE 1.0 0.01 10.0: dr 0.01, rmax 10.
    cell, rmax, dr = (4.5937, 4.5937, 2.9587, 90, 90, 90), 10.0, 0.01
    m = orth_matrix(*cell)
    rcut = rmax + dmax_of(m)
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P 42/m n m")
    atoms = [("Ti", (0.0, 0.0, 0.0)), ("O", (0.3048, 0.3048, 0.0))]
    xs = xray.structure(crystal_symmetry=cs,
                        scatterers=flex.xray_scatterer([xray.scatterer(l, s) for l, s in atoms]))
    mult = [s.multiplicity() for s in xs.scatterers()]
    asu = xs.asu_mappings(buffer_thickness=rcut)
    table = crystal.pair_asu_table(asu)
    for pair in crystal.neighbors_fast_pair_generator(asu, distance_cutoff=rcut, minimal=False):
        table.add_pair(pair)
    uc, sites = xs.unit_cell(), xs.sites_frac()
    pairs = {}
    for i, row in enumerate(table.table()):
        for j, sym_groups in row.items():
            label = "-".join(atoms[k][0] for k in sorted((i, j)))
            for g in sym_groups:
                for j_sym in g:
                    rt = asu.get_rt_mx(i_seq=i, i_sym=0).inverse().multiply(asu.get_rt_mx(i_seq=j, i_sym=j_sym))
                    d = uc.distance(sites[i], rt * sites[j])
                    if 0.1 <= d <= rcut:
                        pairs.setdefault(label, []).append((d, mult[i]))
    order = ["Ti-Ti", "Ti-O", "O-O"]
    return groups({k: pairs[k] for k in order}, dr, rmax)


def lines():
    out = ["# case label Rij mult  (gen_pairs_reference.py)"]
    for case, rows in (("nickel", nickel()), ("rutile", rutile())):
        out += ["%s %s %.4f %d" % (case, label, r, m) for label, r, m in rows]
    return out


def main():
    text = "\n".join(lines()) + "\n"
    if "--check" in sys.argv:
        with open(OUT) as f:
            if f.read() != text:
                print("pairs_reference.txt differs from what the script computes")
                return 1
        print("pairs_reference.txt reproduced")
        return 0
    with open(OUT, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
