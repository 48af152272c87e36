#!/usr/bin/python3
"""Reference values of the CIF structure tests, from cctbx.

beta_ij = 2 pi^2 U*_ij, U* = adptbx.u_cif_as_u_star(cell, U_cif), for the
anisotropic records of the triclinic fixture of test_cif_structure.cpp.
Writes cif_reference.txt beside this script; --check compares instead and
exits 1 on a difference (77 when cctbx is missing).
"""
import math
import os
import sys

try:
    from cctbx import adptbx, uctbx
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "cif_reference.txt")

CELL = (5.1, 6.2, 7.3, 81, 95, 103)
RECORDS = {
    "Fe1_1": (0.011, 0.012, 0.013, 0.001, 0.002, 0.003),
    "Fe1_2": (0.021, 0.022, 0.023, -0.001, -0.002, -0.003),
    "Mn123": (0.031, 0.032, 0.033, 0.004, 0.005, 0.006),
}


def text():
    uc = uctbx.unit_cell(CELL)
    lines = ["# beta (11 22 33 12 13 23) = 2 pi^2 adptbx.u_cif_as_u_star; cell %s" % " ".join(map(str, CELL))]
    for label, u in RECORDS.items():
        star = adptbx.u_cif_as_u_star(uc, u)
        lines.append("cif_beta_%s %s" % (label, " ".join("%.10e" % (2 * math.pi ** 2 * x) for x in star)))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    new = text()
    if "--check" in sys.argv:
        sys.exit(0 if open(OUT).read() == new else 1)
    open(OUT, "w").write(new)
