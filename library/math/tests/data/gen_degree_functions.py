#!/usr/bin/python3
"""Writes degree_functions.txt, the reference table of test_math_core.cpp.

Run by hand with Debian's interpreter (numpy, mpmath): /usr/bin/python3 gen_degree_functions.py
Tests never run it; they read the table it writes.

Each row holds a function, its argument(s) as single-precision values, and
three results:
  double  the double form: the double library function and double products;
  single  the single form: the single-precision library function (acosf, ...)
          widened, times the double factor, rounded to float32; or, for cos,
          sin and tan, the double computation rounded once to float32;
  exact   the same mathematics done exactly (mpmath, 200 bits) and rounded to
          the nearest double: an independent check that the two forms stay
          within an ulp or two of the true value.
The library functions are those of the C library (called through ctypes), as
the code under test calls them; numpy's own vectorised functions are not used
for them, since they differ between processors. The composition (widening,
the two conversion constants, the single rounding) is done here with Python's
IEEE doubles and numpy.float32, independently of the C++ code.
Rows: "<func> <y or x> [<x>] <double> <single> <exact>", numbers in shortest
round-trip form (float32 for arguments and single results), "nan"/"inf" as
the C library prints them.
"""
import ctypes
import math
import sys

import mpmath
import numpy as np

mpmath.mp.prec = 200
TO_DEG = 57.29577951308232
TO_RAD = 0.017453292519943295
PI = 3.141592653589793
HALF_PI = 1.5707963267948966
THRESHOLD = float(np.float32(1.0e-5))
PER_FUNCTION = 1100

libm = ctypes.CDLL("libm.so.6")


def c_function(name, nargs, single):
    f = getattr(libm, name)
    t = ctypes.c_float if single else ctypes.c_double
    f.restype = t
    f.argtypes = [t] * nargs
    return f


C = {n: c_function(n, 1, False) for n in ("acos", "asin", "atan", "cos", "sin", "tan")}
C["atan2"] = c_function("atan2", 2, False)
CF = {n: c_function(n + "f", 1, True) for n in ("acos", "asin", "atan")}
CF["atan2"] = c_function("atan2f", 2, True)


def f32(v):
    return np.float32(v)


def wide(v):
    """The float32 value as a Python (double) float, exactly."""
    return float(np.float32(v))


def near_double(m):
    return float(m) if mpmath.isfinite(m) else float("nan")


# ---- the two forms, as the code must compute them ---------------------------

def inverse(name, *args):
    xs = [wide(a) for a in args]
    if name in ("acos", "asin") and abs(xs[0]) > 1.0:
        fixed = {"acos": (0.0, 180.0), "asin": (90.0, -90.0)}[name]
        v = fixed[0] if xs[0] > 0 else fixed[1]
        return v, f32(v)
    d = C[name](*xs) * TO_DEG
    s = f32(wide(CF[name](*xs)) * TO_DEG)
    return d, s


def direct(name, x):
    d = C[name](wide(x) * TO_RAD)
    return d, f32(d)


def polar_double(y, x, degrees):
    ax, ay = abs(x), abs(y)
    if ax < THRESHOLD and ay < THRESHOLD:
        return 0.0
    if ax < THRESHOLD:
        g = HALF_PI
    elif ax > ay:
        g = C["atan"](ay / ax)
    else:
        g = HALF_PI - C["atan"](ax / ay)
    if x < 0:
        g = PI - g
    a = -g if y < 0 else g
    return a * TO_DEG if degrees else a


def polar_single(y, x, degrees):
    y, x = f32(y), f32(x)
    ax, ay = abs(x), abs(y)
    if ax < f32(THRESHOLD) and ay < f32(THRESHOLD):
        return f32(0.0)
    if ax < f32(THRESHOLD):
        g = f32(1.5707964)
    elif ax > ay:
        g = f32(CF["atan"](float(ay / ax)))  # the float division, then atanf
    else:
        g = f32(HALF_PI - wide(CF["atan"](float(ax / ay))))
    if x < 0:
        g = f32(PI - wide(g))
    a = -g if y < 0 else g
    return f32(wide(a) * TO_DEG) if degrees else f32(a)


# ---- exact values -------------------------------------------------------------

def exact_atan2(y, x):
    if y == 0.0:  # signed zeros, which mpmath does not carry
        if x > 0 or (x == 0 and math.copysign(1, x) > 0):
            return math.copysign(0.0, y)
        return math.copysign(180.0, y)
    return near_double(mpmath.atan2(y, x) * TO_DEG)


def exact(name, *args):
    xs = [wide(a) for a in args]
    if any(math.isnan(v) for v in xs):
        return float("nan")
    x = xs[0]
    if name in ("cos", "sin", "tan"):
        t = x * TO_RAD  # the double product is part of the definition
        if not math.isfinite(t):
            return float("nan")
        return near_double(getattr(mpmath, name)(mpmath.mpf(t)))
    if name in ("acos", "asin"):
        if abs(x) > 1.0:
            return inverse(name, x)[0]
        return near_double(getattr(mpmath, name)(mpmath.mpf(x)) * TO_DEG)
    if name == "atan":
        return near_double(mpmath.atan(mpmath.mpf(x)) * TO_DEG)
    if name == "atan2":
        return exact_atan2(x, xs[1])
    if name in ("polar", "polar_deg"):
        y, x = xs
        ax, ay = abs(x), abs(y)
        if ax < THRESHOLD and ay < THRESHOLD:
            return 0.0
        g = mpmath.pi / 2 if ax < THRESHOLD else mpmath.atan2(ay, ax)
        if x < 0:
            g = mpmath.pi - g
        a = -g if y < 0 else g
        return near_double(a * TO_DEG if name == "polar_deg" else a)
    raise ValueError(name)


# ---- arguments ----------------------------------------------------------------

rng = np.random.default_rng(20240611)


def fill(special, draw):
    vals = [f32(v) for v in special]
    while len(vals) < PER_FUNCTION:
        vals.append(f32(draw()))
    return vals


def signed_log(lo, hi):
    return lambda: rng.choice([-1.0, 1.0]) * 10.0 ** rng.uniform(lo, hi)


inf, nan = float("inf"), float("nan")
angles = [k * 15.0 for k in range(-48, 49)] + [-0.0, 1e-30, 1e-7, 0.5, 89.99999, 90.00001, 1e6, 1e10, inf, -inf, nan]
unit = [1.0, -1.0, 1.0000001, -1.0000001, 0.99999994, -0.99999994, 0.5, -0.5, 0.0, -0.0, 1.5, -1.5, 2.0, -2.0, 1e-20, inf, -inf, nan]
tangents = [0.0, -0.0, 1.0, -1.0, 1e-30, 1e30, 3.4e38, inf, -inf, nan]
pairs_special = [(1.0, -1.0), (0.0, -1.0), (-0.0, -1.0), (0.0, 0.0), (-0.0, 0.0), (0.0, -0.0), (-0.0, -0.0),
                 (1.0, 0.0), (-1.0, 0.0), (5e-6, 5e-6), (1.0, 5e-6), (-1.0, 5e-6), (5e-6, -1.0), (-5e-6, -1.0),
                 (1e-5, 1e-5), (9.9e-6, -9.9e-6), (1.1e-5, -9.9e-6), (3.0, 4.0), (-3.0, -4.0), (inf, 1.0), (1.0, inf)]


def pair(scale_lo, scale_hi):
    return lambda: (signed_log(scale_lo, scale_hi)(), signed_log(scale_lo, scale_hi)())


def fill_pairs(special, draw):
    out = [(f32(a), f32(b)) for a, b in special]
    while len(out) < PER_FUNCTION:
        a, b = draw()
        out.append((f32(a), f32(b)))
    return out


def check_argument(v):
    if not (math.isnan(v) or float(np.float32(v)) == float(v)):
        sys.exit(f"argument {v!r} is not a float32 value")


def text(v):
    return str(v)  # shortest round trip: numpy's for float32, repr for float


def main():
    rows = []
    uniform_angle = lambda: rng.uniform(-1000.0, 1000.0)
    for name in ("cos", "sin", "tan"):
        for x in fill(angles, uniform_angle):
            d, s = direct(name, x)
            rows.append((name, [x], d, s))
    for name in ("acos", "asin"):
        for x in fill(unit, lambda: rng.uniform(-1.2, 1.2)):
            d, s = inverse(name, x)
            rows.append((name, [x], d, s))
    for x in fill(tangents, signed_log(-6, 6)):
        d, s = inverse("atan", x)
        rows.append(("atan", [x], d, s))
    for y, x in fill_pairs(pairs_special, pair(-3, 3)):
        d, s = inverse("atan2", y, x)
        rows.append(("atan2", [y, x], d, s))
    polar_pairs = fill_pairs(pairs_special[:-2], pair(-6, 2))
    for y, x in polar_pairs:
        for name in ("polar", "polar_deg"):
            deg = name == "polar_deg"
            rows.append((name, [y, x], polar_double(wide(y), wide(x), deg), polar_single(y, x, deg)))

    out = []
    for name, args, d, s in rows:
        for a in args:
            check_argument(wide(a))
        if not isinstance(s, np.float32):
            sys.exit(f"{name}: single result is not float32")
        e = exact(name, *args)
        out.append(" ".join([name] + [text(a) for a in args] + [repr(float(d)), text(s), repr(e)]))
    with open("degree_functions.txt", "w") as f:
        f.write("\n".join(out) + "\n")
    print(f"{len(out)} rows")


if __name__ == "__main__":
    main()
