#!/usr/bin/python3
"""Reference e^z·E1(z) from mpmath at 30 digits over the arguments of the
time-of-flight Lorentzian terms and the seams between the ways of computing
it.

"e1": columns Re z, Im z, Re f, Im f; f = e^z·E1(z) on the principal branch,
on the negative real axis the value from above. Rows:
  - a sweep of Re z from -70 to 160 at Im z from 0 to 40: the arguments
    α·Δt + iα·H/2 and -β·Δt + iβ·H/2 of the peak shapes;
  - cell corners (Re z, Im z) = (k/2 + 1/4, j/2 + 1/4), farthest from the
    half-integer lattice, over -40 < Re z < 8, 0 < Im z < 16;
  - both sides of |z| = 2, Re z = -40, Re z = 8 and Im z = 16;
  - mirror images in the lower half-plane and points on the negative axis.
Run in this folder: /usr/bin/python3 gen_e1_regions.py"""
import mpmath as mp
import numpy as np
import sys
import os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from refdata import Writer

mp.mp.dps = 30
rng = np.random.default_rng(45)

pts = []
xs = list(np.arange(-70, -20, 2.5)) + list(np.arange(-20, 12, 0.7)) + list(np.arange(12, 40, 3.1)) + [55, 80, 115, 160]
ys = [0, 1e-6, 0.01, 0.07, 0.16, 0.3, 0.55, 0.9, 1.3, 2.2, 3.7, 6.1, 9.4, 13.3, 19, 28, 40]
for y in ys:
    for x in xs:
        pts.append((x + 0.013 * y, y))
for k in range(-80, 16, 3):
    for j in range(0, 32, 3):
        pts.append((k / 2 + 0.25, j / 2 + 0.25))
for a in np.linspace(0, np.pi, 25):
    for r in (1.999, 2.001, 0.7, 1.4):
        pts.append((r * np.cos(a), r * np.sin(a)))
for t in np.linspace(0, 1, 17):
    for e in (-0.004, 0.004):
        pts.append((-40 + e, 16 * t))
        pts.append((8 + e, 16 * t))
        pts.append((-40 + 48 * t, 16 + e))
for x, y in rng.uniform([-45, 0], [12, 20], size=(150, 2)):
    pts.append((x, y))
for x, y in list(pts[::7]):
    if y > 0:
        pts.append((x, -y))
for x in (-0.5, -1.9, -2.1, -7.3, -19.6, -33.3, -39.9, -40.1, -55.0):
    pts.append((x, 0.0))

rows = []
for x, y in pts:
    x, y = float(x), float(y)
    zz = mp.mpc(x, y)
    e1 = mp.e1(zz)
    if y == 0 and x < 0:
        assert e1.imag < 0  # the upper side of the cut
    f = mp.exp(zz) * e1
    rows.append([x, y, float(f.real), float(f.imag)])

w = Writer("e1_regions.txt", "gen_e1_regions.py", "mpmath exp(z)*e1(z) at 30 digits")
w.block("e1", np.array(rows))
w.close()
