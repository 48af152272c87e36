#!/usr/bin/python3
"""Reads the files that test_grid_export writes (box10.vts, g234.pgrid,
g234.ggrid, fm3m.pdb, pm1.pdb) with numpy and gemmi and checks them against
outside values: VTK offsets and Cartesian points, the binary grid header,
the PDB cell and SCALE records against gemmi's fractionalisation matrix and
the ATOM counts against the Wyckoff multiplicities of wyckoff_export.txt.
Not needed by the tests.

  check_exports.py DIR     (DIR: the test output folder, e.g.
                            build-tests/library/structure_files/test_output)
"""
import os
import re
import sys

import gemmi
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    d = sys.argv[1]
    ok = True

    def check(cond, what):
        nonlocal ok
        print(("ok   " if cond else "FAIL ") + what)
        ok = ok and cond

    t = open(os.path.join(d, "box10.vts"), "rb").read()
    check(b'WholeExtent="0 9 0 9 0 9"' in t, "vts extent")
    check(b'offset="12004"' in t, "vts density offset")
    s = t.index(b'<AppendedData encoding="raw">\n_') + 31
    n = np.frombuffer(t[s:s + 4], "<i4")[0]
    pts = np.frombuffer(t[s + 4:s + 4 + n], "<f4").reshape(-1, 3)
    frac = np.stack(np.meshgrid(np.arange(10) / 10, np.arange(10) / 10, np.arange(10) / 10, indexing="ij"),
                    -1).transpose(2, 1, 0, 3).reshape(-1, 3)
    orth = np.array(gemmi.UnitCell(10, 10, 10, 90, 90, 90).orth.mat.tolist())
    check(np.allclose(pts, frac @ orth.T, atol=1e-5), "vts Cartesian points")

    for name, flag in (("g234.pgrid", 1), ("g234.ggrid", 0)):
        b = open(os.path.join(d, name), "rb").read()
        h = np.frombuffer(b[:16], "<i4")
        i = np.frombuffer(b[96:128], "<i4")
        cell = np.frombuffer(b[128:152], "<f4")
        check(list(h) == [3, 0, 0, 0] and i[0] == flag and list(i[4:8]) == [2, 3, 4, 24], name + " header")
        check(np.allclose(cell, [3, 4, 5, 80, 90, 100]), name + " cell")
        check(len(b) == 152 + 96, name + " size")

    wyck = {}
    for line in open(os.path.join(HERE, "wyckoff_export.txt")):
        g, letter, m = line.split()
        wyck[(g.replace("_", " "), letter)] = int(m)
    for name, group, letters in (("fm3m.pdb", "F m -3 m", "acl"), ("pm1.pdb", "P -1", "aii")):
        text = open(os.path.join(d, name)).read().splitlines()
        st = gemmi.read_pdb_string("\n".join(text) + "\nEND\n")
        uc = gemmi.UnitCell(4, 4, 4, 90, 90, 90)
        check(np.allclose(st.cell.parameters, uc.parameters), name + " CRYST1 cell")
        scale = np.array([[float(v) for v in re.findall(r"-?\d+\.\d+", l)[:3]] for l in text if l.startswith("SCALE")])
        check(np.allclose(scale, np.array(uc.frac.mat.tolist()), atol=1e-6), name + " SCALE = gemmi fractionalisation")
        counts = {}
        for l in text:
            if l.startswith("ATOM"):
                counts[l[76:78].strip()] = counts.get(l[76:78].strip(), 0) + 1
        want = [wyck[(group, c)] for c in letters]
        check(sorted(counts.values()) == sorted(want), f"{name} ATOM counts {counts} = multiplicities {want}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
