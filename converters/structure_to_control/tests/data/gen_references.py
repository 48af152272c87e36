#!/usr/bin/python3
"""The converter's fixtures and reference values, from cctbx: for each atom
of quartz.cif the occupancy times m/M (m the site multiplicity, M the order
of the group) and, for the anisotropic atom, the betas u_star * 2 pi^2
(quartz_reference.txt); the SHELX file rocksalt.res written by iotbx's
shelx writer, with its atoms' occupancy times m/M and Biso 8 pi^2 u
(rocksalt_reference.txt). --check compares instead of writing."""
import math
import pathlib
import sys

from cctbx import crystal, sgtbx, adptbx, xray
from cctbx.array_family import flex
from iotbx.shelx import writer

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
files = {"quartz_reference.txt": "\n".join(lines) + "\n"}

salt = crystal.symmetry(unit_cell=(5.64, 5.64, 5.64, 90, 90, 90), space_group_symbol="F m -3 m")
scatterers = [xray.scatterer("NA1", site=(0, 0, 0), u=0.0127), xray.scatterer("CL1", site=(0.5, 0.5, 0.5), u=0.0152)]
xs = xray.structure(crystal_symmetry=salt, scatterers=flex.xray_scatterer(scatterers))
files["rocksalt.res"] = "".join(writer.generator(xs, full_matrix_least_squares_cycles=0, title="rock salt"))
ref = []
for s in xs.scatterers():
    m = sgtbx.site_symmetry(salt.unit_cell(), salt.space_group(), s.site).multiplicity()
    ref.append("%s %.6f %.6f %.6f %.6f %.6f" % (s.label, s.site[0], s.site[1], s.site[2],
                                               s.occupancy * m / salt.space_group().order_z(),
                                               8 * math.pi ** 2 * s.u_iso))
files["rocksalt_reference.txt"] = "\n".join(ref) + "\n"

if "--check" in sys.argv:
    sys.exit(0 if all((here / n).read_text() == t for n, t in files.items()) else 1)
for n, t in files.items():
    (here / n).write_text(t)
