#!/usr/bin/python3
"""References of the cell metrics listing: ten triclinic cells with their
reciprocal parameters, volumes and metric matrices from cctbx, and the
Busing-Levy B matrix evaluated with numpy from the reciprocal cell
(Busing & Levy, Acta Cryst. 22 (1967) 457, eq. 3).

Writes cell_references.txt beside this script; --check compares instead and
exits 1 on a difference (77 when cctbx or numpy is missing).
"""
import os
import sys

try:
    import numpy as np
    from cctbx import uctbx
except ImportError:
    sys.exit(77)

CELLS = [
    (5.1, 6.2, 7.3, 80.0, 95.0, 101.0),
    (3.9, 4.4, 12.7, 91.3, 98.6, 109.2),
    (10.2, 10.9, 11.5, 62.0, 70.5, 75.5),
    (7.7, 8.1, 5.3, 100.2, 115.6, 89.1),
    (4.21, 5.97, 6.33, 72.4, 86.1, 66.8),
    (14.3, 6.02, 9.81, 93.7, 121.4, 104.9),
    (2.95, 3.41, 4.87, 78.8, 83.9, 88.4),
    (9.04, 12.6, 15.3, 110.0, 97.3, 96.6),
    (6.66, 6.71, 6.75, 59.9, 60.3, 61.1),
    (20.1, 5.55, 8.88, 88.0, 132.5, 91.0),
]

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "cell_references.txt")


def fmt(v):
    return "%.10g" % v


def lines():
    out = ["# a b c alpha beta gamma | a* b* c* alpha* beta* gamma* | V 1/V | "
           "GD(11 22 33 12 13 23) | GR(11 22 33 12 13 23) | B by rows (9)"]
    for p in CELLS:
        uc = uctbx.unit_cell(p)
        r = uc.reciprocal()
        rp = r.parameters()
        gd = uc.metrical_matrix()
        gr = r.metrical_matrix()
        ast, bst, cst = rp[0], rp[1], rp[2]
        cal, cbe, cga = [np.cos(np.radians(x)) for x in rp[3:]]
        sbe, sga = [np.sin(np.radians(x)) for x in rp[4:]]
        calpha = np.cos(np.radians(p[3]))
        b = np.array([[ast, bst * cga, cst * cbe],
                      [0.0, bst * sga, -cst * sbe * calpha],
                      [0.0, 0.0, 1.0 / p[2]]])
        vals = list(p) + list(rp) + [uc.volume(), r.volume()] + list(gd) + list(gr) + list(b.ravel())
        out.append(" ".join(fmt(v) for v in vals))
    return "\n".join(out) + "\n"


def main():
    text = lines()
    if "--check" in sys.argv:
        with open(OUT) as f:
            if f.read() != text:
                print("cell_references.txt differs from what cctbx and numpy give")
                sys.exit(1)
        return
    with open(OUT, "w") as f:
        f.write(text)


main()
