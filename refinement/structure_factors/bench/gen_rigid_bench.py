#!/usr/bin/python3
"""The rigid-body phases of the rigid-body benchmark (rigid_bench.txt): 1, 10
and 40 rigid groups of 10 atoms (10, 100 and 400 expanded atoms) in
P 1 21/c 1, each group a puckered ring of C and O atoms given by spherical
internal coordinates, placed independently with numpy (R = Rz(phi) Ry(theta)
Rz(chi), x = Orth_Cr R u + centre), and cctbx's direct summation over the
expanded atoms for 500 reflections (the fixture format of
gen_sf_reference.py, followed by the group definitions).

  /usr/bin/python3 gen_rigid_bench.py           rewrite rigid_bench.txt
  /usr/bin/python3 gen_rigid_bench.py --check   compare with it (exit 1)"""
import math
import os
import random
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "data"))
try:
    import numpy as np
    import gen_sf_reference as ref
except ImportError:
    sys.exit(77)

CELL = (10.5, 11.8, 12.1, 90, 101.5, 90)
SYMBOL = "P 1 21/c 1"
GROUP_ATOMS = 10


def rot(theta, phi, chi):
    def rz(a):
        c, s = math.cos(a), math.sin(a)
        return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])

    def ry(b):
        c, s = math.cos(b), math.sin(b)
        return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])
    return rz(phi) @ ry(theta) @ rz(chi)


def case(n_groups, rnd, uc):
    oc = np.array(uc.fractionalization_matrix()).reshape(3, 3)
    groups, atoms = [], []
    for g in range(n_groups):
        centre = (rnd.random(), rnd.random(), rnd.random())
        theta, phi, chi = rnd.uniform(0.1, 3.0), rnd.uniform(-3, 3), rnd.uniform(-3, 3)
        R = rot(theta, phi, chi)
        internal = []
        for k in range(GROUP_ATOMS):
            r = 1.2 + 0.25 * (k % 3)
            ta = math.pi / 2 + 0.3 * math.sin(2 * math.pi * k / GROUP_ATOMS)
            pa = 2 * math.pi * k / GROUP_ATOMS
            u = np.array([r * math.sin(ta) * math.cos(pa), r * math.sin(ta) * math.sin(pa), r * math.cos(ta)])
            x = oc @ (R @ u) + np.array(centre)
            uiso = 0.01 + 0.02 * rnd.random()
            atoms.append(dict(label="G%dA%d" % (g + 1, k + 1), type="C" if k % 4 else "O", xyz=tuple(x),
                              uiso=uiso))
            internal.append((r, ta, pa, 8 * math.pi ** 2 * uiso))
        groups.append((centre, theta, phi, chi, internal))
    return groups, atoms


def lines():
    from cctbx import uctbx
    uc = uctbx.unit_cell(CELL)
    cr = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    oc = np.array(uc.fractionalization_matrix()).reshape(3, 3)
    rnd = random.Random(52)
    out = []
    for n_groups in (1, 10, 40):
        groups, atoms = case(n_groups, rnd, uc)
        out += ref.make(CELL, SYMBOL, atoms, 500)
        out.append("crorth " + " ".join("%.12g" % v for v in cr.flatten()))
        out.append("orthcr " + " ".join("%.12g" % v for v in oc.flatten()))
        out.append("groups %d" % n_groups)
        for centre, theta, phi, chi, internal in groups:
            out.append("rigid_group %.9g %.9g %.9g %.9g %.9g %.9g" % (centre + (theta, phi, chi)))
            for r, ta, pa, biso in internal:
                out.append("internal %.9g %.9g %.9g %.9g" % (r, ta, pa, biso))
    return out


def main():
    path = os.path.join(here, "rigid_bench.txt")
    text = "\n".join(lines()) + "\n"
    if "--check" in sys.argv:
        sys.exit(0 if open(path).read() == text else 1)
    open(path, "w").write(text)


if __name__ == "__main__":
    main()
