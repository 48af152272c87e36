#!/usr/bin/python3
# Writes the structure-import fixtures with cctbx (a CIF through
# xray.structure.as_cif_simple, SHELX files through iotbx.shelx's writer)
# and, beside them, what cctbx reads from the same structures:
# structures_expected.txt, one block per file:
#   FILE name
#   CELL a b c alpha beta gamma
#   OPS n            then n lines: r11 r12 r13 r21 ... r33 t1 t2 t3 (t in [0,1))
#   ATOM label occupancy biso n_t beta11 beta22 beta33 beta12 beta13 beta23
# The occupancy is that of the import: the occupancy times the site
# multiplicity over the general multiplicity (a SHELX file holds it so).
# Run: /usr/bin/python3 make_structure_fixtures.py (in this folder).
import io
import math

from cctbx import adptbx, crystal, sgtbx, uctbx, xray
import iotbx.shelx.writer

EIGHT_PI2 = 8.0 * math.pi ** 2


def structure(cell, symbol, atoms):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    xs = xray.structure(crystal_symmetry=cs)
    for label, element, site, u in atoms:
        if isinstance(u, tuple):
            sc = xray.scatterer(label=label, site=site, scattering_type=element,
                                u=adptbx.u_cif_as_u_star(cs.unit_cell(), u))
        else:
            sc = xray.scatterer(label=label, site=site, u=u, scattering_type=element)
        xs.add_scatterer(sc)
    return xs


def ops_of(group):
    out = []
    for op in group.all_ops():
        r = op.r().as_double()
        t = [x % 1.0 for x in op.t().as_double()]
        out.append(" ".join("%d" % round(v) for v in r) + " " + " ".join("%.6f" % v for v in t))
    return sorted(out)


def expect(name, xs, cif, u_given):
    uc = xs.unit_cell()
    sg = xs.space_group()
    lines = ["FILE " + name, "CELL " + " ".join("%.6f" % v for v in uc.parameters())]
    ops = ops_of(sg)
    lines.append("OPS %d" % len(ops))
    lines += ops
    for sc, u in zip(xs.scatterers(), u_given):
        # SHELX files carry the occupancy times that ratio already.
        m = sgtbx.site_symmetry(uc, sg, sc.site).multiplicity()
        occ = sc.occupancy * m / sg.order_z()
        if isinstance(u, tuple):
            beta = adptbx.u_star_as_beta(adptbx.u_cif_as_u_star(uc, u))
            ueq = adptbx.u_cart_as_u_iso(adptbx.u_cif_as_u_cart(uc, u))
            biso = 0.0 if cif else EIGHT_PI2 * ueq
            nt = 2
        else:
            beta = (0.0,) * 6
            biso = EIGHT_PI2 * u
            nt = 0
        lines.append("ATOM %s %.8g %.8g %d " % (sc.label, occ, biso, nt) + " ".join("%.8e" % b for b in beta))
    return lines


def write_cif(name, xs):
    s = io.StringIO()
    xs.as_cif_simple(out=s, data_name=name, format="coreCIF")
    text = s.getvalue()
    with open(name + ".cif", "w") as f:
        f.write(text)
    return text


def write_ins(name, xs, title):
    text = "\n".join(iotbx.shelx.writer.generator(xs, title=title, wavelength=0.71073, sort_scatterers=False,
                                                   full_matrix_least_squares_cycles=4)) + "\n"
    with open(name + ".ins", "w") as f:
        f.write(text)


fixtures = []

nacl_atoms = [("Na1", "Na", (0.0, 0.0, 0.0), 0.0100), ("Cl1", "Cl", (0.5, 0.5, 0.5), 0.0125)]
nacl = structure((5.640, 5.640, 5.640, 90, 90, 90), "F m -3 m", nacl_atoms)
write_cif("nacl", nacl)
fixtures += expect("nacl.cif", nacl, True, [a[3] for a in nacl_atoms])

rutile_atoms = [("Ti1", "Ti", (0.0, 0.0, 0.0), 0.0057), ("O1", "O", (0.305, 0.305, 0.0), 0.0077)]
rutile = structure((4.593, 4.593, 2.959, 90, 90, 90), "P 42/m n m", rutile_atoms)
write_cif("rutile", rutile)
fixtures += expect("rutile.cif", rutile, True, [a[3] for a in rutile_atoms])
write_ins("rutile", rutile, "Rutile TiO2")
fixtures += expect("rutile.ins", rutile, False, [a[3] for a in rutile_atoms])

mono_atoms = [("Fe1", "Fe", (0.125, 0.25, 0.375), (0.0110, 0.0130, 0.0150, 0.0010, 0.0020, -0.0005)),
              ("O1", "O", (0.5, 0.0, 0.5), (0.0200, 0.0180, 0.0160, 0.0, 0.0040, 0.0))]
mono = structure((5.1, 6.2, 7.3, 90, 101.5, 90), "P 1 21/c 1", mono_atoms)
write_cif("mono", mono)
fixtures += expect("mono.cif", mono, True, [a[3] for a in mono_atoms])
write_ins("mono", mono, "Monoclinic test")
fixtures += expect("mono.ins", mono, False, [a[3] for a in mono_atoms])

# The same CIF without any group symbol: the operator loop gives the group.
with open("mono.cif") as f:
    text = f.read()
kept = [l for l in text.splitlines() if "space_group_name" not in l and "Int_Tables_number" not in l
        and "IT_number" not in l and "crystal_system" not in l]
with open("mono_ops.cif", "w") as f:
    f.write("\n".join(kept) + "\n")
fixtures += expect("mono_ops.cif", mono, True, [a[3] for a in mono_atoms])

rh_atoms = [("Bi1", "Bi", (0.0, 0.0, 0.0), 0.0090), ("Se1", "Se", (0.0, 0.0, 0.2125), 0.0110)]
rh = structure((4.14, 4.14, 28.6, 90, 90, 120), "R -3 m :H", rh_atoms)
write_ins("rhomb", rh, "Rhombohedral test")
fixtures += expect("rhomb.ins", rh, False, [a[3] for a in rh_atoms])

# C 2/m: general multiplicity 8, the origin a 2-fold site.
c2m_atoms = [("Cu1", "Cu", (0.0, 0.0, 0.0), 0.0100), ("O1", "O", (0.2, 0.0, 0.3), 0.0120)]
c2m = structure((6.0, 4.0, 5.0, 90, 110, 90), "C 1 2/m 1", c2m_atoms)
write_cif("c2m", c2m)
fixtures += expect("c2m.cif", c2m, True, [a[3] for a in c2m_atoms])

# LATT -4 with the P 21/c-type operator: F centring and no inversion.
fgroup = sgtbx.space_group()
for s in ("-x,y+1/2,-z+1/2", "x,y+1/2,z+1/2", "x+1/2,y,z+1/2", "x+1/2,y+1/2,z"):
    fgroup.expand_smx(sgtbx.rt_mx(s))
with open("fcentred.ins", "w") as f:
    f.write("TITL F centred without inversion\nCELL 0.71073 8.0 9.0 10.0 90 90 90\nLATT -4\n"
            "SYMM -X, 1/2+Y, 1/2-Z\nSFAC C\nUNIT 16\nC1 1 0.1 0.2 0.3 11.0 0.02\nHKLF 4\nEND\n")
fixtures += ["FILE fcentred.ins", "CELL 8 9 10 90 90 90"]
ops = ops_of(fgroup)
fixtures += ["OPS %d" % len(ops)] + ops
fixtures.append("ATOM C1 1 %.8g 0 0 0 0 0 0 0" % (EIGHT_PI2 * 0.02))

with open("structures_expected.txt", "w") as f:
    f.write("\n".join(fixtures) + "\n")
