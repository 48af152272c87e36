#!/usr/bin/python3
"""Reference values of the starting backgrounds on random coefficients
(background_*.txt): polynomial, cosine series (angle and time of flight),
Chebyshev series (numpy.polynomial.chebyshev.chebval of u), natural cubic
spline through the background points and the appended one
(scipy.interpolate.CubicSpline, bc_type='natural') and the broken line with
its flat segment; and for the variance correction, numpy.interp of the squared
node values at the converted abscissas (variance_*.txt). Each file: a line of
parameters, then one line per point. Run from anywhere; --check compares with
the committed files. The tests never need numpy or scipy."""
import os
import sys
import tempfile

try:
    import numpy as np
    from numpy.polynomial import chebyshev
    from scipy.interpolate import CubicSpline
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def save(out, name, params, x, y):
    with open(os.path.join(out, name), "w") as f:
        f.write(" ".join("{:.9g}".format(v) for v in params) + "\n")
        f.write("".join("{:.9g} {:.12g}\n".format(a, b) for a, b in zip(x, y)))


def j0_of(p1, thmin, step, npts):
    return min(max(int((p1 - thmin) / step + 1.5), 1), npts)


def main(out):
    rng = np.random.default_rng(20261219)
    x = f32(np.arange(241) * 0.5 + 5.0)          # 5 .. 125, step 0.5
    thmin, step, thmax, n = 5.0, 0.5, 125.0, len(x)
    # Polynomial: origin Bkpos 40.
    b = f32(rng.normal(0, 1, 12)) * f32([100, 30, 10, 3, 1, 0.3, 0.1, 0.03, 0.01, 50, 20, 5])
    t = x / 40.0 - 1.0
    y = sum(b[k] * t ** k for k in range(9)) + b[9] / x + b[10] / x ** 2 + b[11] / x ** 3
    save(out, "background_polynomial.txt", b, x, y)
    # Cosine series, angles in degrees; then time of flight with f = 180/Thmax.
    b = f32(rng.normal(0, 10, 18))
    y = b[0] + sum(b[k] * np.cos(np.radians(k * x)) for k in range(1, 18))
    save(out, "background_cosine.txt", b, x, y)
    xt = f32(1000.0 + 50.0 * np.arange(301))
    y = b[0] + sum(b[k] * np.cos(np.radians(k * (180.0 / xt[-1]) * xt)) for k in range(1, 18))
    save(out, "background_cosine_tof.txt", b, xt, y)
    # Chebyshev series of u in [-1, 1].
    b = f32(rng.normal(0, 10, 24))
    u = np.clip(2.0 * (x - (thmin + thmax) / 2) / (thmax - thmin), -1, 1)
    save(out, "background_chebyshev.txt", b, x, chebyshev.chebval(u, b))
    # Natural cubic spline through 8 points and the one appended at Thmax.
    p = f32(np.sort(rng.uniform(12.0, 110.0, 8)))
    h = f32(rng.uniform(50.0, 500.0, 8))
    cs = CubicSpline(np.append(p, thmax), np.append(h, h[-1]), bc_type="natural")
    j0 = j0_of(p[0], thmin, step, n)
    y = np.where(np.arange(1, n + 1) < j0, h[0], cs(x))
    save(out, "background_spline.txt", np.concatenate([p, h]), x, y)
    # Broken line: 6 points, two of them 5e-5 apart (a flat segment), the
    # point at Thmax appended, BK(NPTS) = BK(NPTS - 1).
    p = f32([20.0, 35.0, 50.0, 50.00005, 80.0, 100.0])
    h = f32(rng.uniform(50.0, 500.0, 6))
    px, ph = np.append(p, thmax), np.append(h, h[-1])
    j0 = j0_of(p[0], thmin, step, n)
    y = np.empty(n)
    for j in range(n):
        if j + 1 <= j0:
            y[j] = h[0]
        if j + 1 >= j0:
            i = next(i for i in range(1, len(px)) if px[i] > x[j]) if x[j] < px[-1] else None
            if i is not None:
                d = px[i] - px[i - 1]
                s = (ph[i] - ph[i - 1]) / d if abs(d) > 1.0e-4 else 0.0
                y[j] = ph[i - 1] + (x[j] - px[i - 1]) * s
    y[-1] = y[-2]
    save(out, "background_linear.txt", np.concatenate([p, h]), x, y)

    # Variance correction: nodes (v, value) and the interpolated squared
    # values at each point's converted abscissa.
    lam, zero, dtt1 = 1.5406, 0.05, 7000.0
    def nodes(lo, hi, k=9):
        v = np.linspace(lo, hi, k)
        return v, f32(rng.uniform(-3000.0, 3000.0, k))
    x2 = f32(np.arange(101) * 1.0 + 10.0)         # 2-theta 10 .. 110
    xt = f32(2000.0 + 100.0 * np.arange(101))      # TOF 2000 .. 12000
    th = (x2 - zero) / 114.59156
    cases = {
        "2theta": (0, x2, x2, nodes(20.0, 100.0)),
        "tof": (1, xt, xt, nodes(3000.0, 11000.0)),
        "s": (2, x2, 2.0 * np.sin(th) / lam, nodes(0.2, 1.2)),
        "q": (3, x2, 2.0 * np.pi * 2.0 * np.sin(th) / lam, nodes(1.5, 7.5)),
        "s_tof": (2, xt, dtt1 / xt, nodes(0.7, 3.0)),
    }
    for name, (code, xs, v, (nv, nval)) in cases.items():
        c = np.interp(v, nv, nval ** 2, left=0.0, right=0.0)
        c[(v < nv[0]) | (v > nv[-1])] = 0.0
        with open(os.path.join(out, "variance_{}.txt".format(name)), "w") as f:
            f.write("{} {:.9g} {:.9g} {:.9g}\n".format(code, lam, zero, dtt1))
            f.write("".join("{:.9g} {:.9g}\n".format(a, b) for a, b in zip(nv, nval)))
            f.write("points\n")
            f.write("".join("{:.9g} {:.12g}\n".format(a, b) for a, b in zip(xs, c)))


if __name__ == "__main__":
    if "--check" in sys.argv:
        tmp = tempfile.mkdtemp()
        main(tmp)
        bad = [f for f in sorted(os.listdir(tmp))
               if open(os.path.join(tmp, f)).read() != open(os.path.join(HERE, f)).read()]
        print("differ:", bad) if bad else print("all references as committed")
        sys.exit(1 if bad else 0)
    main(HERE)
