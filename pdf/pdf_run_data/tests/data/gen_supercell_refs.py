#!/usr/bin/python3
"""Reference unit-cell expansions for the super-cell test, from cctbx.

For three structures with an atom on a special position, every image of
every atom by expand_to_p1(sites_mod_positive=False), with its anisotropic
displacement tensor rotated by cctbx (u_star) and given back as U_cif.
Writes supercell_refs.txt beside this script; --check compares instead.
"""
import os
import sys

try:
    from cctbx import adptbx, crystal, xray
    from cctbx.array_family import flex
except ImportError:
    sys.exit(77)

STRUCTURES = [
    # symbol, cell, atoms (label, element, x, y, z, U_cif 11 22 33 12 13 23)
    ("P 1 21/c 1", (5.1, 6.2, 7.3, 90, 104.5, 90), [
        ("Fe1", "Fe", 0.0, 0.0, 0.0, (0.010, 0.012, 0.014, 0.001, 0.002, 0.0005)),
        ("O1", "O", 0.21, 0.33, 0.12, (0.015, 0.011, 0.019, -0.002, 0.003, 0.001))]),
    ("I 41/a m d :2", (6.6, 6.6, 5.9, 90, 90, 90), [
        ("Zr1", "Zr", 0.0, 0.75, 0.125, (0.008, 0.008, 0.011, 0.0, 0.0, 0.0)),
        ("O1", "O", 0.0, 0.067, 0.198, (0.013, 0.009, 0.010, 0.0, 0.0, 0.0012))]),
    ("F m -3 m", (5.64, 5.64, 5.64, 90, 90, 90), [
        ("Na1", "Na", 0.0, 0.0, 0.0, (0.011, 0.011, 0.011, 0.0, 0.0, 0.0)),
        ("Cl1", "Cl", 0.5, 0.5, 0.5, (0.009, 0.009, 0.009, 0.0, 0.0, 0.0)),
        ("X1", "C", 0.13, 0.27, 0.41, (0.010, 0.012, 0.014, 0.001, 0.002, 0.0005))]),
]


def lines():
    out = []
    for symbol, cell, atoms in STRUCTURES:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        uc = cs.unit_cell()
        scatterers = flex.xray_scatterer()
        for label, elem, x, y, z, ucif in atoms:
            s = xray.scatterer(label=label, site=(x, y, z), u=adptbx.u_cif_as_u_star(uc, ucif),
                               scattering_type=elem)
            s.flags.set_use_u_aniso_only()
            scatterers.append(s)
        # Sites are special only when an image falls on them (the default
        # 0.5 A would make the general test site special and average its U).
        sps = crystal.special_position_settings(cs, min_distance_sym_equiv=0.01)
        xs = xray.structure(special_position_settings=sps, scatterers=scatterers)
        p1 = xs.expand_to_p1(sites_mod_positive=False)
        out.append("structure %s" % symbol)
        out.append("cell %s" % " ".join("%.4f" % v for v in cell))
        for label, elem, x, y, z, ucif in atoms:
            out.append("atom %s %s %.6f %.6f %.6f %s" % (label, elem, x, y, z, " ".join("%.6f" % u for u in ucif)))
        for sc in p1.scatterers():
            ucif = adptbx.u_star_as_u_cif(uc, sc.u_star)
            out.append("image %s %.6f %.6f %.6f %s" % (sc.label, sc.site[0], sc.site[1], sc.site[2],
                                                       " ".join("%.8f" % u for u in ucif)))
        out.append("end")
    return "\n".join(out) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "supercell_refs.txt")
    text = lines()
    if "--check" in sys.argv:
        with open(path) as f:
            sys.exit(0 if f.read() == text else 1)
    with open(path, "w") as f:
        f.write(text)


main()
