#!/usr/bin/python3
"""The reference values of the converter's fixtures, from cctbx: for each atom
of quartz.cif the occupancy times m/M (m the site multiplicity, M the order
of the group) and, for the anisotropic atom, the betas u_star * 2 pi^2.
Writes quartz_reference.txt beside this script; --check compares instead."""
import math
import pathlib
import sys

from cctbx import crystal, sgtbx, adptbx

here = pathlib.Path(__file__).parent
sym = crystal.symmetry(unit_cell=(4.9134, 4.9134, 5.4052, 90, 90, 120), space_group_symbol="P 32 2 1")
atoms = [("Si1", (0.4697, 0.0, 0.66667), None), ("O12", (0.4135, 0.2669, 0.1191),
                                             (0.016, 0.011, 0.013, 0.009, -0.003, -0.005))]
order = sym.space_group().order_z()
lines = []
for label, x, ucif in atoms:
    site = sgtbx.site_symmetry(sym.unit_cell(), sym.space_group(), x)
    occ = 1.0 * site.multiplicity() / order
    line = "%s %.6f %.6f %.6f %.6f" % (label, x[0], x[1], x[2], occ)
    if ucif is not None:
        ustar = adptbx.u_cif_as_u_star(sym.unit_cell(), ucif)
        line += " " + " ".join("%.8f" % (2 * math.pi ** 2 * u) for u in ustar)
    lines.append(line)
text = "\n".join(lines) + "\n"
out = here / "quartz_reference.txt"
if "--check" in sys.argv:
    sys.exit(0 if out.read_text() == text else 1)
out.write_text(text)
