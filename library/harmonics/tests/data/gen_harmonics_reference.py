#!/usr/bin/python3
"""Writes harmonics_reference.txt, the scipy reference of the harmonics tests:
real spherical harmonics on 200 directions (sqrt 2 Re and sqrt 2 Im of
sph_harm for m > 0, Re for m = 0), associated Legendre functions (lpmv),
spherical Bessel functions and their derivatives (spherical_jn), Slater-Bessel
integrals by quad, and a Gauss-Legendre x trapezoid quadrature of the sphere.

Run from this folder: /usr/bin/python3 gen_harmonics_reference.py
(--check compares with the committed file instead: the opt-in regen test).
"""
import math
import os
import sys
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../core/tests/data"))
try:
    import numpy as np
    from scipy import integrate, special
except ImportError:
    sys.exit(77)
from refdata import Writer

OUT = "harmonics_reference.txt"
L_MAX = 10


def eight_digits(a):
    return np.vectorize(lambda v: float("%.8g" % v))(a)


def write(path):
    rng = np.random.default_rng(20261219)
    w = Writer(path, "gen_harmonics_reference.py", "scipy reference of the harmonics tests")

    # Directions of assorted lengths, the poles and the equator among them;
    # the angles come from the float32 components the test passes.
    d = rng.normal(size=(200, 3)) * rng.uniform(0.2, 3.0, size=(200, 1))
    d[0] = (0, 0, 1)
    d[1] = (0, 0, -2)
    d[2] = (1, 0, 0)
    d[3] = (0, -1, 0)
    d = d.astype(np.float32)
    # The angles are those of the unit vector as single precision makes it
    # (the harmonics normalise in float): near a pole sin theta taken from a
    # float cos theta is only good to ~1e-5, a property of the input's
    # precision that no single-precision evaluation can undo.
    r2 = d[:, 0] * d[:, 0] + d[:, 1] * d[:, 1] + d[:, 2] * d[:, 2]
    u = d / np.sqrt(r2)[:, None]
    theta = np.arccos(np.clip(u[:, 2].astype(np.float64), -1, 1))
    phi = np.arctan2(u[:, 1].astype(np.float64), u[:, 0].astype(np.float64))
    w.block("dirs", d.astype(np.float64))
    cos_t, sin_t = [], []
    for l in range(L_MAX + 1):
        for m in range(l + 1):
            y = special.sph_harm(m, l, phi, theta)
            if m == 0:
                cos_t.append(y.real)
                sin_t.append(np.zeros_like(y.real))
            else:
                cos_t.append(math.sqrt(2) * y.real)
                sin_t.append(math.sqrt(2) * y.imag)
    # Eight significant digits are plenty for a single-precision check.
    w.block("ylm_cos", eight_digits(np.array(cos_t).T))  # 200 x 66, column l (l + 1) / 2 + m
    w.block("ylm_sin", eight_digits(np.array(sin_t).T))

    x = np.linspace(-1, 1, 21).astype(np.float32).astype(np.float64)
    w.block("plm_x", x)
    w.block("plm", np.array([special.lpmv(m, l, x) for l in range(L_MAX + 1) for m in range(l + 1)]).T)

    bx = np.geomspace(1e-3, 50, 41)
    w.block("bessel_x", bx)
    w.block("jn", np.array([special.spherical_jn(n, bx) for n in range(21)]).T)   # 41 x 21
    w.block("djn", np.array([special.spherical_jn(n, bx, derivative=True) for n in range(21)]).T)

    rows = []
    for n in range(7):
        for l in range(n + 2):
            for zeta in (1.0, 2.5, 4.0, 8.0):
                for kf in (0.0, 0.3, 1.0, 2.0, 4.0):
                    z = float(np.float32(zeta))
                    k = float(np.float32(kf * zeta))
                    f = lambda t: t ** (n + 2) * math.exp(-z * t) * special.spherical_jn(l, k * t)
                    with warnings.catch_warnings():
                        # quad may doubt its own estimate; the bound below is what counts.
                        warnings.simplefilter("ignore", integrate.IntegrationWarning)
                        v, err = integrate.quad(f, 0, 80.0 / z, limit=1000, epsabs=1e-14, epsrel=1e-12)
                    moment = math.factorial(n + 2) / z ** (n + 3)
                    assert err < 1e-9 * moment, (n, l, z, k, err)
                    rows.append((n, l, z, k, v, moment))
    w.block("slater", np.array(rows))

    t, wt = np.polynomial.legendre.leggauss(24)
    w.block("sphere_cos_theta", t)
    w.block("sphere_weights", wt)
    w.close()


if __name__ == "__main__":
    if "--check" in sys.argv:
        import tempfile
        with tempfile.TemporaryDirectory() as tmp:
            write(os.path.join(tmp, OUT))
            same = open(os.path.join(tmp, OUT)).read() == open(os.path.join(HERE, OUT)).read()
        print("%s: %s" % (OUT, "reproduced" if same else "differs from the committed file"))
        sys.exit(0 if same else 1)
    write(os.path.join(HERE, OUT))
