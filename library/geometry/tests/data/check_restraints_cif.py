#!/usr/bin/python3
"""Checks the committed geometry CIF items of rutile (rutile.cif, written by
the restraints writer): wrapped in a data block with the atom sites, they
parse with gemmi; the bond loop has one row per stored neighbour (6 around
Ti, 3 around O) and every label in the bond and angle loops is an atom label.
"""
import os
import sys

try:
    import gemmi
except ImportError:
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
items = open(os.path.join(here, "rutile.cif")).read()
text = "data_rutile\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n" \
       "Ti 0 0 0\nO 0.3048 0.3048 0\n" + items
block = gemmi.cif.read_string(text).sole_block()
labels = set(block.find_values("_atom_site_label"))
bonds = block.find("_geom_bond_", ["atom_site_label_1", "atom_site_label_2", "distance"])
angles = block.find("_geom_angle_", ["atom_site_label_1", "atom_site_label_2", "atom_site_label_3"])
ok = len(bonds) == 9 and len(angles) > 0
for row in bonds:
    ok = ok and row.str(0) in labels and row.str(1) in labels
for row in angles:
    ok = ok and all(row.str(k) in labels for k in range(3))
print("bonds", len(bonds), "angles", len(angles), "ok" if ok else "FAILED")
sys.exit(0 if ok else 1)
