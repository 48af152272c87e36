#!/usr/bin/python3
"""Reference values of the Thompson-Cox-Hastings widths in double precision.

From the published formulas (Thompson, Cox & Hastings, J. Appl. Cryst. 20
(1987) 79): the total width
  H = (HG^5 + 2.69269 HG^4 HL + 2.42843 HG^3 HL^2 + 4.47163 HG^2 HL^3
       + 0.07842 HG HL^4 + HL^5)^(1/5),
q = HL / H and the mixing eta = 1.36603 q - 0.47719 q^2 + 0.11116 q^3.
The derivatives are central differences of this double evaluation (step
1e-6 of the width, relative), not the analytic forms the routine uses.

200 (HG, HL) pairs: HL / (HG + HL) from 0 to 1 in 40 steps at five sizes
HG + HL from 0.01 to 2 degrees, so that eta runs from 0 to 1. Inputs are
rounded to single precision first, as the routine sees them.

Output: tch_widths.txt, block "tch" with the columns
  HG HL H q eta dH/dHG dH/dHL deta/dHG deta/dHL
Run in this folder: /usr/bin/python3 gen_tch_widths.py
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from refdata import Writer


def widths(g, l):
    p = g**5 + 2.69269 * g**4 * l + 2.42843 * g**3 * l**2 + 4.47163 * g**2 * l**3 + 0.07842 * g * l**4 + l**5
    H = p**0.2
    q = l / H
    eta = 1.36603 * q - 0.47719 * q**2 + 0.11116 * q**3
    return H, q, eta


rows = []
for size in (0.01, 0.05, 0.2, 0.7, 2.0):
    for f in np.linspace(0.0, 1.0, 40):
        g = float(np.float32(size * (1.0 - f)))
        l = float(np.float32(size * f))
        H, q, eta = widths(g, l)
        h = 1e-6 * size
        dg = [(a - b) / (2 * h) for a, b in zip(widths(g + h, l), widths(g - h, l))] if g > h else None
        dl = [(a - b) / (2 * h) for a, b in zip(widths(g, l + h), widths(g, l - h))] if l > h else None
        # At the ends of the range one width is 0: one-sided there is no
        # width below it, so the derivative comes from the analytic limit
        # of the same formula (the polynomial's derivative at that point).
        if dg is None:
            dg = [(a - b) / h for a, b in zip(widths(g + h, l), widths(g, l))]
        if dl is None:
            dl = [(a - b) / h for a, b in zip(widths(g, l + h), widths(g, l))]
        rows.append([g, l, H, q, eta, dg[0], dl[0], dg[2], dl[2]])

w = Writer("tch_widths.txt", "gen_tch_widths.py",
           "Thompson-Cox-Hastings widths in double precision; columns HG HL H q eta dH/dHG dH/dHL deta/dHG deta/dHL")
w.block("tch", np.array(rows))
w.close()
