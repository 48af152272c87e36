#!/usr/bin/python3
"""Writes apply_vector_sites.txt with cctbx (sgtbx site_symmetry): for each
atom of the fixtures of the vector-transfer test, its position, a
displacement tensor (beta) compatible with its site, the special operator
of the site and the rotations of its stabilizer.

  <fixture>|<symbol>|<label>|<wyckoff>|<x y z>|<b11 b22 b33 b12 b13 b23>|<special op: 9 rotation, 3 translation>|<rotations>

The tensor is cctbx's site average of a generic tensor, cut to its
independent parameters rounded to five decimals and expanded again, so that
the tied coefficients are exact multiples (1, -1, 2, 0.5) of their father
in binary and stay so in single precision. <rotations> lists the nine
integers of each stabilizer rotation, separated by commas.

Usage: gen_apply_vector.py [--check]
"""
import sys
from pathlib import Path

from cctbx import sgtbx, uctbx

HERE = Path(__file__).resolve().parent
OUT = HERE / "apply_vector_sites.txt"

FIXTURES = [
    ("quartz", "P 32 2 1", (4.913, 4.913, 5.405, 90, 90, 120),
     [("Si", (0.4697, 0.0, 2.0 / 3.0)), ("O", (0.4135, 0.2669, 0.1191))]),
    ("p321", "P 3 2 1", (5.0, 5.0, 6.0, 90, 90, 120), [("A", (0.3, 0.0, 0.0))]),
    ("fm3m", "F m -3 m", (8.0, 8.0, 8.0, 90, 90, 90),
     [("Na", (0.0, 0.0, 0.0)), ("Cl", (0.25, 0.0, 0.0)), ("O", (0.1, 0.1, 0.27))]),
    ("p21c", "P 1 21/c 1", (5.0, 6.0, 7.0, 90, 100, 90),
     [("Fe1", (0.1, 0.2, 0.3)), ("O1", (0.25, 0.1, 0.4)), ("O2", (-0.25, 0.3, 0.2))]),
]
GENERIC_BETA = (0.0123, 0.0171, 0.0089, 0.0021, 0.0013, 0.0034)


def lines():
    out = []
    for name, symbol, cell, sites in FIXTURES:
        sgi = sgtbx.space_group_info(symbol)
        uc = uctbx.unit_cell(cell)
        for label, site in sites:
            ss = sgtbx.site_symmetry(uc, sgi.group(), site, 0.5)
            letter = sgi.wyckoff_table().mapping(ss).position().letter()
            cons = ss.adp_constraints()
            indep = [round(v, 5) for v in cons.independent_params(ss.average_u_star(GENERIC_BETA))]
            beta = cons.all_params(indep)
            assert ss.is_compatible_u_star(beta)
            op = ss.special_op()
            r = op.r().as_double()
            t = op.t().as_double()
            rots = ",".join(" ".join(str(int(v)) for v in m.r().num()) for m in ss.matrices() if not m.is_unit_mx())
            out.append("|".join([name, symbol, label, letter, " ".join(repr(v) for v in site),
                                 " ".join(repr(v) for v in beta), " ".join(repr(v) for v in list(r) + list(t)),
                                 rots]))
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    text = lines()
    if "--check" in sys.argv:
        sys.exit(0 if OUT.read_text() == text else 1)
    OUT.write_text(text)
