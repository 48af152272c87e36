#!/usr/bin/python3
"""Time-of-flight peaks of profile 9 by numerical convolution.

A cubic phase (a = 4 A) with four reflections: back-to-back exponentials
(rise a0 + a1/d, decay b0 + b1/d^4) convolved, by scipy quadrature, with a
pseudo-Voigt of the Thompson-Cox-Hastings FWHM and mixing from the Gaussian
variance Sig0 + Sig1 d^2 + Sig2 d^4 and the Lorentzian width Gam1 d, at
T = Zero + Dtt1 d + Dtt2 d^2. Writes tof_convolution.txt: a header line
with the parameters, then t and the summed intensity at 240 points.
"""
import numpy as np
from scipy import integrate

a = 4.0
refl = [((2, 2, 0), 900.0), ((3, 1, 0), 1400.0), ((2, 2, 2), 600.0), ((3, 2, 1), 1100.0)]
scale = 0.02
zero, dtt1, dtt2 = 4.0, 5200.0, -1.5
sig2, sig1, sig0 = 0.5, 8.0, 2.0
gam1 = 1.8
a0, a1, b0, b1 = 0.02, 0.18, 0.03, 0.012


def tch(hg, hl):
    h = (hg**5 + 2.69269 * hg**4 * hl + 2.42843 * hg**3 * hl**2 + 4.47163 * hg**2 * hl**3
         + 0.07842 * hg * hl**4 + hl**5) ** 0.2
    q = hl / h
    return h, 1.36603 * q - 0.47719 * q * q + 0.11116 * q**3


def pv(x, h, eta):
    s2 = h * h / (8.0 * np.log(2.0))
    g = np.exp(-x * x / (2.0 * s2)) / np.sqrt(2.0 * np.pi * s2)
    lor = (h / (2.0 * np.pi)) / (x * x + h * h / 4.0)
    return (1.0 - eta) * g + eta * lor


def peak(t, t0, alpha, beta, h, eta):
    n = alpha * beta / (alpha + beta)  # unit area
    x = t - t0
    lo = integrate.quad(lambda u: np.exp(alpha * u) * pv(x - u, h, eta), -np.inf, 0.0, limit=400,
                        epsabs=1e-14, epsrel=1e-11)[0]
    hi = integrate.quad(lambda u: np.exp(-beta * u) * pv(x - u, h, eta), 0.0, np.inf, limit=400,
                        epsabs=1e-14, epsrel=1e-11)[0]
    return n * (lo + hi)


rows = []
for (h, k, l), f2 in refl:
    d = a / np.sqrt(h * h + k * k + l * l)
    t0 = zero + dtt1 * d + dtt2 * d * d
    s2 = sig0 + sig1 * d * d + sig2 * d**4
    hg = np.sqrt(8.0 * np.log(2.0) * s2)
    H, eta = tch(hg, gam1 * d)
    rows.append((t0, a0 + a1 / d, b0 + b1 / d**4, H, eta, f2))
ts = np.linspace(min(r[0] for r in rows) - 60.0, max(r[0] for r in rows) + 90.0, 240)
with open("tof_convolution.txt", "w") as out:
    out.write("# a %g scale %g zero %g dtt1 %g dtt2 %g sig %g %g %g gam1 %g alpha %g %g beta %g %g\n"
              % (a, scale, zero, dtt1, dtt2, sig2, sig1, sig0, gam1, a0, a1, b0, b1))
    for t in ts:
        y = sum(scale * f2 * peak(t, t0, al, be, H, eta) for t0, al, be, H, eta, f2 in rows)
        out.write("%.6f %.9e\n" % (t, y))
