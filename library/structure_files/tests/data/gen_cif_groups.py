#!/usr/bin/python3
"""Reference groups of the CIF symbols test_cif_groups.cpp reads, from cctbx.

Each case is a symbol as a CIF writes it (ICSD's origin suffixes S and Z,
R symbols without a suffix on rhombohedral and hexagonal cells, the e-glide
names of the 2016 tables, the subscript screw axes of spglib and pymatgen)
with a cell and one atom. cctbx names the group the writer meant (the
symbol cctbx is given is in the second column: ICSD's S is origin choice 1
and Z origin choice 2, an R symbol on a rhombohedral cell is ':R') and
gives its IT number, its order, the atom's multiplicity (site symmetry on
the cell) and its operators. cif_groups_reference.txt holds, per case:
  case <id>|<symbol written>|<symbol for cctbx>|<a b c alpha beta gamma>|<x y z>|<number> <order> <multiplicity>
  op <operator>        (one line per operator, cctbx's x,y,z form)
--check regenerates into memory and exits 1 when the file differs (77 when
cctbx is missing).
"""
import os
import sys

try:
    from cctbx import sgtbx, uctbx
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT_TXT = os.path.join(HERE, "cif_groups_reference.txt")

# Cells as written in the file (the rounding of each value counts).
CUBIC = "8.08 8.08 8.08 90 90 90"
ORTHO = "5.1 6.2 7.3 90 90 90"
MONO = "5.1 6.2 7.3 90 95 90"
HEX = "4.5 4.5 11.0 90 90 120"
RHOMB = "7 7 7 25 25 25"

CASES = [
    # ICSD origin suffixes.
    ("fd3m_S", "F d -3 m S", "F d -3 m :1", CUBIC, (0, 0, 0)),
    ("fd3m_Z", "F d -3 m Z", "F d -3 m :2", CUBIC, (0, 0, 0)),
    ("pnnn_S", "P n n n S", "P n n n :1", ORTHO, (0, 0, 0)),
    ("pnnn_Z", "P n n n Z", "P n n n :2", ORTHO, (0, 0, 0)),
    ("pnnn_S1", "P n n n S1", "P n n n :1", ORTHO, (0, 0, 0)),
    # R symbols without a suffix: the cell decides the axes.
    ("r3m_rh", "R -3 m", "R -3 m :R", RHOMB, (0, 0, 0.4)),
    ("r3m_rh_round", "R -3 m", "R -3 m :R", "7.0 7.001 7.00 25.0 25.01 24.99", (0, 0, 0.4)),
    ("r3m_not_rh", "R -3 m", "R -3 m :H", "7.0 7.2 7.0 25 25 25", (0, 0, 0.4)),
    ("r3m_hex", "R -3 m", "R -3 m :H", HEX, (0, 0, 0.4)),
    ("r3c_cubic", "R -3 c", "R -3 c :H", "7.0 7.0 7.0 90 90 90", (0, 0, 0.4)),
    ("r3m_rh_colonH", "R -3 m :H", "R -3 m :H", HEX, (0, 0, 0.4)),
    # e-glide names.
    ("cmce", "Cmce", "Cmce", ORTHO, (0, 0, 0)),
    ("cmce_spaced", "C m c e", "C m c e", ORTHO, (0, 0, 0)),
    ("cmme", "C m m e", "C m m e", ORTHO, (0, 0, 0)),
    ("aem2", "A e m 2", "A e m 2", ORTHO, (0, 0, 0.3)),
    ("aea2", "Aea2", "A e a 2", ORTHO, (0, 0, 0.3)),
    ("ccce", "C c c e", "C c c e :2", ORTHO, (0, 0, 0)),
    ("ccce_1", "C c c e :1", "C c c e :1", ORTHO, (0, 0, 0)),
    # Subscript screw axes.
    ("p21c_sub", "P2_1/c", "P 1 21/c 1", MONO, (0, 0, 0)),
    ("p63mmc_sub", "P6_3/mmc", "P 63/m m c", HEX, (1 / 3, 2 / 3, 0.25)),
    # The group of the Hall symbol -P 2yn, and of 'P 21/n' behind a '?' name.
    ("hall_p21n", "P 21/n", "P 1 21/n 1", MONO, (0.11, 0.23, 0.37)),
    # Hall symbols with a change of basis, as cctbx writes a group in a
    # setting of its own: P 21/n, P 21/c with its origin moved a quarter
    # along c (the centre off the origin), I 2 as A 2, and C 2 in its
    # primitive cell (the 2-fold along a+b).
    ("hall_cob_p21n", "-P 2ybc (x-z,y,z)", "Hall: -P 2ybc (x-z,y,z)", MONO, (0.5, 0, 0.5)),
    ("hall_cob_shift", "-P 2ybc (x,y,z+1/4)", "Hall: -P 2ybc (x,y,z+1/4)", MONO, (0, 0, 0.25)),
    ("hall_cob_i2", "I 2y (x+z,y,-x)", "Hall: I 2y (x+z,y,-x)", MONO, (0, 0.3, 0)),
    ("hall_cob_c2", "C 2y (x+y,-x+y,z)", "Hall: C 2y (x+y,-x+y,z)", "5.1 5.1 7.3 90 90 100", (0.2, 0.2, 0)),
]


def fmt(v):
    return ("%.6f" % v).rstrip("0").rstrip(".")


def generate():
    out = ["# case id|written|cctbx symbol|cell|atom|IT-number order multiplicity, then its operators (cctbx)"]
    for cid, written, meant, cell, site in CASES:
        info = sgtbx.space_group_info(meant)
        group = info.group()
        uc = uctbx.unit_cell([float(c) for c in cell.split()])
        mult = sgtbx.site_symmetry(uc, group, site).multiplicity()
        out.append("case %s|%s|%s|%s|%s|%d %d %d" % (cid, written, meant, cell,
                                                     " ".join(fmt(x) for x in site), info.type().number(),
                                                     group.order_z(), mult))
        for op in group.all_ops():
            out.append("op " + op.as_xyz())
    return "\n".join(out) + "\n"


def main():
    text = generate()
    if "--check" in sys.argv:
        sys.exit(0 if open(OUT_TXT).read() == text else 1)
    with open(OUT_TXT, "w") as f:
        f.write(text)


main()
