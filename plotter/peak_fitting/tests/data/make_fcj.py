#!/usr/bin/python3
"""Axial-divergence asymmetry by brute force (numpy), not by the library's
quadrature: rays leave a sample of half-height S_L and reach a detector slit
of half-height D_L (both in units of the goniometer radius) on the Debye
cone of half-angle 2theta0. A ray at cone azimuth psi has elevation
sin(beta) = sin(2theta0) sin(psi), reaches the detector circle at height
z_s + tan(beta) and is recorded at 2phi with cos(2phi) = cos(2theta0) /
cos(beta) (Finger, Cox & Jephcoat, J. Appl. Cryst. 27 (1994) 892). The
intensity is uniform in psi and in z_s; recorded rays are histogrammed in
2phi and convolved with the unit-area pseudo-Voigt. Writes cw_fcj.dat
(2theta, counts, variance) with the truth in its header.
"""
import numpy as np
from scipy.signal import fftconvolve

S_L, D_L, W, ETA = 0.03, 0.05, 0.01, 0.3
peaks = [(15.0, 5000.0), (22.0, 4000.0)]  # 2theta0, area
step = 0.0005


def pv(d, h, eta):
    g = 0.93943727 / h * np.exp(-(1.6651093 * d / h) ** 2)
    l = 2.0 / np.pi * h / (h * h + 4.0 * d * d)
    return eta * l + (1.0 - eta) * g


def asym_profile(x, t0, h):
    r0 = np.radians(t0)
    zs = (np.arange(600) + 0.5) / 600 * 2 * S_L - S_L
    psi_max = np.arcsin(min(1.0, np.sin(np.arctan(2 * (S_L + D_L))) / np.sin(r0)))
    psi = (np.arange(6000) + 0.5) / 6000 * 2 * psi_max - psi_max
    beta = np.arcsin(np.sin(r0) * np.sin(psi))
    zd = zs[:, None] + np.tan(beta)[None, :]
    keep = np.abs(zd) <= D_L
    tphi = np.degrees(np.arccos(np.cos(r0) / np.cos(beta)))
    tphi = np.broadcast_to(tphi[None, :], zd.shape)[keep]
    grid = np.arange(t0 - 8.0, t0 + 6.0, step)
    hist, _ = np.histogram(tphi, bins=np.append(grid, grid[-1] + step) - step / 2)
    hist = hist / hist.sum()
    # The pseudo-Voigt over +-6 degrees: what lies beyond is below 0.2 %
    # of the area, as the fitter's cut at 40 FWHM leaves out about as much.
    kx = np.arange(-6.0, 6.0 + step / 2, step)
    prof = fftconvolve(hist, pv(kx, h, ETA), mode="same")
    return np.interp(x, grid, prof, left=0.0, right=0.0)


x = np.arange(12.0, 25.0 + 1e-9, 0.01)
h = np.sqrt(W)
mean = 100.0 + 0.0 * x
for t0, a in peaks:
    mean += a * asym_profile(x, t0, h)
rng = np.random.default_rng(20270103)
y = rng.poisson(mean).astype(float)
with open("cw_fcj.dat", "w") as f:
    f.write("! brute-force axial divergence: S_L %g D_L %g W %g eta %g, background 100; peaks (2theta0, area):"
            " %s\n" % (S_L, D_L, W, ETA, " ".join("%g %g" % p for p in peaks)))
    for xi, yi in zip(x, y):
        f.write("%.4f %.1f %.1f\n" % (xi, yi, max(yi, 1.0)))
