#!/usr/bin/python3
"""Cubic CIFs of the m-3m groups with their operators in orders that put an
improper operator before -x,-y,-z, with the values a reader must find.

Five structures (CsCl in P m -3 m, CaF2 in F m -3 m, grossular's Ca and O in
I a -3 d, silicon in F d -3 m at both origins) each get gemmi's operators of
the setting in two orders: "improper" (x,y,z, the improper operators with
-x,-y,-z last among them, then the proper ones) and "shuffled" (a seeded
shuffle of all of them). Each file names its Hermann-Mauguin symbol; a reader
test reads it with and without that line. cubic_orders_reference.txt holds,
per file, the IT number and the group's order from cctbx, and per atom its
multiplicity from cctbx's site symmetry:
  <file> <IT number> <order> <label>:<multiplicity> ...
--check regenerates into memory and exits 1 when the files differ (77 when
gemmi or cctbx is missing).
"""
import os
import random
import sys

try:
    import gemmi
    from cctbx import sgtbx, uctbx
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT_DIR = os.path.join(HERE, "cubic_orders")
OUT_TXT = os.path.join(HERE, "cubic_orders_reference.txt")

STRUCTURES = [
    ("cscl", "P m -3 m", "-P 4 2 3", 4.123, [("Cs1", "Cs", (0, 0, 0)), ("Cl1", "Cl", (0.5, 0.5, 0.5))]),
    ("caf2", "F m -3 m", "-F 4 2 3", 5.4631, [("Ca1", "Ca", (0, 0, 0)), ("F1", "F", (0.25, 0.25, 0.25))]),
    ("grossular", "I a -3 d", "-I 4bd 2c 3", 11.851,
     [("Ca1", "Ca", (0.125, 0, 0.25)), ("Al1", "Al", (0, 0, 0)), ("O1", "O", (0.0381, 0.0449, 0.6514))]),
    ("si_origin1", "F d -3 m:1", "F 4d 2 3 -1d", 5.4309, [("Si1", "Si", (0, 0, 0))]),
    ("si_origin2", "F d -3 m:2", "-F 4vw 2vw 3", 5.4309, [("Si1", "Si", (0.125, 0.125, 0.125))]),
]


def orders(ops, seed):
    inversion = "-x,-y,-z"
    proper = [o for o in ops if gemmi.Op(o).det_rot() > 0]
    improper = [o for o in ops if gemmi.Op(o).det_rot() < 0]
    # With the centre off the origin the inversion carries a translation.
    inv = [o for o in improper if o.replace("+1/4", "").replace("+3/4", "").replace("+1/2", "") == inversion]
    rest = [o for o in improper if o not in inv]
    first = [ops[0]] + rest + inv + [o for o in proper if o != ops[0]]
    return [("improper", first), ("shuffled", random.Random(seed).sample(ops, len(ops)))]


def cif_text(name, hm, a, atoms, ops):
    t = ["data_" + name]
    for k in ("a", "b", "c"):
        t.append("_cell_length_%s %s" % (k, a))
    for k in ("alpha", "beta", "gamma"):
        t.append("_cell_angle_%s 90" % k)
    t.append("_symmetry_space_group_name_H-M '%s'" % hm.split(":")[0])
    t += ["loop_", "_space_group_symop_operation_xyz"] + ["'%s'" % o for o in ops]
    t += ["loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
          "_atom_site_fract_z", "_atom_site_U_iso_or_equiv"]
    t += ["%s %s %s %s %s 0.0080" % (label, el, *("%.4f" % x for x in xyz)) for label, el, xyz in atoms]
    return "\n".join(t) + "\n"


def generate():
    files, ref = {}, []
    for seed, (name, hm, hall, a, atoms) in enumerate(STRUCTURES):
        ops = [o.triplet() for o in gemmi.symops_from_hall(hall)]
        group = sgtbx.space_group(hall)
        # cctbx's group of the same Hall symbol holds the same operators.
        assert sorted(ops) == sorted(gemmi.Op(o.as_xyz()).wrap().triplet() for o in group.all_ops())
        cell = uctbx.unit_cell((a, a, a, 90, 90, 90))
        mults = ["%s:%d" % (label, sgtbx.site_symmetry(cell, group, xyz).multiplicity()) for label, _, xyz in atoms]
        for kind, order in orders(ops, seed + 1):
            # The symbol's setting: the file's symbol without its origin
            # suffix is read for origin choice 2 by this suite, and for the
            # first origin the symbol names another setting than the
            # operators, which then decide.
            f = "%s_%s.cif" % (name, kind)
            files[f] = cif_text(name, hm, a, atoms, order)
            ref.append("%s %d %d %s" % (f, group.type().number(), group.order_z(), " ".join(mults)))
    return files, "# file IT-number order label:multiplicity ... (cctbx)\n" + "\n".join(ref) + "\n"


def main():
    files, ref = generate()
    if "--check" in sys.argv:
        same = all(open(os.path.join(OUT_DIR, f)).read() == t for f, t in files.items())
        same = same and open(OUT_TXT).read() == ref
        sys.exit(0 if same else 1)
    os.makedirs(OUT_DIR, exist_ok=True)
    for f, t in files.items():
        with open(os.path.join(OUT_DIR, f), "w") as out:
            out.write(t)
    with open(OUT_TXT, "w") as out:
        out.write(ref)


main()
