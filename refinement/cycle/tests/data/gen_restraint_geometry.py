#!/usr/bin/python3
"""Distances and angles of restraint rows with symmetry images, from cctbx.

For a monoclinic and a hexagonal cell, every symmetry code +-1..+-36 is
applied to the second atom (and, for angles, a code to the third atom); the
distance comes from cctbx's unit_cell.distance and the angle from the
orthogonalised positions. The rotation of code m is written out here row by
row as the restraint tables give it. Run with --check to compare with the
committed restraint_geometry.txt.
"""
import sys, math
from cctbx import uctbx
import numpy as np

R = {
 1: "1,0,0 0,1,0 0,0,1", 2: "-1,0,0 0,-1,0 0,0,1", 3: "-1,0,0 0,1,0 0,0,-1", 4: "1,0,0 0,-1,0 0,0,-1",
 5: "0,0,1 1,0,0 0,1,0", 6: "0,0,1 -1,0,0 0,-1,0", 7: "0,0,-1 -1,0,0 0,1,0", 8: "0,0,-1 1,0,0 0,-1,0",
 9: "0,1,0 0,0,1 1,0,0", 10: "0,-1,0 0,0,1 -1,0,0", 11: "0,1,0 0,0,-1 -1,0,0", 12: "0,-1,0 0,0,-1 1,0,0",
 13: "0,1,0 1,0,0 0,0,-1", 14: "0,-1,0 -1,0,0 0,0,-1", 15: "0,1,0 -1,0,0 0,0,1", 16: "0,-1,0 1,0,0 0,0,1",
 17: "1,0,0 0,0,1 0,-1,0", 18: "-1,0,0 0,0,1 0,1,0", 19: "-1,0,0 0,0,-1 0,-1,0", 20: "1,0,0 0,0,-1 0,1,0",
 21: "0,0,1 0,1,0 -1,0,0", 22: "0,0,1 0,-1,0 1,0,0", 23: "0,0,-1 0,1,0 1,0,0", 24: "0,0,-1 0,-1,0 -1,0,0",
 25: "1,0,0 0,1,0 0,0,1", 26: "0,-1,0 1,-1,0 0,0,1", 27: "-1,1,0 -1,0,0 0,0,1", 28: "-1,0,0 0,-1,0 0,0,1",
 29: "0,1,0 -1,1,0 0,0,1", 30: "1,-1,0 1,0,0 0,0,1", 31: "0,1,0 1,0,0 0,0,-1", 32: "1,-1,0 0,-1,0 0,0,-1",
 33: "-1,0,0 -1,1,0 0,0,-1", 34: "0,-1,0 -1,0,0 0,0,-1", 35: "-1,1,0 0,1,0 0,0,-1", 36: "1,0,0 1,-1,0 0,0,-1",
}
ROT = {m: np.array([[int(v) for v in row.split(",")] for row in s.split()]) for m, s in R.items()}

CELLS = [(5.1, 6.2, 7.3, 90.0, 103.4, 90.0), (4.9, 4.9, 5.4, 90.0, 90.0, 120.0)]
XI = np.array([0.12, 0.23, 0.34])
XJ = np.array([0.31, -0.17, 0.08])
XK = np.array([-0.05, 0.41, 0.27])
T = np.array([0.0, 1.0, -1.0])
T3 = np.array([1.0, 0.0, 0.0])


def image(code, x, t):
    s = -1 if code < 0 else 1
    return s * ROT[abs(code)].dot(x) + t


def lines():
    out = []
    for c, cell in enumerate(CELLS):
        uc = uctbx.unit_cell(cell)
        for m in range(1, 37):
            for code in (m, -m):
                xj = image(code, XJ, T)
                d = uc.distance(tuple(XI), tuple(xj))
                # the third atom under code (37 - m) so that both lists mix
                code3 = 37 - m if code > 0 else -(37 - m)
                xk = image(code3, XK, T3)
                o = [np.array(uc.orthogonalize(tuple(p))) for p in (XI, xj, xk)]
                u, v = o[0] - o[1], o[2] - o[1]
                a = math.degrees(math.acos(np.dot(u, v) / np.linalg.norm(u) / np.linalg.norm(v)))
                out.append(f"{c + 1} {code} {code3} {d:.8f} {a:.8f}")
    # an atom and its inversion image: d = 2 L(x)
    uc = uctbx.unit_cell(CELLS[0])
    out.append(f"inversion {2.0 * uc.length(tuple(XI)):.8f}")
    return out


if __name__ == "__main__":
    path = __file__.replace("gen_restraint_geometry.py", "restraint_geometry.txt")
    text = "\n".join(lines()) + "\n"
    if "--check" in sys.argv:
        sys.exit(0 if open(path).read() == text else 1)
    open(path, "w").write(text)
