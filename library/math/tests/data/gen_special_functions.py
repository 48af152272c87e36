#!/usr/bin/python3
"""Reference values of the special functions: Bessel J_n at float32 arguments
(scipy.special.jv), Debye functions D_n(x) by mpmath quadrature at 40 digits,
and math.erf at float32 arguments.
Run in this folder: /usr/bin/python3 gen_special_functions.py"""
import math

import mpmath as mp
import numpy as np
from scipy import special
import sys
import os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from refdata import Writer

mp.mp.dps = 40
w = Writer("special_functions.txt", "gen_special_functions.py", "scipy jv, mpmath Debye, math.erf")

xs = np.array([0.0, 9.9e-6, 1e-3, 0.3, 1.0, 2.5, 4.0, 7.9, 7.99, 8.0, 8.01, 10.0, 15.5, 30.0, 77.7, 150.0],
              dtype=np.float32)
xs = np.concatenate([xs, -xs[1:]]).astype(np.float64)
orders = [0, 1, 2, 3, 5, 10, 20, 50]
w.block("bessel.x", xs)
w.block("bessel.n", np.array(orders, dtype=float))
w.block("bessel.j", np.array([[special.jv(n, x) for n in orders] for x in xs]))


def debye(n, x):
    """D_n(x) = n * int_0^1 u^(n-1) g(x u) du, g(s) = s/(e^s - 1): the
    definition with t = x u, whose integrand is of order one for every n and x
    (integrating t^n/(e^t - 1) itself loses all relative accuracy to the
    absolute tolerance when x^n is tiny)."""
    x = mp.mpf(x)
    if x == 0:
        return mp.mpf(1)
    g = lambda s: s / mp.expm1(s) if s != 0 else mp.mpf(1)
    return n * mp.quad(lambda u: u ** (n - 1) * g(x * u), [0, 0.5, 0.9, 0.99, 1])


# Check the quadrature against the power series where it converges fast.
for n in (1, 5, 50):
    for x in (-0.5, 0.3):
        series = 1 - n * mp.mpf(x) / (2 * n + 2) + n * mp.nsum(
            lambda k: mp.bernoulli(2 * k) * mp.mpf(x) ** (2 * k) / ((n + 2 * k) * mp.factorial(2 * k)), [1, mp.inf])
        assert abs(debye(n, x) - series) < mp.mpf(10) ** -30, (n, x)


# Orders 1 to 4 over their whole domain (both sides of the switch at 4).
x14 = [0.0, 1e-9, 4.2e-8, 1e-3, 0.5, 1.0, 2.0, 3.9, 4.0, 4.0000001, 4.1, 7.0, 10.0, 20.0, 35.0, 35.5,
       60.0, 100.0, 700.0, 710.0, 1000.0]
w.block("debye14.x", np.array(x14))
w.block("debye14.d", np.array([[float(debye(n, x)) for n in (1, 2, 3, 4)] for x in x14]))
# All orders on [-2 pi, 2 pi] (the series and the convergent forms).
two_pi = 6.283185307179586
xn = [-two_pi, -6.0, -4.0, -2.5, -2.0, -1.0, -1e-3, 0.0, 0.5, 1.99, 2.0, 2.01, 3.0, 4.5, 6.0, two_pi]
ns = [1, 2, 3, 4, 5, 6, 8, 12, 20, 50, 200]
w.block("debyen.x", np.array(xn))
w.block("debyen.n", np.array(ns, dtype=float))
# The defining integral holds for negative x as well (t^n/(e^t - 1) is
# smooth on [x, 0]).
w.block("debyen.d", np.array([[float(debye(n, x)) for n in ns] for x in xn]))

xe = np.linspace(-7.0, 7.0, 561).astype(np.float32)
xe = np.concatenate([xe, np.array([0.5, np.nextafter(np.float32(0.5), np.float32(1)), 4.0,
                                   np.nextafter(np.float32(4.0), np.float32(5)), 5.8, 5.79999],
                                  dtype=np.float32)])
w.block("erf.x", xe.astype(np.float64))
w.block("erf.y", np.array([math.erf(float(x)) for x in xe]))
w.close()
