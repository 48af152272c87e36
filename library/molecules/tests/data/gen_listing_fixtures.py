#!/usr/bin/python3
"""Writes listing_fixtures.txt: the expected listings of Print_Molecule and
Print_Free_Atoms for the records that test_molecule_listings.cpp builds
(the same values are written out here), assembled line by line from the
column tables of the listing layouts: fixed texts with their lengths
checked, Fortran edit descriptors Fw.d and Iw (a value too wide for its
field is w asterisks), Tc column positioning and nX blanks. Sections are
"=== <case>" lines followed by the listing. --check compares with the
committed file instead.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = "listing_fixtures.txt"
try:
    import numpy as np
except ImportError:
    sys.exit(77)

f32 = np.float32


def F(v, w, d):
    v = float(v)
    if math.isnan(v):
        s = "NaN"
        return " " * (w - len(s)) + s
    s = "%*.*f" % (w, d, v)
    if s.startswith("-0.") and float(s) == 0.0:
        s = s  # a negative value that rounds to zero keeps its sign, as in Fortran
    if len(s) > w:
        return "*" * w
    return s


def I(v, w):
    s = "%*d" % (w, v)
    return "*" * w if len(s) > w else s


class Line:
    def __init__(self):
        self.buf = []
        self.pos = 0

    def t(self, col):
        self.pos = col - 1
        return self

    def x(self, n):
        self.pos += n
        return self

    def put(self, s):
        while len(self.buf) < self.pos + len(s):
            self.buf.append(" ")
        self.buf[self.pos:self.pos + len(s)] = list(s)
        self.pos += len(s)
        return self

    def text(self):
        return "".join(self.buf)


def fixed(s, n):
    assert len(s) == n, (s, len(s), n)
    return s


KIND = {
    "C": (fixed("            Type of Molecular description: CARTESIAN COORDINATES", 64),
          fixed("Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ", 82),
          fixed("Atom    Type        XC          YC          ZC    N1  N2  N3 ", 61)),
    "F": (fixed("            Type of Molecular description: FRACTIONAL COORDINATES", 65),
          fixed("Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ ", 82),
          fixed("Atom    Type        X           Y           Z     N1  N2  N3 ", 61)),
    "S": (fixed("            Type of Molecular description: SPHERICAL COORDINATES", 64),
          fixed("Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ", 82),
          fixed("Atom    Type    distance      Theta       Phi     N1  N2  N3 ", 61)),
    "Z": (fixed("            Type of Molecular description: Z-MATRIX", 51),
          fixed("Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ", 82),
          fixed("Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 ", 61)),
    "?": (fixed("            Type of Molecular description: UNKNOWN ", 51),
          fixed("Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ", 82),
          fixed("Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 ", 61)),
}
PREFIX = {
    "centre": fixed("         Fractional coordinates of centre: ", 43),
    "codes": fixed("                         Refinement codes: ", 43),
    "euler": fixed("   Orientation EULER angles (alp,bet,gam): ", 43),
    "polar": fixed("   Orientation POLAR angles (PHI,THE,CHI): ", 43),
    "T": fixed("       T-tensor (T11,T22,T33,T12,T13,T23): ", 43),
    "L": fixed("       L-tensor (L11,L22,L33,L12,L13,L23): ", 43),
    "S": [fixed("       S-tensor             (S11,S12,S13): ", 43),
          fixed("     + Refinement codes     (S21,S22,S23): ", 43),
          fixed("                            (S31,S32,S33): ", 43)],
}


def molecule_listing(m):
    out = ["", "", fixed(" =>  MOLECULE of name :  ", 25) + m["name"].rstrip()]
    kind = m["kind"].upper() if m["kind"].upper() in "CFSZ" and m["kind"] != "" else "?"
    kind_line, placed_head, unplaced_head = KIND[kind]
    out.append(kind_line)
    out.append(fixed("                          Number of atoms: ", 43) + I(m["n"], 3))
    placed = m["placed"]
    if placed:
        out.append(PREFIX["centre"] + "".join(F(v, 11, 5) for v in m["centre"]))
        out.append(PREFIX["codes"] + "".join(F(v, 11, 5) for v in m["centre_mult"]))
        pre = PREFIX["euler"] if m["angles_type"] == "E" else PREFIX["polar"]
        rad = [float(f32(v)) * 0.017453292519943295 for v in m["angles"]]
        out.append(pre + "".join(F(v, 11, 5) for v in m["angles"]) + fixed(" (radians:", 10) +
                   "".join(F(v, 9, 5) for v in rad) + ")")
        out.append(PREFIX["codes"] + "".join(F(v, 11, 5) for v in m["angles_mult"]))
        tls = (m["tls"] + "   ")[:3]
        if tls[0] == "T":
            out.append(PREFIX["T"] + "".join(F(v, 11, 5) for v in m["T"]))
            out.append(PREFIX["codes"] + "".join(F(v, 11, 5) for v in m["T_mult"]))
        if tls[1] == "L":
            out.append(PREFIX["L"] + "".join(F(v, 11, 5) for v in m["L"]))
            out.append(PREFIX["codes"] + "".join(F(v, 11, 5) for v in m["L_mult"]))
        if tls[2] == "S":
            for r in range(3):
                out.append(PREFIX["S"][r] + "".join(F(v, 11, 5) for v in m["S"][r]) + " " * 5 +
                           "".join(F(v, 11, 5) for v in m["S_mult"][r]))
        out.append(Line().t(29).put(placed_head).text())
    else:
        out.append(Line().t(29).put(unplaced_head).text())
    sums = [f32(0), f32(0), f32(0)]
    for a in m["atoms"]:
        label, typ, x, conn, biso, occ, xm, bm, om = a
        label = (label + " " * 20)[:20]
        typ = (typ + " " * 4)[:4]
        if typ != ("ZE  " if placed else "DU  "):
            sums = [f32(sums[k] + f32(x[k])) for k in range(3)]
        ln = Line().t(29).put(label).x(2).put(typ).put("".join(F(v, 12, 5) for v in x))
        ln.put("".join(I(v, 4) for v in conn))
        if placed:
            ln.put(F(biso, 12, 5) + F(occ, 12, 5))
            out.append(ln.text())
            if any(abs(f32(v)) > f32(1.0e-5) for v in list(xm) + [bm, om]):
                out.append(Line().t(41).put("".join(F(v, 12, 5) for v in xm)).x(12)
                           .put(F(bm, 12, 5) + F(om, 12, 5)).text())
        else:
            out.append(ln.text())
    if m["kind"] in ("C", "c", "F", "f"):
        n = f32(m["n"])
        with np.errstate(invalid="ignore", divide="ignore"):
            c = [f32(s) / n for s in sums]
        out += ["", "", fixed("  => Geometrical centre of molecule ( ", 38) + m["name"].rstrip() +
                fixed(" ):", 3) + "".join(F(v, 10, 5) for v in c)]
    out += ["", fixed("  => Euler Matrix of molecule ( ", 32) + m["name"].rstrip() + fixed(" ):", 3)]
    for r in range(3):
        out.append(Line().t(29).put("".join(F(v, 10, 5) for v in m["euler"][r])).text())
    return out


def free_atoms_listing(atoms, n):
    out = [" ", fixed(" => Number of Free Atoms: ", 26) + I(n, 4), " ",
           Line().t(5).put(fixed(" Atom      Chem        x/a        y/b        z/c       Occ     Biso", 67)).text(),
           Line().t(5).put("=" * 68).text()]
    for a in atoms[:n]:
        label, chem, x, occ, biso = a
        out.append(Line().t(5).put((label + " " * 20)[:20]).t(16).put(chem).t(21)
                   .put("".join(F(v, 11, 4) for v in list(x) + [occ, biso])).text())
    return out


# The records, as the test builds them.
ZERO3 = [[0.0] * 3 for _ in range(3)]
MOLECULES = {
    "placed_cartesian_tls": dict(
        name="Water", kind="C", n=3, placed=True, angles_type="E", tls="TLS",
        centre=[0.25, 0.5, 0.125], centre_mult=[1.0, 0.0, 0.0], angles=[10.0, 20.0, 30.0],
        angles_mult=[0.0, 0.0, 1.0], T=[0.01, 0.02, 0.03, 0.04, 0.05, 0.06], T_mult=[1, 0, 0, 0, 0, 0],
        L=[1.5, 2.5, 3.5, -0.5, 0.25, 0.125], L_mult=[0, 1, 0, 0, 0, 0],
        S=[[1, 2, 3], [4, 5, 6], [7, 8, 9]], S_mult=[[1, 0, 0], [0, 1, 0], [0, 0, 1]],
        euler=[[1, 0, 0], [0, 0.5, -0.75], [0, 0.75, 0.5]],
        atoms=[("O1", "O", [0.0, 0.0, 0.0], [0, 0, 0], 1.25, 1.0, [0, 0, 0], 0, 0),
               ("H1", "H", [0.96, 0.0, 0.0], [1, 0, 0], 2.5, 1.0, [0, 0, 0], 0, -2.0e-5),
               ("ZE1", "ZE", [3.0, 6.0, 9.0], [1, 2, 0], 0.5, 0.5, [1, 1, 1], 1, 0)]),
    "unplaced_lower_c": dict(
        name="Benzene ring", kind="c", n=3, placed=False, angles_type=" ", tls="TLS",
        euler=ZERO3,
        atoms=[("C1", "C", [1.0, 0.0, 0.0], [0, 0, 0], 0.5, 1.0, [0, 0, 0], 0, 0),
               ("DU1", "DU", [3.0, 0.0, 0.0], [1, 0, 0], 0.5, 1.0, [0, 0, 0], 0, 0),
               ("ZE1", "ZE", [2.0, 3.0, 1.0e7], [1, 2, 0], 0.5, 1.0, [0, 0, 0], 0, 0)]),
    "placed_zmatrix_lower_tls": dict(
        name="Zm", kind="Z", n=1, placed=True, angles_type="P", tls="tls",
        centre=[0.0, 0.0, 0.0], centre_mult=[0, 0, 0], angles=[-30.0, 90.0, 0.0], angles_mult=[0, 0, 0],
        euler=[[0.5, 0.25, 0.125], [0, 1, 0], [0, 0, 1]],
        atoms=[("N1", "N", [1.5, 109.5, 180.0], [0, 0, 0], 0.5, 1.0, [0, 0, 0], 0, 0)]),
    "unplaced_spherical": dict(
        name="  Sph", kind="S", n=1, placed=False, angles_type=" ", tls="   ", euler=ZERO3,
        atoms=[("S1", "S", [2.0, 45.0, -90.0], [0, 0, 0], 0.5, 1.0, [0, 0, 0], 0, 0)]),
    "placed_fractional_tl": dict(
        name="Frac", kind="F", n=2, placed=True, angles_type="e", tls="TL ",
        centre=[0.5, 0.5, 0.5], centre_mult=[0, 0, 0], angles=[0.0, 0.0, 0.0], angles_mult=[0, 0, 0],
        T=[0.1, 0.2, 0.3, 0, 0, 0], T_mult=[0] * 6, L=[1, 1, 1, 0, 0, 0], L_mult=[0] * 6,
        euler=[[1, 0, 0], [0, 1, 0], [0, 0, 1]],
        atoms=[("Fe1", "Fe", [0.1, 0.2, 0.3], [0, 0, 0], 0.5, 1.0, [0, 0, 0], 0, 0),
               ("ze2", "ze", [0.3, 0.4, 0.5], [1, 0, 0], 0.5, 1.0, [0, 0, 0], 0, 0)]),
    "unknown_kind_no_atoms": dict(name="", kind="Q", n=0, placed=False, angles_type=" ", tls="   ",
                                  euler=ZERO3, atoms=[]),
    "cartesian_no_atoms": dict(name="Empty", kind="C", n=0, placed=False, angles_type=" ", tls="   ",
                               euler=ZERO3, atoms=[]),
    "thousand_atoms": dict(name="Big", kind="C", n=1000, placed=False, angles_type=" ", tls="   ",
                           euler=ZERO3,
                           atoms=[("A%d" % i, "C", [float(i % 7), 0.5, -1.0], [0, 0, 0], 0.5, 1.0, [0, 0, 0],
                                   0, 0) for i in range(1, 1001)]),
}
FREE_ATOMS = [("O1", "O", [0.1, 0.2, 0.3], 1.0, 0.0), ("Ca123456789012345678", "Ca", [0.5, 0.5, 0.5], 0.5, 1.25)]


def text():
    out = ["# Generated by gen_listing_fixtures.py from the listing layouts"]
    for name, m in MOLECULES.items():
        out.append("=== " + name)
        out += molecule_listing(m)
    out.append("=== free_atoms_2")
    out += free_atoms_listing(FREE_ATOMS, 2)
    out.append("=== free_atoms_0")
    out += free_atoms_listing(FREE_ATOMS, 0)
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    if "--check" in sys.argv:
        same = open(os.path.join(HERE, OUT)).read() == text()
        print("listing_fixtures.txt is " + ("up to date" if same else "out of date"))
        sys.exit(0 if same else 1)
    open(os.path.join(HERE, OUT), "w").write(text())
