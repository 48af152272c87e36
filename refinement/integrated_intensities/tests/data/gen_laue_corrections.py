#!/usr/bin/python3
"""Reference values of the Laue spectrum functions and corrections, by numpy
in double precision: the Chebyshev terms through numpy.polynomial.chebyshev
(chebval(x, c) - chebval(x0, c) with c[0] = 0), the tabulated spectrum through
numpy.interp, and for a table of reflections the correction factor
CORR = A y Phi eps with the logarithmic derivative by every refined parameter,
from the formulas of the corrections (geometric factor 1/sin^2 theta, Nvk for
satellites of an effective-moment phase, isotropic and anisotropic extinction,
the exponential Chebyshev spectrum, the histogram and the tabulated spectrum
(the flux of the nearer end point outside it),
the Chebyshev efficiency over cos nu). Writes laue_corrections.txt beside this
script; --check compares with the committed file instead."""
import math
import os
import sys

import numpy as np
from numpy.polynomial import chebyshev as C

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "laue_corrections.txt")

LMIN, LMAX, LNORM = 0.8, 3.2, 1.7
CHEB = [[0.3, -0.2, 0.15, 0.05, -0.04, 0.02], [0.5, 0.0, 0.2]]  # spectrum coefficient sets
CHEB_NUM = [1, 2, 3, 4, 5, 6]                                   # their parameter numbers
EFF = [0.12, -0.05, 0.03, 0.02, -0.01, 0.008, 0.0, 0.004, 0.0, 0.0, 0.002, 0.001]
EFF_NUM = [7, 8, 9, 10, 0, 0, 0, 0, 0, 0, 0, 0]
EXT_ISO = [0.05, -0.3]                                          # g, the second made 1e-5
EXT_ANI = [0.02, 0.015, 0.01, 0.004, -0.003, 0.002]
EXT_NUM = [11, 12, 13, 14, 15, 16]
TABLE = [(0.8, 1.0), (1.3, 2.2), (1.9, 2.9), (2.6, 1.8), (3.2, 0.7)]
TABLE_NUM = [17, 18, 0, 20, 21]
HIST = [(0.9, 0.5), (1.4, 1.6), (2.0, 2.4), (3.0, 1.1)]

# name, Inc_Spect, Abs_Model, Det_Eff, cheb set, Ext-Model, ext set, Jtyp,
# h k l, lambda, F2, nu (degrees), satellite of an EFF_MOMENT phase (Nvk 4)
CASES = [
    ("chebyshev-both-iso", 1, 0, 1, 0, 1, 0, 0, (2, -1, 3), 1.35, 420.0, 23.0, 0),
    ("chebyshev-both-aniso-jtyp0", 1, 0, 1, 0, 4, 0, 0, (1, 4, -2), 2.45, 900.0, -41.0, 0),
    ("chebyshev-both-aniso-jtyp3", 1, 0, 1, 0, 4, 0, 3, (1, 4, -2), 2.45, 900.0, -41.0, 0),
    ("chebyshev-first-coefficient-only", 1, 0, 0, 1, 0, 0, 0, (3, 0, 1), 2.1, 150.0, 12.0, 0),
    ("at-lambda-norm", 1, 0, 1, 0, 0, 0, 0, (1, 1, 1), LNORM, 80.0, 30.0, 0),
    ("monochromatic", 0, 0, 0, 0, 1, 0, 0, (2, 2, 0), 1.1, 640.0, 10.0, 0),
    ("absorption-only", 0, 1, 0, 0, 0, 0, 0, (2, 2, 0), 1.1, 640.0, 35.0, 0),
    ("negative-g", 0, 0, 1, 0, 1, 1, 0, (0, 2, 4), 1.9, 300.0, 5.0, 0),
    ("effective-moment-satellite", 0, 0, 0, 0, 1, 0, 0, (1, 0, 1), 1.5, 55.0, 15.0, 1),
    ("histogram", 2, 0, 0, 0, 0, 0, 0, (1, 2, 0), 1.75, 100.0, 0.0, 0),
    ("histogram-below-first", 2, 0, 0, 0, 0, 0, 0, (1, 2, 0), 0.85, 100.0, 0.0, 0),
    ("histogram-beyond-last", 2, 0, 0, 0, 0, 0, 0, (1, 2, 0), 3.1, 100.0, 0.0, 0),
    ("table-inside", 5, 0, 1, 0, 1, 0, 0, (3, 1, -1), 2.2, 210.0, 18.0, 0),
    ("table-first-point", 5, 0, 0, 0, 0, 0, 0, (3, 1, -1), 0.8, 210.0, 18.0, 0),
    ("table-last-point", 5, 0, 0, 0, 0, 0, 0, (3, 1, -1), 3.2, 210.0, 18.0, 0),
    ("table-outside", 5, 0, 0, 0, 0, 0, 0, (3, 1, -1), 3.3, 210.0, 18.0, 0),
    ("table-before-first", 5, 0, 0, 0, 0, 0, 0, (3, 1, -1), 0.7, 210.0, 18.0, 0),
    ("nu-of-90", 1, 0, 1, 0, 1, 0, 0, (2, -1, 3), 1.35, 420.0, 90.0, 0),
    ("sin-theta-beyond-1", 1, 0, 0, 0, 1, 0, 0, (3, 4, 5), 3.0, 420.0, 20.0, 0),
    ("null-reflection", 1, 0, 1, 0, 1, 0, 0, (0, 0, 0), 1.35, 420.0, 20.0, 0),
]
# The reciprocal metric of the test cell (a = 5.1, b = 6.3, c = 7.4, beta = 96).
A_, B_, C_, BETA = 5.1, 6.3, 7.4, math.radians(96.0)


def stl(h):
    a_s = 1 / (A_ * math.sin(BETA))
    b_s = 1 / B_
    c_s = 1 / (C_ * math.sin(BETA))
    q = (h[0] * a_s) ** 2 + (h[1] * b_s) ** 2 + (h[2] * c_s) ** 2 - 2 * h[0] * h[2] * a_s * c_s * math.cos(BETA)
    return 0.5 * math.sqrt(q)


def geometric(s, lam):
    """REFS(., 3) of the test rows: 1/sin^2 theta, 2.5 for the null reflection."""
    return 1.0 / (s * lam) ** 2 if s > 0 else 2.5


def reduced(lam):
    m, w = 0.5 * (LMIN + LMAX), LMAX - LMIN
    return min(1.0, max(-1.0, 2 * (lam - m) / w))


def terms(lam, n):
    x, x0 = reduced(lam), reduced(LNORM)
    out = []
    for i in range(1, n + 1):
        e = np.zeros(i + 1)
        e[i] = 1.0
        out.append(C.chebval(x, e) - C.chebval(x0, e))
    return np.array(out)


def case_line(c):
    name, inc, ab, det, cset, ext, eset, jtyp, h, lam, f2, nu, sat = c
    d = {}
    s = stl(h)
    mono = inc == 0 and ab == 0 and det == 0
    A = 1.0 if mono else geometric(s, lam)
    cnu = math.cos(math.radians(nu))
    if sat:
        A *= 4
    if abs(h[0]) + abs(h[1]) + abs(h[2]) <= 1e-5:
        return name, A, d
    x = s * lam
    y = 1.0
    if ext in (1, 4) and abs(x) > 1:
        y = 1.0
    elif ext in (1, 4):
        s2t = math.sin(2 * math.asin(x))
        if ext == 1:
            g = EXT_ISO[eset]
            if g < 0:
                g = 1e-5
            X = 0.001 * f2 * lam ** 3 / s2t
            y = 1 / math.sqrt(1 + g * X)
            d[EXT_NUM[0]] = -0.5 * X * y * y
        else:
            u = 1e-6 if jtyp in (0, 2) else 0.001
            X = u * f2 * lam ** 3 / (4 * s2t * s * s)
            t = [h[0] ** 2, h[1] ** 2, h[2] ** 2, h[0] * h[1], h[0] * h[2], h[1] * h[2]]
            Q = sum(e * v for e, v in zip(EXT_ANI, t))
            y = 1 / math.sqrt(1 + X * Q)
            for k, v in zip(EXT_NUM, t):
                d[k] = -0.5 * X * y * y * v
    if mono:
        return name, A * y, d
    phi = 1.0
    if inc == 1:
        cs = CHEB[cset]
        K = 0
        while K < len(cs) and abs(cs[K]) > 1e-10:
            K += 1
        t = terms(lam, K)
        phi = math.exp(-sum(cs[k] * t[k] for k in range(K)))
        for k in range(K):
            d[CHEB_NUM[k]] = -t[k]
    elif inc == 2:
        w = np.array([p[0] for p in HIST])
        b = np.array([p[1] for p in HIST])
        phi = float(np.interp(lam, w, b))  # the end values outside
    elif inc >= 3:
        w = np.array([p[0] for p in TABLE])
        f = np.array([p[1] for p in TABLE])
        if lam < w[0] or lam > w[-1]:
            # Outside the table: the flux of the nearer end point.
            e = 0 if lam < w[0] else len(w) - 1
            phi = float(f[e])
            if TABLE_NUM[e]:
                d[TABLE_NUM[e]] = 1 / phi
        else:
            phi = float(np.interp(lam, w, f))
            i = min(int(np.searchsorted(w, lam, side="left")), len(w) - 1)
            i = max(i, 1)
            r = (lam - w[i - 1]) / (w[i] - w[i - 1])
            if TABLE_NUM[i - 1]:
                d[TABLE_NUM[i - 1]] = d.get(TABLE_NUM[i - 1], 0) + (1 - r) / phi
            if TABLE_NUM[i]:
                d[TABLE_NUM[i]] = d.get(TABLE_NUM[i], 0) + r / phi
    eps = 1.0
    if abs(cnu) < 1e-3:
        eps = 1.0
    elif det == 0:
        eps = 1 / cnu
    elif det == 1:
        t = terms(lam, 12)
        eps = 1 + sum(e * v for e, v in zip(EFF, t)) / cnu
        for k, v in zip(EFF_NUM, t):
            if k:
                d[k] = (v / cnu) / eps
    return name, A * y * phi * eps, d


def lines():
    out = []
    # The series and spectrum of the first coefficient set at a few wavelengths.
    cs = np.array([0.0] + CHEB[0])
    x0 = reduced(LNORM)
    for lam in (0.8, 1.05, LNORM, 2.33, 3.2):
        S = C.chebval(reduced(lam), cs) - C.chebval(x0, cs)
        out.append(f"series {lam:.4f} {S:.9e} {math.exp(-S):.9e}")
    w = np.array([p[0] for p in TABLE])
    f = np.array([p[1] for p in TABLE])
    for lam in (0.8, 1.0, 1.3, 2.25, 3.2):
        out.append(f"interp {lam:.4f} {float(np.interp(lam, w, f)):.9e}")
    for c in CASES:
        name, corr, d = case_line(c)
        items = " ".join(f"{k} {v:.9e}" for k, v in sorted(d.items()))
        out.append(f"case {name} {corr:.9e} {len(d)} {items}".rstrip())
    return out


def main():
    text = "\n".join(lines()) + "\n"
    if "--check" in sys.argv:
        with open(OUT) as f:
            old = f.read()
        if old != text:
            print("laue_corrections.txt differs from what numpy gives now")
            return 1
        return 0
    with open(OUT, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
