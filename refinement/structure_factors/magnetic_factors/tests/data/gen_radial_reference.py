#!/usr/bin/python3
"""Reference radial integrals <j_k>(Q) by direct quadrature.

<j_k>(Q) = integral of R(r)^2 j_k(Q r) r^2 dr with scipy's quad, the
hydrogen-like R_nl from genlaguerre, the Slater functions normalised to 1,
and the s-p product R_ns R_np j_1; the tabulated <j0> ... <j6> of Fe3+ and
Ho3+ from periodictable's coefficients.

  gen_radial_reference.py            write radial_reference.txt
  gen_radial_reference.py --check    recompute and compare with the file
  gen_radial_reference.py --perturb  the comparison must fail on a changed value
"""
import math
import os
import sys

try:
    import numpy as np
    from scipy.integrate import quad
    from scipy.special import genlaguerre, spherical_jn
    import periodictable as pt
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "radial_reference.txt")
A0 = 0.52917725
QS = [0.0, 0.7, 2.0, 5.0, 9.0, 14.0, 20.0, 25.0]


def hydrogen(n, l, Z):
    z = 2.0 * Z / (n * A0)
    L = genlaguerre(n - l - 1, 2 * l + 1)
    N2 = z ** 3 * math.factorial(n - l - 1) / (2.0 * n * math.factorial(n + l))
    return lambda r: math.sqrt(N2) * (z * r) ** l * math.exp(-z * r / 2) * L(z * r), 80.0 * n / z + 40.0 / z


def slater(n, zeta):
    N = math.sqrt((2 * zeta) ** (2 * n + 3) / math.factorial(2 * n + 2))
    return lambda r: N * r ** n * math.exp(-zeta * r), (80.0 + 4 * n) / zeta


def integral(f, k, Q, rmax):
    g = lambda r: f(r) * spherical_jn(k, Q * r) * r * r
    # Split the range so that quad sees every oscillation of j_k.
    cuts = np.linspace(0.0, rmax, 1 + max(8, int(Q * rmax / 3)))
    return sum(quad(g, a, b, limit=200, epsabs=1e-13, epsrel=1e-11)[0] for a, b in zip(cuts[:-1], cuts[1:]))


def rows():
    out = []
    for n in range(1, 8):
        for l in range(0, min(3, n - 1) + 1):
            Z = 1.0 + 1.3 * n + 0.4 * l
            R, rmax = hydrogen(n, l, Z)
            f = lambda r: R(r) ** 2
            for k in range(0, 2 * l + 1, 2):
                for Q in QS:
                    out.append("H %d %d %d %.6f %.4f %.10e" % (n, l, k, Z, Q, integral(f, k, Q, rmax)))
    for n in range(0, 7):
        zeta = 3.0 + 0.7 * n
        R, rmax = slater(n, zeta)
        f = lambda r: R(r) ** 2
        for k in (0, 2, 4, 6):
            for Q in QS:
                out.append("S %d %d %.6f %.4f %.10e" % (n, k, zeta, Q, integral(f, k, Q, rmax)))
    for n in range(2, 6):
        Zp, Zs = 2.0 + 0.8 * n, 1.5 + 1.1 * n
        Rs, rs = hydrogen(n, 0, Zs)
        Rp, rp = hydrogen(n, 1, Zp)
        f = lambda r: Rs(r) * Rp(r)
        for Q in QS:
            out.append("P %d %.6f %.6f %.4f %.10e" % (n, Zp, Zs, Q, integral(f, 1, Q, max(rs, rp))))
    for name, el, charge in (("MFE3", pt.Fe, 3), ("MHO3", pt.Ho, 3)):
        ff = el.magnetic_ff[charge]
        for k, fn in ((0, ff.j0_Q), (2, ff.j2_Q), (4, ff.j4_Q), (6, ff.j6_Q)):
            if not hasattr(ff, "j%d" % k) or getattr(ff, "j%d" % k) is None:
                continue
            for s in (0.0, 0.1, 0.3, 0.6, 1.0):
                out.append("T %s %d %.4f %.10e" % (name, k, s, float(fn(4 * math.pi * s))))
    return out


def main():
    args = sys.argv[1:]
    text = "\n".join(rows()) + "\n"
    if "--check" in args or "--perturb" in args:
        with open(OUT) as fh:
            old = [l for l in fh.read().split("\n") if l]
        new = [l for l in text.split("\n") if l]
        if "--perturb" in args:
            i = len(new) // 2
            parts = new[i].split()
            parts[-1] = "%.10e" % (float(parts[-1]) + 1e-4)
            new[i] = " ".join(parts)
        bad = 0
        for a, b in zip(old, new):
            if a.split()[:-1] != b.split()[:-1] or abs(float(a.split()[-1]) - float(b.split()[-1])) > 1e-9:
                bad += 1
        if len(old) != len(new):
            bad += 1
        if "--perturb" in args:
            if bad == 0:
                raise SystemExit("perturbed reference still matches")
            print("perturbed reference differs, as it must")
            return
        if bad:
            raise SystemExit("%d reference lines differ" % bad)
        print("radial reference reproduced")
        return
    with open(OUT, "w") as fh:
        fh.write(text)


if __name__ == "__main__":
    main()
