#!/usr/bin/python3
"""Synthetic constant-wavelength pattern for the peak-fitter tests.

Two pseudo-Voigt peaks of unit-area shape (FWHM H, mixing eta) times their
areas on a straight background, with Poisson counts from a fixed seed.
Writes cw_two_peaks.dat: a comment header with the truth, then lines of
2theta, counts and variance (the counts, 1 below one count).
"""
import numpy as np

rng = np.random.default_rng(20261229)
x = np.arange(20.0, 35.0 + 1e-9, 0.02)
bkg = 100.0 + 2.0 * (x - 20.0)
peaks = [  # position, area, FWHM, eta
    (24.0, 400.0, 0.20, 0.30),
    (30.0, 250.0, 0.25, 0.50),
]


def pv(x, x0, h, eta):
    d = x - x0
    g = 0.93943727 / h * np.exp(-(1.6651093 * d / h) ** 2)
    l = 2.0 / np.pi * h / (h * h + 4.0 * d * d)
    return eta * l + (1.0 - eta) * g


mean = bkg.copy()
for x0, a, h, eta in peaks:
    mean += a * pv(x, x0, h, eta)
y = rng.poisson(mean).astype(float)
var = np.maximum(y, 1.0)
with open("cw_two_peaks.dat", "w") as f:
    f.write("! synthetic: background 100 + 2 (x - 20); peaks (pos, area, fwhm, eta):\n")
    for p in peaks:
        f.write("! %.4f %.4f %.4f %.4f\n" % p)
    for xi, yi, vi in zip(x, y, var):
        f.write("%.4f %.1f %.1f\n" % (xi, yi, vi))
