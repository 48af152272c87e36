#!/usr/bin/python3
"""The converter's fixtures and reference values: two CIF files written with
gemmi's document API, quartz.cif (P 32 2 1, an anisotropic O; also the
example's copy in examples/cif_to_pcr) and fluorite.cif (F m -3 m, atoms on
the special positions 4a, 8c with an anisotropic F, and 32f half occupied);
for each of their atoms, from cctbx, the occupancy times m/M (m the site
multiplicity, M the order of the group), Biso 8 pi^2 U (1.0 for 0) and, for
an anisotropic atom, the betas u_star * 2 pi^2 (quartz_reference.txt,
fluorite_reference.txt); the SHELX file rocksalt.res written by iotbx's
shelx writer, with its atoms' occupancy times m/M and Biso 8 pi^2 u
(rocksalt_reference.txt). --check compares instead of writing."""
import math
import pathlib
import sys

from cctbx import crystal, sgtbx, adptbx, xray
from gemmi import cif
from cctbx.array_family import flex
from iotbx.shelx import writer

here = pathlib.Path(__file__).parent
example = here.parents[3] / "examples" / "cif_to_pcr"


def cif_text(name, cell, symbol, sym, atoms):
    """A CIF of one block through gemmi's document API: the cell, the group's
    symbol and operators (cctbx's), the atoms with Uiso or Uani, then the
    anisotropic parameters. An atom is (label, type, (x, y, z), occupancy,
    Uiso, U_cif or None), each number as the text to write."""
    doc = cif.Document()
    block = doc.add_new_block(name)
    for tag, v in zip(("length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"), cell):
        block.set_pair("_cell_" + tag, v)
    block.set_pair("_space_group_name_H-M_alt", cif.quote(symbol))
    ops = block.init_loop("_space_group_symop_", ["operation_xyz"])
    for op in sym.space_group().all_ops():
        ops.add_row([op.as_xyz()])
    loop = block.init_loop("_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z",
                                           "U_iso_or_equiv", "adp_type", "occupancy"])
    for label, kind, x, occ, uiso, ucif in atoms:
        loop.add_row([label, kind, *x, uiso, "Uiso" if ucif is None else "Uani", occ])
    aniso = block.init_loop("_atom_site_aniso_", ["label", "U_11", "U_22", "U_33", "U_12", "U_13", "U_23"])
    for label, kind, x, occ, uiso, ucif in atoms:
        if ucif is not None:
            aniso.add_row([label, *ucif])
    return doc.as_string()


def reference(sym, atoms):
    """One line per atom: label, x, y, z, occupancy x m/M, Biso, [6 betas]."""
    order = sym.space_group().order_z()
    lines = []
    for label, kind, xt, occ, uiso, ucif in atoms:
        x = tuple(float(v) for v in xt)
        site = sgtbx.site_symmetry(sym.unit_cell(), sym.space_group(), x)
        u = float(uiso)
        line = "%s %.6f %.6f %.6f %.6f %.6f" % (label, x[0], x[1], x[2], float(occ) * site.multiplicity() / order,
                                                8 * math.pi ** 2 * u if u != 0 else 1.0)
        if ucif is not None:
            ustar = adptbx.u_cif_as_u_star(sym.unit_cell(), tuple(float(v) for v in ucif))
            line += " " + " ".join("%.8f" % (2 * math.pi ** 2 * u) for u in ustar)
        lines.append(line)
    return "\n".join(lines) + "\n"


quartz_cell = ("4.9134", "4.9134", "5.4052", "90", "90", "120")
sym = crystal.symmetry(unit_cell=tuple(map(float, quartz_cell)), space_group_symbol="P 32 2 1")
quartz = [("Si1", "Si", ("0.46970", "0.00000", "0.66667"), "1.0", "0.00660", None),
          ("O12", "O", ("0.41350", "0.26690", "0.11910"), "1.0", "0.01400",
           ("0.01600", "0.01100", "0.01300", "0.00900", "-0.00300", "-0.00500"))]
fluorite_cell = ("5.4630", "5.4630", "5.4630", "90", "90", "90")
fsym = crystal.symmetry(unit_cell=tuple(map(float, fluorite_cell)), space_group_symbol="F m -3 m")
fluorite = [("Ca1", "Ca", ("0.00000", "0.00000", "0.00000"), "1.0", "0.00000", None),
            ("F1", "F", ("0.25000", "0.25000", "0.25000"), "1.0", "0.01100",
             ("0.01100", "0.01100", "0.01100", "0.00000", "0.00000", "0.00000")),
            ("O1", "O", ("0.38000", "0.38000", "0.38000"), "0.5", "0.01200", None)]
files = {"quartz.cif": cif_text("quartz", quartz_cell, "P 32 2 1", sym, quartz),
         "quartz_reference.txt": reference(sym, quartz),
         "fluorite.cif": cif_text("fluorite", fluorite_cell, "F m -3 m", fsym, fluorite),
         "fluorite_reference.txt": reference(fsym, fluorite),
         str(example / "quartz.cif"): cif_text("quartz", quartz_cell, "P 32 2 1", sym, quartz)}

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
