#!/usr/bin/python3
"""Reference for test_bragg_r_factors.cpp: Rietveld apportioning of two
overlapping Gaussian reflections (profile 0, unit area per degree).

Pattern: 2theta = 20 + 0.02 i, i = 0 .. 1000; background 10 at every point.
Reflections at 29.8 and 30.2 deg, FWHM 0.3, window Wdt = 4, integrated
calculated intensities 100 and 60 (FF x CORR x Scale x REFS3, the last three 1).
Calculated YC = 100 G1 + 60 G2; observed Y = 10 + 1.2 x 100 G1 + 0.8 x 60 G2.
Each reflection's share over the points within Wdt x H of its position:
Sc = sum Omega w, So = sum Omega w (Y - B)/YC, w the step to the next point.
Io = Ical So, Ic = Ical Sc, R_B = 100 sum|Io - Ic| / max(1, sum Io),
R_F the same on square roots.
Run: /usr/bin/python3 gen_bragg_reference.py > bragg_reference.txt
"""
import numpy as np

x = 20.0 + 0.02 * np.arange(1001)
H, wdt = 0.3, 4.0
pos = [29.8, 30.2]
ical = [100.0, 60.0]


def gauss(x0):
    return 0.93943727 / H * np.exp(-4 * np.log(2) * ((x - x0) / H) ** 2)


g = [gauss(p) for p in pos]
yc = ical[0] * g[0] + ical[1] * g[1]
y = 10.0 + 1.2 * ical[0] * g[0] + 0.8 * ical[1] * g[1]
t = 1e-6 * y.max()
step = np.append(np.diff(x), x[-1] - x[-2])
io, ic = [], []
for r in range(2):
    sel = np.abs(x - pos[r]) <= wdt * H
    w = g[r][sel] * step[sel]
    ratio = np.where(np.abs(yc[sel]) > t, (y[sel] - 10.0) / yc[sel], 1.0)
    ic.append(ical[r] * w.sum())
    io.append(ical[r] * (w * ratio).sum())
io, ic = np.array(io), np.array(ic)
rb = 100 * np.abs(io - ic).sum() / max(1.0, io.sum())
fo, fc = np.sqrt(io), np.sqrt(ic)
rf = 100 * np.abs(fo - fc).sum() / max(1.0, fo.sum())
print("io %.10e %.10e" % tuple(io))
print("ic %.10e %.10e" % tuple(ic))
print("rb %.10e" % rb)
print("rf %.10e" % rf)
