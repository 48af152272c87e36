#!/usr/bin/python3
"""The c* plane of the P 21/c test structure (p21c.cfl) down to d_min:
for each node h a* + k b* (the origin left out) with 1/|h| >= d_min, its
plane coordinates (x along a*, y in the a*-b* plane) from numpy's
reciprocal metric, and whether cctbx calls (h, k, l) systematically
absent in layers l = 0 and l = 1.

  gen_plane_reference.py          writes plane_reference.txt
  gen_plane_reference.py --check  compares with the committed file
"""
import math
import os
import sys

import numpy as np
from cctbx import sgtbx

a, b, c, alpha, beta, gamma = 5.0, 6.0, 7.0, 90.0, 100.0, 90.0
d_min = 1.45
ca, cb, cg = (math.cos(math.radians(t)) for t in (alpha, beta, gamma))
sg = math.sin(math.radians(gamma))
direct = np.array([[a, 0, 0],
                   [b * cg, b * sg, 0],
                   [c * cb, c * (ca - cb * cg) / sg,
                    c * math.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg) / sg]])
recip = np.linalg.inv(direct).T  # rows a*, b*, c*
G = recip @ recip.T
group = sgtbx.space_group_info("P 1 21/c 1").group()

la, lb = math.sqrt(G[0, 0]), math.sqrt(G[1, 1])
cosg = G[0, 1] / (la * lb)
sing = math.sqrt(1 - cosg * cosg)
lines = []
n1, n2 = int(round(1 / (d_min * la))) + 1, int(round(1 / (d_min * lb))) + 1
for i in range(-n1, n1 + 1):
    for j in range(-n2, n2 + 1):
        if i == 0 and j == 0:
            continue
        h = np.array([i, j, 0.0])
        q = math.sqrt(h @ G @ h)
        if 1 / q < d_min:
            continue
        x, y = i * la + j * lb * cosg, j * lb * sing
        absent = [int(group.is_sys_absent((i, j, l))) for l in (0, 1)]
        lines.append("%4d%4d%14.8f%14.8f%3d%3d" % (i, j, x, y, absent[0], absent[1]))
text = "".join(l + "\n" for l in sorted(lines))
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "plane_reference.txt")
if "--check" in sys.argv:
    sys.exit(0 if open(out).read() == text else 1)
open(out, "w").write(text)
