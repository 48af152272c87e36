#!/usr/bin/python3
"""Rutile (TiO2, P4_2/mnm, a 4.5937, c 2.9587, Ti 0 0 0, O x x 0 with
x 0.3048) with Cu K-alpha1 and K-alpha2 (ratio 0.5) between 25 and 60
degrees: d-spacings, multiplicities and |F|^2 from cctbx, intensities
m |F|^2 (1 + cos^2 2theta) / (sin^2 theta cos theta), pseudo-Voigt peaks
of FWHM sqrt(U tan^2 + V tan + W) with U 0.01, V -0.005, W 0.005 and eta
0.5, a straight background, Poisson counts with a fixed seed.
Writes rutile_cuka.dat (2theta, counts, variance) and rutile_peaks.txt
(h k l, the K-alpha1 2theta from cctbx's d-spacing, the area).
"""
import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex

L1, L2 = 1.540599, 1.54439
U, V, W, ETA = 0.01, -0.005, 0.005, 0.5
cs = crystal.symmetry(unit_cell=(4.5937, 4.5937, 2.9587, 90, 90, 90), space_group_symbol="P42/mnm")
xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer([
    xray.scatterer("Ti", (0, 0, 0), u=0.006), xray.scatterer("O", (0.3048, 0.3048, 0), u=0.008)]))
xs.scattering_type_registry(table="it1992")
ms = miller.build_set(cs, anomalous_flag=False, d_min=L1 / (2 * np.sin(np.radians(61 / 2))))
f2 = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().norm()
mult = ms.multiplicities().data()
peaks = []
for (hkl, d), fsq, m in zip(ms.d_spacings(), f2.data(), mult):
    tth = 2 * np.degrees(np.arcsin(L1 / (2 * d)))
    if not 25.5 < tth < 59.5 or fsq < 1e-3:
        continue
    th = np.radians(tth / 2)
    lp = (1 + np.cos(2 * th) ** 2) / (np.sin(th) ** 2 * np.cos(th))
    peaks.append((hkl, tth, m * fsq * lp))
scale = 20000.0 / max(p[2] for p in peaks)
peaks = [(hkl, tth, a * scale) for hkl, tth, a in sorted(peaks, key=lambda p: p[1])]


def pv(x, x0, h, eta):
    d = x - x0
    g = 0.93943727 / h * np.exp(-(1.6651093 * d / h) ** 2)
    l = 2.0 / np.pi * h / (h * h + 4.0 * d * d)
    return eta * l + (1.0 - eta) * g


def fwhm(tth):
    t = np.tan(np.radians(tth / 2))
    return np.sqrt((U * t + V) * t + W)


x = np.arange(25.0, 60.0 + 1e-9, 0.01)
mean = 200.0 - 1.0 * (x - 25.0)
for hkl, tth, a in peaks:
    t2 = 2 * np.degrees(np.arcsin(L2 / L1 * np.sin(np.radians(tth / 2))))
    mean += a / 1.5 * pv(x, tth, fwhm(tth), ETA) + 0.5 * a / 1.5 * pv(x, t2, fwhm(t2), ETA)
rng = np.random.default_rng(20270102)
y = rng.poisson(mean).astype(float)
with open("rutile_cuka.dat", "w") as f:
    f.write("! rutile, Cu Ka1 + Ka2 (0.5), U V W eta = %g %g %g %g, background 200 - (x - 25)\n" % (U, V, W, ETA))
    for xi, yi in zip(x, y):
        f.write("%.4f %.1f %.1f\n" % (xi, yi, max(yi, 1.0)))
with open("rutile_peaks.txt", "w") as f:
    f.write("# h k l, 2theta of K-alpha1 from cctbx's d-spacing, area (Ka1 + Ka2)\n")
    for hkl, tth, a in peaks:
        f.write("%d %d %d %.6f %.3f\n" % (hkl + (tth, a)))
print(open("rutile_peaks.txt").read())
