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
# The same counts in the plotter's free format (start, step, end, then ten
# counts a line), for the on-screen run of the fitter.
with open("cw_two_peaks_free.dat", "w") as f:
    f.write("synthetic two peaks\n! Legend_X: 2theta (degrees)\n")
    f.write(" %14.6f %14.6f %14.6f  synthetic two peaks\n" % (x[0], 0.02, x[-1]))
    for k in range(0, len(y), 10):
        f.write("".join("%8d" % int(v) for v in y[k:k + 10]) + "\n")


# Time of flight: back-to-back exponentials convoluted with a Gaussian of
# variance s2 = Sig-1 d^2 + Sig-0 (d = TOF / D2tof), the formula of the
# peak-shape module's Gaussian part evaluated with scipy's erfc in double
# precision. Writes tof_two_peaks.dat with the truth in its header.
from scipy.special import erfc


def b2b_gauss(dt, a, b, s2):
    u = a / 2 * (a * s2 + 2 * dt)
    v = b / 2 * (b * s2 - 2 * dt)
    y = (a * s2 + dt) / np.sqrt(2 * s2)
    z = (b * s2 - dt) / np.sqrt(2 * s2)
    n = a * b / (2 * (a + b))
    return n * (np.exp(u) * erfc(y) + np.exp(v) * erfc(z))


rng = np.random.default_rng(20261230)
t = np.arange(5000.0, 9000.0 + 1e-9, 4.0)
d2tof, alpha, beta, sig1, sig0 = 6000.0, 0.05, 0.02, 200.0, 20.0
tof_peaks = [(6000.0, 60000.0), (7500.0, 40000.0)]  # position, area
mean = 50.0 + 0.002 * (t - 5000.0)
for pos, area in tof_peaks:
    d = pos / d2tof
    mean += area * b2b_gauss(t - pos, alpha, beta, sig1 * d * d + sig0)
y = rng.poisson(mean).astype(float)
var = np.maximum(y, 1.0)
with open("tof_two_peaks.dat", "w") as f:
    f.write("! synthetic TOF: background 50 + 0.002 (t - 5000); D2tof %.1f alpha %.3f beta %.3f"
            " Sig-1 %.1f Sig-0 %.1f; peaks (pos, area):\n" % (d2tof, alpha, beta, sig1, sig0))
    for p in tof_peaks:
        f.write("! %.4f %.4f\n" % p)
    for xi, yi, vi in zip(t, y, var):
        f.write("%.4f %.1f %.1f\n" % (xi, yi, vi))


# Constant wavelength with the Cu K-alpha2 companion: each peak doubled at
# 2 asin(r sin theta), r = 1.54439 / 1.540599, with half its area, the same
# FWHM and eta. Writes cw_ka2.dat (2theta, counts, variance).
rng = np.random.default_rng(20261231)
x = np.arange(25.0, 50.0 + 1e-9, 0.02)
ratio = 1.54439 / 1.540599
ka2_peaks = [(28.0, 300.0, 0.12, 0.4), (45.0, 200.0, 0.15, 0.6)]  # Ka1 position, Ka1 area, FWHM, eta
mean = 80.0 + 1.0 * (x - 25.0)
for x0, a, h, eta in ka2_peaks:
    x2 = 2 * np.degrees(np.arcsin(ratio * np.sin(np.radians(x0 / 2))))
    mean += a * pv(x, x0, h, eta) + 0.5 * a * pv(x, x2, h, eta)
y = rng.poisson(mean).astype(float)
var = np.maximum(y, 1.0)
with open("cw_ka2.dat", "w") as f:
    f.write("! synthetic Ka1+Ka2 (ratio 0.5, lambda2/lambda1 = 1.54439/1.540599): background 80 + (x - 25);"
            " peaks (Ka1 pos, Ka1 area, fwhm, eta):\n")
    for p in ka2_peaks:
        f.write("! %.4f %.4f %.4f %.4f\n" % p)
    for xi, yi, vi in zip(x, y, var):
        f.write("%.4f %.1f %.1f\n" % (xi, yi, vi))
