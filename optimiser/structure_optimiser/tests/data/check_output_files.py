#!/usr/bin/python3
"""Reads the optimiser's result files with readers of their own, until the
viewer's and the plotter's readers take them over:

  --cif F.cif --cfl F_sol.cfl   gemmi opens the CIF and finds the atoms of
                                the .cfl (labels, elements, positions to 1e-4)
  --kvs F.kvs                   scene file: TITLE, SPACEG, CELL (six numbers),
                                BOX, Atom lines (label, species, x y z), the
                                commands, "!" last
  --prf F.prf                   profile file: the counts of lines 2 and 3, the
                                tab-separated header, one row of five numbers
                                per point and one "(h k l)" row per reflection

Exit 0 when every file given reads, 1 otherwise (77 without gemmi).
"""
import argparse
import sys


def fail(msg):
    print(msg)
    sys.exit(1)


def cfl_atoms(path):
    atoms = []
    for line in open(path):
        w = line.split()
        if w and w[0] == "Atom":
            atoms.append((w[1], w[2], [float(v) for v in w[3:6]]))
    return atoms


def check_cif(cif, cfl):
    try:
        import gemmi
    except ImportError:
        sys.exit(77)
    st = gemmi.read_small_structure(cif)
    want = cfl_atoms(cfl)
    got = {s.label: s for s in st.sites}
    if len(got) != len(want):
        fail("%s: %d sites, %s holds %d atoms" % (cif, len(got), cfl, len(want)))
    for label, species, x in want:
        s = got.get(label)
        if s is None:
            fail("%s: no site %s" % (cif, label))
        if s.element.name.upper() != species[:2].rstrip("+-0123456789").upper():
            fail("%s: site %s is %s, not %s" % (cif, label, s.element.name, species))
        if max(abs(a - b) for a, b in zip((s.fract.x, s.fract.y, s.fract.z), x)) > 1e-4:
            fail("%s: site %s at %s, the .cfl has %s" % (cif, label, s.fract, x))
    print("%s: %d sites as in %s, cell %s" % (cif, len(got), cfl, st.cell))


def check_kvs(path):
    lines = open(path).read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines[0].startswith("TITLE"):
        fail("%s: no TITLE line" % path)
    if not lines[1].startswith("SPACEG "):
        fail("%s: no SPACEG line" % path)
    cell = [float(v) for v in lines[2].split()[1:]]
    if not lines[2].startswith("CELL ") or len(cell) != 6:
        fail("%s: CELL needs six numbers" % path)
    if len(lines[3].split()) != 7 or lines[3].split()[0] != "BOX":
        fail("%s: BOX needs six numbers" % path)
    i, atoms = 4, 0
    while i < len(lines) and lines[i].startswith("Atom "):
        w = lines[i].split()
        [float(v) for v in w[3:6]]
        atoms += 1
        i += 1
    if atoms == 0 or lines[-1] != "!":
        fail("%s: %d atoms, last line %r" % (path, atoms, lines[-1]))
    print("%s: %d atoms, %d command lines" % (path, atoms, len(lines) - 1 - i))


def check_prf(path):
    lines = open(path).read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    npts = int(lines[1].split()[1])
    nref = int(lines[2].split()[0])
    if lines[3].split("\t") != [" 2Theta", "Yobs", "Ycal", "Yobs-Ycal", "Backg", "Posr", "(hkl)", "K"]:
        fail("%s: column header %r" % (path, lines[3]))
    rows = lines[4:]
    if len(rows) != npts + nref:
        fail("%s: %d rows for %d points and %d reflections" % (path, len(rows), npts, nref))
    for r in rows[:npts]:
        if len([float(v) for v in r.split("\t")]) != 5:
            fail("%s: point row %r" % (path, r))
    for r in rows[npts:]:
        f = r.split("\t")
        hkl = r[r.index("(") + 1:r.index(")")].split()
        if len(f) != 8 or len(hkl) != 3:
            fail("%s: reflection row %r" % (path, r))
        float(f[0])
        [int(v) for v in hkl]
    print("%s: %d points, %d reflections" % (path, npts, nref))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cif")
    ap.add_argument("--cfl")
    ap.add_argument("--kvs", action="append", default=[])
    ap.add_argument("--prf", action="append", default=[])
    a = ap.parse_args()
    if a.cif:
        check_cif(a.cif, a.cfl)
    for k in a.kvs:
        check_kvs(k)
    for p in a.prf:
        check_prf(p)
    return 0


if __name__ == "__main__":
    sys.exit(main())
