#!/usr/bin/python3
"""Expected metric slots for the cell-constraint tests, from cctbx.

cell_metrics.txt: one cell per Laue class (1..14) that already satisfies its
constraints, and the slots 6 to 11 the reader stores for it:
(G11, G22, G33, 2 G23, 2 G13, 2 G12) of the reciprocal metric.
Run with /usr/bin/python3 (python3-cctbx); the tests only read the files.
"""
from cctbx import uctbx

cells = [
    (1, (5.1, 6.2, 7.3, 81.0, 95.5, 103.0)),
    (2, (5.1, 6.2, 7.3, 90.0, 101.5, 90.0)),
    (3, (5.1, 6.2, 7.3, 90.0, 90.0, 90.0)),
    (4, (4.5, 4.5, 9.1, 90.0, 90.0, 90.0)),
    (5, (3.9, 3.9, 12.2, 90.0, 90.0, 90.0)),
    (6, (5.4, 5.4, 5.4, 55.3, 55.3, 55.3)),
    (7, (6.1, 6.1, 6.1, 98.7, 98.7, 98.7)),
    (8, (5.0, 5.0, 13.7, 90.0, 90.0, 120.0)),
    (9, (4.9, 4.9, 5.4, 90.0, 90.0, 120.0)),
    (10, (5.2, 5.2, 8.1, 90.0, 90.0, 120.0)),
    (11, (9.4, 9.4, 6.9, 90.0, 90.0, 120.0)),
    (12, (3.2, 3.2, 5.2, 90.0, 90.0, 120.0)),
    (13, (7.5, 7.5, 7.5, 90.0, 90.0, 90.0)),
    (14, (10.0, 10.0, 10.0, 90.0, 90.0, 90.0)),
]
with open("cell_metrics.txt", "w") as f:
    f.write("# laue a b c alpha beta gamma  A B C D E F (slots 6..11)\n")
    for laue, p in cells:
        g11, g22, g33, g12, g13, g23 = uctbx.unit_cell(p).reciprocal_metrical_matrix()
        slots = (g11, g22, g33, 2 * g23, 2 * g13, 2 * g12)
        f.write("%d %s  %s\n" % (laue, " ".join("%.6f" % x for x in p), " ".join("%.10e" % x for x in slots)))
