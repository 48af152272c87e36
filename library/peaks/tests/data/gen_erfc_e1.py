#!/usr/bin/python3
"""Reference erfc(x) and e^z·E1(z) from mpmath at 40 digits.

"erfc": columns x, erfc(x) over [-5, 26.5] (erfc stays a normal double there).
"e1": columns Re z, Im z, Re f, Im f, kind; f = e^z·E1(z) on the principal
branch, on the negative real axis the value from above (mpmath's E1 there is
-Ei(x) - i·pi). kind 0: radii around |z| = 10 and 20 (and inside and beyond)
at angles in both half-planes, near and on the negative real axis; kind 1:
the named points (0.5, 0), (15, 0), (-15, 0), (-25, 0).
Run in this folder: /usr/bin/python3 gen_erfc_e1.py"""
import mpmath as mp
import numpy as np
import sys
import os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from refdata import Writer

mp.mp.dps = 40

w = Writer("erfc_e1.txt", "gen_erfc_e1.py", "mpmath erfc and exp(z)*e1(z) at 40 digits")

xs = [mp.mpf(i) / 8 for i in range(-40, 0)] + [mp.mpf(i) / 4 for i in range(0, 107)]
w.block("erfc", np.array([[float(x), float(mp.erfc(x))] for x in xs]))

rows = []
radii = [0.5, 3, 9.9, 10.1, 15, 19.9, 20.1, 25, 40]
angles = [0, 30, 60, 90, 120, 150, 170, 178, 180, -30, -90, -150, -170, -178]
points = []
for r in radii:
    for a in angles:
        if a == 180:
            points.append((complex(-r, 0.0), 0))
        else:
            z = mp.mpf(r) * mp.expjpi(mp.mpf(a) / 180)
            points.append((complex(float(z.real), float(z.imag)), 0))
points += [(complex(0.5, 0), 1), (complex(15, 0), 1), (complex(-15, 0), 1), (complex(-25, 0), 1)]
for z, kind in points:
    zz = mp.mpc(z.real, z.imag)
    e1 = mp.e1(zz)
    if z.imag == 0 and z.real < 0:
        assert e1.imag < 0  # the upper side of the cut
    f = mp.exp(zz) * e1
    rows.append([z.real, z.imag, float(f.real), float(f.imag), kind])
w.block("e1", np.array(rows))
w.close()
