#!/usr/bin/python3
"""Expected metric slots and betas for the cell-constraint tests, from cctbx.

cell_metrics.txt: one cell per Laue class (1..14) that already satisfies its
constraints, and the slots 6 to 11 the reader stores for it:
(G11, G22, G33, 2 G23, 2 G13, 2 G12) of the reciprocal metric.
phase_metrics.txt: five cells with B, and the betas u_iso_as_beta(b_as_u(B))
in the order beta11 beta22 beta33 beta12 beta13 beta23.
Run with /usr/bin/python3 (python3-cctbx); the tests only read the files.
"""
from cctbx import uctbx, adptbx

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

metric_cells = [
    ((4.0, 4.0, 4.0, 90, 90, 90), 1.0),
    ((5.1, 6.2, 7.3, 90.0, 101.5, 90.0), 0.8),
    ((5.1, 6.2, 7.3, 81.0, 95.5, 103.0), 1.3),
    ((3.2, 3.2, 5.2, 90.0, 90.0, 120.0), 0.5),
    ((5.4, 5.4, 5.4, 55.3, 55.3, 55.3), 2.0),
]
with open("phase_metrics.txt", "w") as f:
    f.write("# a b c alpha beta gamma B  beta11 beta22 beta33 beta12 beta13 beta23\n")
    for p, b in metric_cells:
        uc = uctbx.unit_cell(p)
        beta = adptbx.u_iso_as_beta(uc, adptbx.b_as_u(b))  # 11 22 33 12 13 23
        f.write("%s %.4f  %s\n" % (" ".join("%.6f" % x for x in p), b, " ".join("%.10e" % x for x in beta)))
