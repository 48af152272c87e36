#!/usr/bin/python3
"""Random structures written as CIF by gemmi, with the values a reader must find.

About 30 settings of ../../../../../shared/reference/spacegroups.json (every
crystal system; rhombohedral, origin-choice and cell-choice settings among
them) get a cell that fits the system and one to eight atoms: random labels
(some that gemmi quotes), type symbols with charges, U_iso, some anisotropic
atoms, some atoms on special positions taken from the reference's Wyckoff
representatives. Each structure is written by gemmi in each of its styles
(Simple, Aligned, PreferPairs, NoBlankLines, Indent35), one data block per
style, into cif_gemmi.cif (block <structure>_<style>). cif_gemmi_expected.txt
holds, per structure, the cell,
the reference's operators and per atom x, y, z, B = 78.95683 U, occupancy
times m/M (m from the reference), the multiplicity and beta = 2 pi^2 U* from
cctbx adptbx.u_cif_as_u_star:
  structure <name> <n_atoms> <n_ops>
  cell a b c alpha beta gamma
  op <xyz>                                    (n_ops lines)
  atom x y z B occ m aniso b11 b22 b33 b12 b13 b23 <label>
--check regenerates into memory and exits 1 when the files differ (77 when
gemmi or cctbx is missing).
"""
import json
import math
import os
import random
import sys

try:
    import gemmi
    from cctbx import adptbx, uctbx
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "spacegroups", "tests", "data"))
from shared_reference import reference_file  # noqa: E402
OUT_CIF = os.path.join(HERE, "cif_gemmi.cif")
OUT_TXT = os.path.join(HERE, "cif_gemmi_expected.txt")

HALLS = [
    "P 1", "-P 1",                                                   # triclinic
    "P 2y", "-P 2ybc", "-C 2yc", "-I 2ya", "P -2yc", "-P 2c",        # monoclinic, b and c unique, cell choices
    "P 2ac 2ab", "-P 2ac 2n", "P 2 2 -1n", "-P 2ab 2bc", "-F 2uv 2vw", "-C 2c 2",  # orthorhombic, origin choices
    "P 4", "-I 4ad", "P 4ab 2ab -1ab", "-P 4 2",                     # tetragonal
    "R 3", "-R 3", "-P 3", "P 3*", "-P 3*", "P 3* -2n",              # trigonal, hexagonal and rhombohedral axes
    "P 6c", "-P 6c 2c",                                              # hexagonal
    "-F 4 2 3", "F 4d 2 3 -1d", "-F 4vw 2vw 3", "I 4 2 3", "P 2ac 2ab 3",  # cubic, origin choices
]
STYLES = ["Simple", "Aligned", "PreferPairs", "NoBlankLines", "Indent35"]
TYPES = [("Fe", "Fe3+"), ("O", "O2-"), ("Si", "Si"), ("Na", "Na1+"), ("Cl", "Cl1-"), ("Mn", "Mn2+"),
         ("C", "C"), ("N", "N"), ("S", "S"), ("Ba", "Ba2+")]
ODD_LABELS = ["O 2", "_H1", "data_C1", "#N3", "$S1", "Fe1_1", "Fe1_2", "Mn12", "Mn123", "Cl'1", "loop_x"]


def cell_for(entry, rng):
    system = entry["crystal_system"]
    a, b, c = (round(rng.uniform(3.5, 14.0), 4) for _ in range(3))
    if system == "Triclinic":
        return (a, b, c, round(rng.uniform(70, 89), 3), round(rng.uniform(91, 110), 3), round(rng.uniform(75, 105), 3))
    if system == "Monoclinic":
        parts = entry["hm"].split()
        angles = [90.0, 90.0, 90.0]
        unique = [i for i, p in enumerate(parts[1:]) if p != "1"][0] if len(parts) == 4 else 1
        angles[unique] = round(rng.uniform(92, 118), 3)
        return (a, b, c) + tuple(angles)
    if system == "Orthorhombic":
        return (a, b, c, 90.0, 90.0, 90.0)
    if system == "Tetragonal":
        return (a, a, c, 90.0, 90.0, 90.0)
    if system in ("Trigonal", "Hexagonal"):
        if "*" in entry["hall"]:
            alpha = round(rng.uniform(50, 85), 3)
            return (a, a, a, alpha, alpha, alpha)
        return (a, a, c, 90.0, 90.0, 120.0)
    return (a, a, a, 90.0, 90.0, 90.0)


def reduce(v):
    return [x - math.floor(x) for x in v]


def orbit_size(ops, xyz):
    images = []
    for op in ops:
        p = reduce(op.apply_to_xyz(xyz))
        if not any(all(min(abs(p[i] - q[i]), 1 - abs(p[i] - q[i])) < 2e-3 for i in range(3)) for q in images):
            images.append(p)
    return len(images)


def site(entry, ops, rng, special):
    """Fractional coordinates (6 decimals) and the multiplicity from the reference."""
    general = entry["wyckoff"][0]
    choices = [w for w in entry["wyckoff"][1:]] if special else []
    w = rng.choice(choices) if choices else general
    rep = gemmi.Op(w["xyz"])
    for _ in range(200):
        free = [rng.uniform(0.05, 0.45) for _ in range(3)]
        xyz = [round(x, 6) for x in reduce(rep.apply_to_xyz(free))]
        if orbit_size(ops, xyz) == w["mult"]:
            return xyz, w["mult"], w is not general
    raise RuntimeError("no position of multiplicity %d for %s" % (w["mult"], w["xyz"]))


def u_cif(uc, rng):
    """A positive-definite U in the CIF convention, 5 decimals."""
    while True:
        d = [rng.uniform(0.005, 0.04) for _ in range(3)]
        th = [rng.uniform(0, math.pi) for _ in range(3)]
        # rotation from three angles
        ca, sa = math.cos(th[0]), math.sin(th[0])
        cb, sb = math.cos(th[1]), math.sin(th[1])
        cg, sg = math.cos(th[2]), math.sin(th[2])
        r = [[ca * cb, ca * sb * sg - sa * cg, ca * sb * cg + sa * sg],
             [sa * cb, sa * sb * sg + ca * cg, sa * sb * cg - ca * sg],
             [-sb, cb * sg, cb * cg]]
        m = [[sum(r[i][k] * d[k] * r[j][k] for k in range(3)) for j in range(3)] for i in range(3)]
        ucart = (m[0][0], m[1][1], m[2][2], m[0][1], m[0][2], m[1][2])
        u = tuple(round(x, 5) for x in adptbx.u_cart_as_u_cif(uc, ucart))
        if adptbx.is_positive_definite(adptbx.u_cif_as_u_cart(uc, u)):
            return u


def structures():
    ref = json.load(open(reference_file("spacegroups.json")))
    by_hall = {e["hall"].strip(): e for e in ref}
    rng = random.Random(20261219)
    out = []
    for n, hall in enumerate(HALLS):
        entry = by_hall[hall]
        ops = [gemmi.Op(t) for t in entry["ops"]]
        cell = cell_for(entry, rng)
        uc = uctbx.unit_cell(cell)
        n_atoms = rng.randint(1, 8)
        labels = set()
        atoms = []
        for k in range(n_atoms):
            element, type_symbol = rng.choice(TYPES)
            label = rng.choice(ODD_LABELS) if rng.random() < 0.3 else "%s%d" % (element, k + 1)
            while label in labels:
                label = "%s%d_%d" % (element, k + 1, rng.randint(1, 99))
            labels.add(label)
            xyz, mult, special = site(entry, ops, rng, rng.random() < 0.35)
            occ = round(rng.uniform(0.2, 1.0), 4)
            u_iso = round(rng.uniform(0.005, 0.05), 5)
            aniso = u_cif(uc, rng) if (not special and rng.random() < 0.4) else None
            su = rng.random() < 0.3
            atoms.append(dict(label=label, type=type_symbol, xyz=xyz, mult=mult, occ=occ, u=u_iso, aniso=aniso, su=su))
        # how the symmetry is written: symbols and operators, Hall and
        # operators, operators alone, or the Hermann-Mauguin symbol alone
        # where it names one setting
        mode = ["hm+hall+ops", "hall+ops", "ops", "hm"][n % 4]
        if mode == "hm" and (entry["ext"] != "\x00" or entry["hm"] != entry["universal"]):
            mode = "hm+hall+ops"
        out.append(dict(name="s%02d" % (n + 1), entry=entry, cell=cell, atoms=atoms, mode=mode))
    return out


def block_for(s, style):
    q = gemmi.cif.quote
    doc = gemmi.cif.Document()
    b = doc.add_new_block("%s_%s" % (s["name"], style.lower()))
    for tag, v in zip(["a", "b", "c"], s["cell"][:3]):
        b.set_pair("_cell_length_" + tag, "%.4f" % v)
    for tag, v in zip(["alpha", "beta", "gamma"], s["cell"][3:]):
        b.set_pair("_cell_angle_" + tag, "%.3f" % v)
    e = s["entry"]
    if "hm" in s["mode"]:
        if s["mode"] == "hm":
            b.set_pair("_symmetry_space_group_name_H-M", q(e["hm"]))
        else:
            b.set_pair("_space_group_name_H-M_alt", q(e["universal"].replace(" :", ":")))
    if "hall" in s["mode"]:
        b.set_pair("_space_group_name_Hall", q(e["hall"].strip()))
    if "ops" in s["mode"]:
        loop = b.init_loop("_space_group_symop_", ["id", "operation_xyz"])
        for k, op in enumerate(e["ops"]):
            loop.add_row([str(k + 1), q(op)])
    loop = b.init_loop("_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z",
                                       "U_iso_or_equiv", "adp_type", "occupancy"])
    for a in s["atoms"]:
        xyz = ["%.6f(%d)" % (x, 3) if a["su"] else "%.6f" % x for x in a["xyz"]]
        loop.add_row([q(a["label"]), q(a["type"])] + xyz + ["%.5f" % a["u"], "Uani" if a["aniso"] else "Uiso",
                                                             "%.4f" % a["occ"]])
    aniso = [a for a in s["atoms"] if a["aniso"]]
    if aniso:
        loop = b.init_loop("_atom_site_aniso_", ["label", "U_11", "U_22", "U_33", "U_12", "U_13", "U_23"])
        for a in aniso:
            loop.add_row([q(a["label"])] + ["%.5f" % x for x in a["aniso"]])
    options = getattr(gemmi.cif.Style, style)
    return doc.as_string(options)


def expected(s):
    e = s["entry"]
    uc = uctbx.unit_cell(s["cell"])
    order = e["order"]
    lines = ["structure %s %d %d" % (s["name"], len(s["atoms"]), len(e["ops"]))]
    lines.append("cell " + " ".join("%.6f" % v for v in s["cell"]))
    lines += ["op " + op for op in e["ops"]]
    for a in s["atoms"]:
        if a["aniso"]:
            beta = [2 * math.pi ** 2 * x for x in adptbx.u_cif_as_u_star(uc, a["aniso"])]
            b_iso = 0.0
        else:
            beta = [0.0] * 6
            b_iso = 78.95683 * a["u"]
        lines.append("atom %s %.8g %.8g %d %d %s %s" % (
            " ".join("%.6f" % x for x in a["xyz"]), b_iso, a["occ"] * a["mult"] / order, a["mult"],
            1 if a["aniso"] else 0, " ".join("%.10e" % x for x in beta), a["label"]))
    return lines


def generate():
    cif, txt = [], ["# written by gen_cif_gemmi.py (gemmi %s, cctbx); styles %s" % (gemmi.__version__, " ".join(STYLES))]
    for s in structures():
        for style in STYLES:
            cif.append(block_for(s, style))
        txt += expected(s)
    return "".join(cif), "\n".join(txt) + "\n"


if __name__ == "__main__":
    cif, txt = generate()
    if "--check" in sys.argv:
        same = open(OUT_CIF).read() == cif and open(OUT_TXT).read() == txt
        sys.exit(0 if same else 1)
    open(OUT_CIF, "w").write(cif)
    open(OUT_TXT, "w").write(txt)
