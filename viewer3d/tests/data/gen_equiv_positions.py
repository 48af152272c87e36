#!/usr/bin/python3
"""Writes equiv_positions.txt: for every atom of the forty structures of
structures40.py its orbit by cctbx (xray.structure.expand_to_p1), each
position reduced into [0, 1), with the group's Hall symbol and its whole
list of operators.

Run from viewer3d/tests/data: /usr/bin/python3 gen_equiv_positions.py [--check]
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
from structures40 import STRUCTURES  # noqa: E402

try:
    from cctbx import crystal, sgtbx, xray
    from cctbx.array_family import flex
except ImportError:
    sys.exit(77)


def reduced(v):
    r = v % 1.0
    return 0.0 if abs(r - 1.0) < 1e-9 or abs(r) < 1e-9 else r


out = ["# Orbits of the atoms of structures40.py by cctbx's expand_to_p1, reduced into [0, 1).",
       "# Written by gen_equiv_positions.py; do not edit."]
for name, symbol, cell, atoms in STRUCTURES:
    info = sgtbx.space_group_info(symbol)
    cs = crystal.symmetry(unit_cell=cell, space_group_info=info)
    out.append("structure %s" % name)
    out.append("hall %s" % info.type().hall_symbol())
    out.append("cell %s" % " ".join("%g" % c for c in cell))
    for op in info.group():
        out.append("op %s" % op.as_xyz())
    for label, el, x, y, z in atoms:
        xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer([xray.scatterer(label=label, site=(x, y, z))]))
        p1 = xs.expand_to_p1(sites_mod_positive=True)
        out.append("atom %s %s %.7f %.7f %.7f %d" % (label, el, x, y, z, p1.scatterers().size()))
        for s in p1.scatterers():
            out.append("pos %.7f %.7f %.7f" % tuple(reduced(c) for c in s.site))
text = "\n".join(out) + "\n"
target = os.path.join(here, "equiv_positions.txt")
if len(sys.argv) > 1 and sys.argv[1] == "--check":
    sys.exit(0 if open(target).read() == text else 1)
open(target, "w").write(text)
