#!/usr/bin/python3
"""Time-of-flight pattern with the Lorentzian part on, and its fit by
scipy.optimize.least_squares (MINPACK Levenberg-Marquardt) on a numpy model
of the same function: back-to-back exponentials convoluted with a
pseudo-Voigt, G from scipy.special.erfc, L = -(2/pi) N (Im E(p) + Im E(q))
with E(z) = exp(z) E1(z) from scipy.special.exp1 on complex arguments,
H = 2.35482 sqrt(Sig-1 d^2 + Sig-0), d = t / D2tof, each peak cut beyond
15 (ln 4 / a + H) on its side, as the fitter's kernel does.
Writes tof_lorentz.dat (t, counts, variance) and scipy_tof_lorentz.txt
(the WSSR, then value and standard error of alpha, beta, Sig-1, Eta, the
three background heights, and position and area of each peak).
"""
import numpy as np
from scipy.optimize import least_squares
from scipy.special import erfc, exp1

D2TOF, SIG0 = 6000.0, 20.0
BKG_X = np.array([5000.0, 7000.0, 9000.0])


def peak(dt, a, b, h, eta):
    s2 = 0.18033688 * h * h
    u = a / 2 * (a * s2 + 2 * dt)
    v = b / 2 * (b * s2 - 2 * dt)
    y = (a * s2 + dt) / np.sqrt(2 * s2)
    z = (b * s2 - dt) / np.sqrt(2 * s2)
    n = a * b / (2 * (a + b))
    g = n * (np.exp(u) * erfc(y) + np.exp(v) * erfc(z))
    p = a * dt + 1j * a * h / 2
    q = -b * dt + 1j * b * h / 2
    lor = -2 / np.pi * n * (np.imag(np.exp(p) * exp1(p)) + np.imag(np.exp(q) * exp1(q)))
    return (1 - eta) * g + eta * lor


def model(par, t):
    a, b, sig1, eta, b1, b2, b3, p1, i1, p2, i2 = par
    y = np.interp(t, BKG_X, [b1, b2, b3])
    for pos, inten in ((p1, i1), (p2, i2)):
        d = pos / D2TOF
        h = 2.35482 * np.sqrt(abs(sig1 * d * d + SIG0))
        dt = t - pos
        reach = np.where(dt <= 0, 15 * (1.3862944 / a + h), 15 * (1.3862944 / b + h))
        keep = np.abs(dt) <= reach
        y = y + np.where(keep, inten * peak(np.where(keep, dt, 0.0), a, b, h, eta), 0.0)
    return y


truth = [0.05, 0.02, 200.0, 0.3, 50.0, 54.0, 58.0, 6000.0, 60000.0, 7500.0, 40000.0]
t = np.arange(5000.0, 9000.0 + 1e-9, 4.0)
rng = np.random.default_rng(20270101)
y = rng.poisson(model(truth, t)).astype(float)
var = np.maximum(y, 1.0)
with open("tof_lorentz.dat", "w") as f:
    f.write("! synthetic TOF with eta 0.3: truth alpha beta Sig-1 eta b1 b2 b3 p1 I1 p2 I2 = %s\n"
            % " ".join("%g" % v for v in truth))
    for ti, yi, vi in zip(t, y, var):
        f.write("%.4f %.1f %.1f\n" % (ti, yi, vi))
inside = (t > 5000.0) & (t < 9000.0)
ti, yi, si = t[inside], y[inside], np.sqrt(var[inside])
start = [0.04, 0.025, 150.0, 0.2, 45.0, 52.0, 60.0, 5990.0, 50000.0, 7510.0, 45000.0]
fit = least_squares(lambda p: (yi - model(p, ti)) / si, start, method="lm", xtol=1e-12, ftol=1e-12, gtol=1e-12,
                    x_scale="jac", max_nfev=20000)
wssr = float(np.sum(fit.fun ** 2))
cov = np.linalg.inv(fit.jac.T @ fit.jac)
with open("scipy_tof_lorentz.txt", "w") as f:
    f.write("# scipy least_squares lm: WSSR; value and error of alpha beta Sig-1 eta b1 b2 b3 p1 I1 p2 I2\n")
    f.write("%.9g\n" % wssr)
    for v, e in zip(fit.x, np.sqrt(np.diag(cov))):
        f.write("%.9g %.9g\n" % (v, e))
print(open("scipy_tof_lorentz.txt").read())
