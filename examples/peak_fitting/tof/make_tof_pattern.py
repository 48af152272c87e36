#!/usr/bin/python3
"""A simulated time-of-flight pattern for the plotter's automatic path:
six peaks apart from one another on a sloped background, each a pair of
back-to-back exponentials (rise alpha, decay beta, the same for every peak)
convoluted with a Gaussian of variance Sig-1 d^2 (d = t / 5000), Poisson
counts; the fitter's own model, so that a fit of it reaches the generating
model's chi-square. Writes tof_six.xy (t, counts, no sigma column: the
counts are the variances) and tof_six.truth (the peaks' positions and areas,
the globals, and the chi-square of the generating model on the counts).
numpy and scipy; run it here to write the two files again.
"""
import numpy as np
from scipy.special import erfc

ALPHA, BETA, SIG1, D2TOF = 0.2, 0.05, 40.0, 5000.0
PEAKS = [(6500.0, 60000.0), (7600.0, 25000.0), (8900.0, 90000.0), (10300.0, 40000.0), (12100.0, 120000.0),
         (14200.0, 50000.0)]


def peak(dt, a, b, s2):
    """Unit-area back-to-back exponentials convoluted with a Gaussian of
    variance s2 (the Gaussian part of the fitter's shape)."""
    u = a / 2 * (a * s2 + 2 * dt)
    v = b / 2 * (b * s2 - 2 * dt)
    y = (a * s2 + dt) / np.sqrt(2 * s2)
    z = (b * s2 - dt) / np.sqrt(2 * s2)
    n = a * b / (2 * (a + b))
    with np.errstate(over="ignore", invalid="ignore"):
        g = n * (np.exp(u) * erfc(y) + np.exp(v) * erfc(z))
    return np.nan_to_num(g)


def model(t):
    y = 200.0 - 0.008 * (t - 6000.0)
    for pos, area in PEAKS:
        d = pos / D2TOF
        y = y + area * peak(t - pos, ALPHA, BETA, SIG1 * d * d)
    return y


t = np.arange(6000.0, 15000.0 + 1e-9, 4.0)
rng = np.random.default_rng(20270102)
mu = model(t)
y = rng.poisson(mu).astype(float)
chi2 = float(np.sum((y - mu) ** 2 / np.maximum(y, 1.0)) / len(t))
with open("tof_six.xy", "w") as f:
    f.write("# simulated time of flight (us), counts: make_tof_pattern.py\n")
    for ti, yi in zip(t, y):
        f.write("%.1f %.0f\n" % (ti, yi))
with open("tof_six.truth", "w") as f:
    f.write("# alpha beta Sig-1 D2TOF, then position area of each peak, then the generating model's chi2\n")
    f.write("%g %g %g %g\n" % (ALPHA, BETA, SIG1, D2TOF))
    for pos, area in PEAKS:
        f.write("%.1f %.1f\n" % (pos, area))
    f.write("%.6f\n" % chi2)
print("peak heights:", [round(float(max(model(t[np.abs(t - p) < 100]))), 0) for p, _ in PEAKS], "chi2", chi2)
