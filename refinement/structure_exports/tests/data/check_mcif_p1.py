#!/usr/bin/python3
"""Reads the P1 magnetic CIF files that structure_exports_test_mcif_p1 leaves
in its test output folder (mcif_p1_output/) with gemmi, and gives their
atoms and moments to spglib.get_magnetic_symmetry_dataset: the magnetic
space group found must be the one the fixture's description implies
(EXPECTED below, BNS numbers).

Usage: check_mcif_p1.py <test output folder> [--perturb]  (--perturb turns
one moment of the antiferromagnet and must fail). Exit 77 when gemmi or
spglib is missing. Results of the committed run: check_mcif_p1.txt.
"""
import os
import sys

try:
    import gemmi
    import numpy as np
    import spglib
except ImportError:
    sys.exit(77)

# The description of each fixture and the group it implies.
EXPECTED = {
    # Moments along c alternating along a (k = 1/2,0,0) on a primitive
    # orthorhombic lattice of Fe with O at the body centre: the mirror
    # normal to c keeps them, the two others reverse them, and the
    # half-translation of the doubled cell carries time reversal; with it
    # they become a mirror and a glide without: P_amma (OG P_2ammm').
    "afm1.mcif": "51.298",
    # Moments along b on the mirror sites 2e of P2_1/m: every operator
    # keeps them, a type I group.
    "basis1.mcif": "11.50",
    # A body-centred lattice of Mn with the centre reversed (k = 0,0,1):
    # the centring becomes an anti-translation, moments along c, which the
    # fourfold axis keeps and the vertical mirrors reverse: P_I4/mnc (OG
    # I_P4/mm'm').
    "icentred1.mcif": "128.410",
    # One Fe per orthorhombic cell with its moment in the bc plane (the
    # snapshot of k = 0.3,0,0 at the origin): the twofold axis along a and
    # the mirror normal to it reverse it, the inversion keeps it: P2'/m'.
    "incommensurate1.mcif": "10.46",
    # The inversion reverses the moment: P-1'.
    "centric1.mcif": "2.6",
}


def number(value):
    return float(gemmi.cif.as_number(value))


def read(path):
    doc = gemmi.cif.read(path)
    b = doc.sole_block()
    cell = [number(b.find_value("_cell_length_" + x)) for x in "abc"] + \
           [number(b.find_value("_cell_angle_" + x)) for x in ("alpha", "beta", "gamma")]
    sites = b.find(["_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                    "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_occupancy"])
    moments = b.find(["_atom_site_moment.label", "_atom_site_moment.crystalaxis_x",
                      "_atom_site_moment.crystalaxis_y", "_atom_site_moment.crystalaxis_z"])
    ops = b.find_values("_space_group_symop_magn_operation.xyz")
    k = b.find_values("_magnetic_propagation_vector_kxkykz")
    return cell, list(sites), list(moments), list(ops), list(k)


def lattice(cell):
    uc = gemmi.UnitCell(*cell)
    return np.array(uc.orth.mat).T  # rows: a, b, c in Cartesian


def main():
    folder = os.path.join(sys.argv[1], "mcif_p1_output")
    perturb = "--perturb" in sys.argv
    failures = []

    def expect(ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            failures.append(what)

    for name, bns in EXPECTED.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            expect(False, name + " written")
            continue
        cell, sites, moments, ops, k = read(path)
        expect(len(sites) == len(moments) and len(sites) > 0 and ops and k,
               "%s read by gemmi: %d sites, %d moments, operator %s, k %s" %
               (name, len(sites), len(moments), ops[0] if ops else "-", " ".join(k)))
        A = lattice(cell)
        pos = np.array([[number(r[2]), number(r[3]), number(r[4])] for r in sites])
        types = [r[1] for r in sites]
        kinds = {t: i + 1 for i, t in enumerate(sorted(set(types)))}
        m_axes = np.array([[number(r[1]), number(r[2]), number(r[3])] for r in moments])
        if perturb and name == "afm1.mcif":
            m_axes[0] = [3.0, 0.0, 0.0]
        # Components along the unit vectors of the axes, to Cartesian.
        unit = A / np.linalg.norm(A, axis=1)[:, None]
        mag = m_axes @ unit
        ds = spglib.get_magnetic_symmetry_dataset((A, pos, [kinds[t] for t in types], mag), symprec=1e-4, mag_symprec=1e-3)
        got = "none"
        if ds is not None:
            uni = ds["uni_number"] if isinstance(ds, dict) else ds.uni_number
            t = spglib.get_magnetic_spacegroup_type(uni)
            got = t["bns_number"] if isinstance(t, dict) else t.bns_number
        expect(got == bns, "%s: spglib finds BNS %s, the description implies %s" % (name, got, bns))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
