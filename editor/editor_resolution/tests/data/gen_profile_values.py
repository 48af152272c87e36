#!/usr/bin/python3
"""Writes profile_values.txt: the instrumental profile values of reflections
evaluated in double precision with numpy from the resolution models, for the
editor's Editor_Set_Refl_Profile_Params and
Editor_Interpolate_Refl_Profile_Params.

Every input is a single-precision number (written with nine digits, so that
the test reads the same float); the references are evaluated in double from
those floats. Lines:

  model R U V W X Y Z s t2 t1 c G L
      Res R (1, 2, 3, -1) with the instrument set U..Z at s, t2, t1, c:
      GGI = G, CCI = L.
  table R N            then N rows "x g l sl dl" (ascending x)
  at s G L SL DL       GGI, CCI (and for Res 8 SL_I, DL_I) at s;
                       the table is numpy.interp's, which keeps the first
                       row below the first abscissa and the last at and
                       above the last.
  list N               then N rows "d sig2 gamma alpha beta shift"
  at d G L A B S       GGI, CCI, ALFI, BETI, SL_I at d-spacing d.

    gen_profile_values.py            write the file
    gen_profile_values.py --check    exit 1 when the committed file differs
"""
import sys
from pathlib import Path

import numpy as np

OUT = Path(__file__).with_name("profile_values.txt")
LORENTZ_NORM = 2.0 / np.pi  # the Lorentzian normalisation of the split


def f32(x):
    return np.float32(x)


def g(x):
    return "%.9g" % float(x)


def split_breadth(h, eta):
    """Gaussian and Lorentzian widths of a pseudo-Voigt of width h and
    mixing eta: the polynomial approximation in the breadth ratio phi."""
    phi = 2.0 * (eta / np.pi + (1.0 - eta) / 2.1289341)
    beta = h / phi
    if phi < LORENTZ_NORM:
        return 2.0 * beta / 2.1289341, 0.0
    hg = 2.0 / 2.1289341 * beta * (0.642 + 1.4187 * np.sqrt(phi - LORENTZ_NORM) - 2.2043 * phi + 1.8706 * phi * phi)
    hl = LORENTZ_NORM * beta * (2.0207 - 0.4803 * phi - 1.7756 * phi * phi)
    return hg, hl


def model_lines(rng):
    lines = []
    for res in (1, 2, 3, -1):
        for _ in range(12):
            # V below 0 at most a fifth of W: no cancellation in single
            # precision beyond the tolerance.
            u, w = f32(rng.uniform(0.01, 0.2)), f32(rng.uniform(0.02, 0.1))
            v = f32(rng.uniform(-0.004, 0.02))
            if res == -1:
                x, y = f32(rng.uniform(0.0, 0.5)), f32(rng.uniform(0.0, 0.004))
            else:
                x, y = f32(rng.uniform(0.0, 0.05)), f32(rng.uniform(0.0, 0.05))
            z = f32(rng.uniform(0.0, 0.02))
            two_theta = f32(rng.uniform(10.0, 120.0))
            th = np.radians(np.float64(two_theta) / 2.0)
            t1, c = f32(np.tan(th)), f32(np.cos(th))
            t2 = f32(np.float32(t1) * np.float32(t1))
            s = two_theta
            U, V, W, X, Y, Z, S, T2, T1, C = (float(q) for q in (u, v, w, x, y, z, s, t2, t1, c))
            if res == 1:
                G, L = U * T2 + V * T1 + W, X * T1 + Y / C + Z
            elif res == 2:
                G, L = U * T2 + V * T1 + W, X * S * S + Y * S + Z
            elif res == 3:
                G, L = U * S * S + V * S + W, X * S * S + Y * S + Z
            else:
                hg, hl = split_breadth(np.sqrt(U * T2 + V * T1 + W), X + Y * S)
                G, L = hg * hg, hl
            lines.append(" ".join(["model", str(res)] + [g(q) for q in (u, v, w, x, y, z, s, t2, t1, c)] +
                                  ["%.12e" % G, "%.12e" % L]))
    # Res 2 at s = 0: L = Z.
    lines.append(" ".join(["model", "2"] + [g(q) for q in (0.05, -0.01, 0.03, 0.02, 0.01, 0.015, 0.0, 0.04,
                                                           0.2, 0.98)] +
                          ["%.12e" % (float(f32(0.05)) * float(f32(0.04)) + float(f32(-0.01)) * float(f32(0.2))
                                      + float(f32(0.03))), "%.12e" % float(f32(0.015))]))
    return lines


def abscissas(rng, lo, hi, n):
    """n ascending single-precision abscissas, about evenly spaced: an
    interval of a few units in the last place would leave no digits to
    interpolate with in single precision."""
    if n == 1:
        return np.array([f32(rng.uniform(lo, hi))], dtype=np.float32)
    step = (hi - lo) / (n - 1)
    return np.array([f32(lo + k * step + rng.uniform(-0.2, 0.2) * step) for k in range(n)], dtype=np.float32)


def column(rng, lo, n):
    """Values within a factor 2, so that an interpolation between two rows
    loses no more than its last places."""
    return np.array([f32(q) for q in rng.uniform(lo, 2.0 * lo, n)], dtype=np.float32)


def points_of(x, rng, below):
    """Below the first abscissa, at each abscissa, inside each interval, at
    and above the last."""
    pts = [below] + list(x)
    for a, b in zip(x[:-1], x[1:]):
        pts.append(f32(rng.uniform(a, b)))
    pts.append(x[-1] * 1.5)
    return [f32(p) for p in pts]


def table_lines(rng):
    lines = []
    for res, n in ((4, 7), (8, 6), (8, 1), (4, 2)):
        x = abscissas(rng, 10.0, 140.0, n)
        cols = [column(rng, lo, n) for lo in (0.05, 0.01, 0.01, 0.02)]
        lines.append("table %d %d" % (res, n))
        for k in range(n):
            lines.append(" ".join(g(q) for q in (x[k], cols[0][k], cols[1][k], cols[2][k], cols[3][k])))
        xd = x.astype(np.float64)
        for s in points_of(list(x), rng, x[0] - 5.0):
            v = [np.interp(float(s), xd, c.astype(np.float64)) for c in cols]
            lines.append("at %s %.12e %.12e %.12e %.12e" % (g(s), v[0] ** 2, v[1], v[2], v[3]))
    return lines


def list_lines(rng):
    lines = []
    for n in (9, 1):
        d = abscissas(rng, 0.4, 4.0, n)
        cols = [column(rng, lo, n) for lo in (100.0, 2.0, 0.05, 0.01, 5.0)]
        lines.append("list %d" % n)
        for k in range(n):
            lines.append(" ".join(g(q) for q in [d[k]] + [c[k] for c in cols]))
        dd = d.astype(np.float64)
        for p in points_of(list(d), rng, 0.5 * d[0]):
            v = [np.interp(float(p), dd, c.astype(np.float64)) for c in cols]
            lines.append("at %s %s" % (g(p), " ".join("%.12e" % q for q in v)))
    return lines


def text():
    rng = np.random.default_rng(20261229)
    head = ["# Instrumental profile values of reflections: numpy, double precision",
            "# (gen_profile_values.py)."]
    return "\n".join(head + model_lines(rng) + table_lines(rng) + list_lines(rng)) + "\n"


def main():
    t = text()
    if "--check" in sys.argv:
        sys.exit(0 if OUT.read_text() == t else 1)
    OUT.write_text(t)


if __name__ == "__main__":
    main()
