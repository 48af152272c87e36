#!/usr/bin/python3
"""Reference values of the time-of-flight peak shapes as direct convolutions.

Pulses (unit area, t the time from the peak position):
  back-to-back exponentials: 2N·e^(alpha·t) for t < 0, 2N·e^(-beta·t) for t > 0,
    N = alpha·beta/(2(alpha + beta));
  moderator: sum_a c_a·e^(-a·t) for t > 0 over a = alpha(1-k), alpha(1+k),
    alpha, beta (k = 0.05), with
      c1 = 1 - R·a-/(a- - beta), c2 = 1 - R·a+/(a+ - beta),
      c3 = -2(1 - R·alpha/(alpha - beta)),
      c4 = 2R·alpha²·beta·k²/((a- - beta)(alpha - beta)(a+ - beta)),
      R = exp(-81.799/(kappa·lambda²)),
    divided by its own integral sum_a c_a/a.
Kernels: the Gaussian of variance sigma² = H²/(8 ln 2) (H² rounded to single,
as the routines form it) and the Lorentzian of FWHM H. Each value is
  value(dt) = integral pulse(t)·kernel(dt - t) dt
by scipy.integrate.quad (relative tolerance 1e-13). Derivatives are central
differences of these integrals (relative step 1e-4).

Output: tof_peaks.txt, blocks
  "b2b":       alpha beta H dt  G L  dG/d(alpha beta dt H)  dL/d(alpha beta dt H)
  "moderator": alpha beta H kappa lambda dt  G L
               dG/d(alpha beta dt H kappa)  dL/d(alpha beta dt H kappa)
Inputs are rounded to single precision first, as the routines see them.
Run in this folder: /usr/bin/python3 gen_tof_peaks.py
"""
import math
import warnings

import mpmath as mp
import numpy as np
import sys
import os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from refdata import Writer
from scipy.integrate import quad

mp.mp.dps = 30
K = 0.05


def f32(x):
    return float(np.float32(x))


def sigma2_of(H):
    # H² rounded to single, as the routines form it, for an input they can
    # see; the steps of the H derivative are not, and keep H² smooth.
    if H == f32(H):
        return float(np.float32(H) * np.float32(H)) / (8.0 * math.log(2.0))
    return H * H / (8.0 * math.log(2.0))


def gauss(x, s2):
    return math.exp(-x * x / (2.0 * s2)) / math.sqrt(2.0 * math.pi * s2)


def lorentz(x, H):
    g = 0.5 * H
    return g / (math.pi * (x * x + g * g))


def integrate(f, a, b, pts):
    pts = sorted(p for p in set(pts) if a < p < b)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        v, e = quad(f, a, b, points=pts or None, limit=1000, epsabs=0.0, epsrel=1e-13)
    assert e <= 1e-10 * abs(v) + 1e-15, (v, e)  # the shapes peak at 1e-3 .. 1
    return v


def conv_pulse_side(a, sign, dt, kern, width):
    """integral_0^inf e^(-x)·kern(dt + sign·x/a) dx / a."""
    x0 = -sign * a * dt  # where the kernel peaks, in x
    w = a * width
    top = 80.0 + max(x0, 0.0) + 60.0 * w
    pts = [x0 - 5 * w, x0 - w, x0, x0 + w, x0 + 5 * w, 40.0]
    return integrate(lambda x: math.exp(-x) * kern(dt + sign * x / a), 0.0, top, pts) / a


def b2b(dt, alpha, beta, H, lorentzian):
    N = alpha * beta / (2.0 * (alpha + beta))
    if lorentzian:
        kern, width = (lambda x: lorentz(x, H)), 0.5 * H
    else:
        s2 = sigma2_of(H)
        kern, width = (lambda x: gauss(x, s2)), math.sqrt(s2)
    return 2 * N * (conv_pulse_side(alpha, 1.0, dt, kern, width) + conv_pulse_side(beta, -1.0, dt, kern, width))


def moderator_coeffs(alpha, beta, kappa, lam):
    # In 30 digits: next to the poles the terms of the pulse cancel by many
    # orders of magnitude.
    alpha, beta, kappa, lam, k = map(mp.mpf, (alpha, beta, kappa, lam, K))
    R = mp.exp(-mp.mpf("81.799") / (kappa * lam * lam))
    am, ap = alpha * (1 - k), alpha * (1 + k)
    c = [1 - R * am / (am - beta), 1 - R * ap / (ap - beta), -2 * (1 - R * alpha / (alpha - beta)),
         2 * R * alpha * alpha * beta * k * k / ((am - beta) * (alpha - beta) * (ap - beta))]
    return [am, ap, alpha, beta], c


def moderator(dt, alpha, beta, H, kappa, lam, lorentzian):
    a, c = moderator_coeffs(alpha, beta, kappa, lam)
    norm = sum(ci / ai for ci, ai in zip(c, a))
    cn = [ci / norm for ci in c]

    def pulse(t):
        tt = mp.mpf(t)
        return float(sum(ci * mp.exp(-ai * tt) for ci, ai in zip(cn, a)))

    a = [float(x) for x in a]

    if lorentzian:
        kern, width = (lambda x: lorentz(x, H)), 0.5 * H
    else:
        s2 = sigma2_of(H)
        kern, width = (lambda x: gauss(x, s2)), math.sqrt(s2)
    slow = min(a)
    top = 80.0 / slow + max(dt, 0.0) + 60.0 * width
    pts = [dt - 5 * width, dt - width, dt, dt + width, dt + 5 * width, 1.0 / alpha, 5.0 / alpha, 1.0 / slow,
           10.0 / slow]
    return integrate(lambda t: pulse(t) * kern(dt - t), 0.0, top, pts)


def central(f, x, h):
    return (f(x + h) - f(x - h)) / (2 * h)


def dt_grid(alpha, beta, H):
    s = math.sqrt(sigma2_of(H))
    lo, hi = -(6 * s + 12 / alpha), 6 * s + 25 / beta
    core = [x * s for x in (-3, -2, -1, -0.5, 0, 0.5, 1, 2, 3)]
    spread = [lo + (hi - lo) * i / 12 for i in range(13)]
    return sorted(f32(x) for x in set(core + spread))


def main():
    e = 1e-4
    b2b_cases = [  # alpha, beta, H: alpha·sigma from 0.85 to 61, and a large beta·sigma
        (0.5, 0.05, 4.0), (2.0, 0.1, 10.0), (8.0, 0.5, 12.0), (12.0, 0.9, 12.0), (1.0, 1.0, 3.0), (0.3, 16.0, 8.0)]
    w = Writer("tof_peaks.txt", "gen_tof_peaks.py", "scipy quad convolutions of the time-of-flight pulses")
    rows = []
    for alpha, beta, H in b2b_cases:
        alpha, beta, H = f32(alpha), f32(beta), f32(H)
        for dt in dt_grid(alpha, beta, H):
            row = [alpha, beta, H, dt]
            parts = []
            for lor in (False, True):
                v = b2b(dt, alpha, beta, H, lor)
                d = [central(lambda x: b2b(dt, x, beta, H, lor), alpha, e * alpha),
                     central(lambda x: b2b(dt, alpha, x, H, lor), beta, e * beta),
                     central(lambda x: b2b(x, alpha, beta, H, lor), dt, e * H),
                     central(lambda x: b2b(dt, alpha, beta, x, lor), H, e * H)]
                parts.append((v, d))
            row += [parts[0][0], parts[1][0]] + parts[0][1] + parts[1][1]
            rows.append(row)
    w.block("b2b", np.array(rows))

    mod_cases = [  # alpha, beta, H, kappa, lambda
        (0.5, 0.05, 4.0, 30.0, 2.0), (2.0, 0.1, 10.0, 30.0, 2.0), (8.0, 0.5, 12.0, 30.0, 2.0),
        (1.0, 0.2, 3.0, 1000.0, 2.0), (1.0, 0.2, 3.0, 1.0, 2.0),
        # next to the removable poles beta = alpha(1 - k), alpha, alpha(1 + k)
        (1.0, 0.95 * (1 + 1e-6), 3.0, 30.0, 2.0), (1.0, 1 - 1e-6, 3.0, 30.0, 2.0), (1.0, 1.05 * (1 - 1e-6), 3.0, 30.0, 2.0)]
    rows = []
    for alpha, beta, H, kappa, lam in mod_cases:
        alpha, beta, H, kappa, lam = map(f32, (alpha, beta, H, kappa, lam))
        slow = min(alpha * (1 - K), beta)
        s = math.sqrt(sigma2_of(H))
        grid = sorted(set(f32(x) for x in [-6 * s, -3 * s, -s, 0.0, s, 3 * s] +
                          [i * (8 * s + 25 / slow) / 10 for i in range(1, 11)]))
        for dt in grid:
            row = [alpha, beta, H, kappa, lam, dt]
            parts = []
            for lor in (False, True):
                m = lambda dt_=dt, a_=alpha, b_=beta, h_=H, k_=kappa: moderator(dt_, a_, b_, h_, k_, lam, lor)
                v = m()
                d = [central(lambda x: m(a_=x), alpha, e * alpha), central(lambda x: m(b_=x), beta, e * beta),
                     central(lambda x: m(dt_=x), dt, e * H), central(lambda x: m(h_=x), H, e * H),
                     central(lambda x: m(k_=x), kappa, e * kappa)]
                parts.append((v, d))
            row += [parts[0][0], parts[1][0]] + parts[0][1] + parts[1][1]
            rows.append(row)
    w.block("moderator", np.array(rows))
    w.close()


if __name__ == "__main__":
    main()
