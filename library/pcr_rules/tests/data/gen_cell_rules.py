#!/usr/bin/python3
"""Reference of the cell rule and of B to betas, from cctbx.

cell_rules.txt: for each crystal-system code 1..14, 20 random cells (a
monoclinic setting text for code 2), the cell after the constraints and, of
that cell, the reciprocal metric terms (G*11, G*22, G*33, 2G*23, 2G*13,
2G*12) and d*^2 of two reflections, from uctbx.unit_cell.
biso_betas.txt: triclinic, monoclinic, hexagonal, rhombohedral and cubic cells with B and
adptbx.u_iso_as_beta(unit_cell, adptbx.b_as_u(B)) in the order 11 22 33 12
13 23.
With --check, compares with the committed files instead (exit 1 on a
difference, 77 when cctbx is missing).
"""
import pathlib
import random
import sys

try:
    from cctbx import adptbx, uctbx
except ImportError:
    sys.exit(77)

SETTINGS = ["b", "-c", "a", "-b1", "c"]
HKL = [(1, 2, 3), (3, -1, 2)]


def constrain(code, setting, w):
    w = list(w)
    axis = setting.lstrip(" ").lstrip("-")[:1]
    if code == 2:
        if axis == "b":
            w[3] = w[5] = 90.0
        elif axis == "c":
            w[3] = w[4] = 90.0
        elif axis == "a":
            w[4] = w[5] = 90.0
    elif code == 3:
        w[3] = w[4] = w[5] = 90.0
    elif code in (4, 5):
        w[1] = w[0]
        w[3] = w[4] = w[5] = 90.0
    elif code in (6, 7):
        w[1] = w[2] = w[0]
        w[4] = w[5] = w[3]
    elif 8 <= code <= 12:
        w[1] = w[0]
        w[3] = w[4] = 90.0
        w[5] = 120.0
    elif code in (13, 14):
        w[1] = w[2] = w[0]
        w[3] = w[4] = w[5] = 90.0
    return w


def cell_rules():
    rng = random.Random(20261227)
    lines = ["# code setting  a b c alpha beta gamma (given)  (constrained)  A B C D E F  d*^2(1,2,3) d*^2(3,-1,2)"]
    for code in range(1, 15):
        for k in range(20):
            setting = SETTINGS[k % len(SETTINGS)] if code == 2 else "-"
            while True:
                w = [round(rng.uniform(3.0, 15.0), 3) for _ in range(3)]
                if code in (6, 7):
                    w += [round(rng.uniform(50.0, 110.0), 2)] * 3
                    w[4] = round(rng.uniform(50.0, 110.0), 2)
                    w[5] = round(rng.uniform(50.0, 110.0), 2)
                else:
                    w += [round(rng.uniform(75.0, 110.0), 2) for _ in range(3)]
                try:
                    uctbx.unit_cell(w)
                    c = constrain(code, setting, w)
                    uc = uctbx.unit_cell(c)
                    break
                except (RuntimeError, ValueError):
                    continue
            g11, g22, g33, g12, g13, g23 = uc.reciprocal_metrical_matrix()
            terms = (g11, g22, g33, 2 * g23, 2 * g13, 2 * g12)
            d = [uc.d_star_sq(h) for h in HKL]
            lines.append("%d %s  %s  %s  %s  %s" % (code, setting, " ".join("%.3f" % x for x in w),
                                                  " ".join("%.3f" % x for x in c),
                                                  " ".join("%.10e" % x for x in terms),
                                                  " ".join("%.10e" % x for x in d)))
    return "\n".join(lines) + "\n"


def biso_betas():
    cells = [
        ((5.1, 6.2, 7.3, 81.0, 95.5, 103.0), 1.3),
        ((6.3, 7.7, 5.9, 77.2, 101.4, 95.8), 0.45),
        ((5.1, 6.2, 7.3, 90.0, 101.5, 90.0), 0.8),
        ((9.2, 4.1, 11.3, 90.0, 90.0, 117.0), 2.2),
        ((3.2, 3.2, 5.2, 90.0, 90.0, 120.0), 0.5),
        ((12.9, 12.9, 7.1, 90.0, 90.0, 120.0), 3.1),
        ((5.4, 5.4, 5.4, 55.3, 55.3, 55.3), 2.0),
        ((4.0, 4.0, 4.0, 90.0, 90.0, 90.0), 1.0),
        ((8.35, 8.35, 8.35, 90.0, 90.0, 90.0), 0.62),
    ]
    lines = ["# a b c alpha beta gamma B  beta11 beta22 beta33 beta12 beta13 beta23"]
    for p, b in cells:
        beta = adptbx.u_iso_as_beta(uctbx.unit_cell(p), adptbx.b_as_u(b))
        lines.append("%s %.4f  %s" % (" ".join("%.6f" % x for x in p), b, " ".join("%.10e" % x for x in beta)))
    return "\n".join(lines) + "\n"


here = pathlib.Path(__file__).parent
files = {"cell_rules.txt": cell_rules(), "biso_betas.txt": biso_betas()}
if "--check" in sys.argv:
    sys.exit(0 if all((here / n).read_text() == t for n, t in files.items()) else 1)
for n, t in files.items():
    (here / n).write_text(t)
