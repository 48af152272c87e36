#!/usr/bin/python3
"""Reference form factors of objects and SASH atoms, from numpy and scipy.

Writes object_reference.txt beside this script ("key values..." lines);
--check compares a fresh computation with the committed file (exit 1 on a
difference, 77 when a module is missing). Also usable as a module: the
vectorised functions are timed against the C++ routines by the benchmark
(bench/compare_objects.py).

Formulas: spheres and shells by their closed forms; spheroids, tubes and
boxes as functions of x0 = 4 pi s and the direction (theta, phi) of the
scattering vector in the object frame; SASH as 2 sqrt(pi) P20 (f + i f'')
times sum_t i^l c_t y_t(u') j_l(x0 P19), with the real harmonics taken from
scipy.special.sph_harm (y = sqrt(2) Re or Im of Y_l^m, Y_l^0 for m = 0).
"""
import os
import sys

try:
    import numpy as np
    from scipy.special import j0, j1, sph_harm, spherical_jn
    from cctbx import uctbx
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "object_reference.txt")
FOUR_PI = 12.566370614359172
# The species: the X-ray coefficients of Fe (a1 b1 a2 b2 a3 b3 a4 b4 c), Z,
# f' and f''.
FE = (11.7695, 4.7611, 7.3573, 0.3072, 3.5222, 15.3535, 2.3045, 76.8805, 1.0369)
FP, FPP = -1.179, 3.204
CELL = (5.0, 6.0, 7.0, 80.0, 95.0, 100.0)


def fx(s2, with_fp=True):
    a = FE
    f = sum(a[2 * i] * np.exp(-a[2 * i + 1] * s2) for i in range(4)) + a[8]
    return f + (FP if with_fp else 0.0)


def sphs(s2, R, n):
    x = FOUR_PI * np.sqrt(s2) * R
    return fx(s2) * n * np.where(x == 0, 1.0, np.sin(x) / np.where(x == 0, 1, x)), FPP


def sphe(s2, R, u, profile):
    x = FOUR_PI * np.sqrt(s2) * R
    if profile == 1:
        return u * 3 * (np.sin(x) - x * np.cos(x)) / x ** 3
    return u * 60 * (x * np.cos(x) - 3 * np.sin(x) + 2 * x) / x ** 5


def elli(x0, R, e, w, th):
    g = np.sin(th) ** 2 + e * e * np.cos(th) ** 2
    fo = 0.0
    for Ri, wi in zip(R, w):
        X = Ri * x0 * np.sqrt(g)
        fo = fo + wi * Ri ** 3 * 3 * (np.sin(X) - X * np.cos(X)) / X ** 3
    return 4.1887903 * e * fo


def cyli(x0, Ri, Re, H, w1, w2, th):
    st = np.sin(th)
    return (FOUR_PI / x0 ** 2) * (w1 * Ri * j1(x0 * Ri * st) + w2 * Re * j1(x0 * Re * st)) * \
        np.sin(x0 * H * np.cos(th)) / np.sin(2 * th)


def box(x0, L, th, ph):
    a = x0 * L[0] * np.sin(th) * np.cos(ph)
    b = x0 * L[1] * np.sin(th) * np.sin(ph)
    c = x0 * L[2] * np.cos(th)
    # 8 Lx Ly Lz times the three sinc factors.
    return 8 * L[0] * L[1] * L[2] * np.sinc(a / np.pi) * np.sinc(b / np.pi) * np.sinc(c / np.pi)


def para(x0, L1, L2, w1, w2, th, ph):
    return w1 * box(x0, L1, th, ph) + w2 * box(x0, L2, th, ph)


def orientation(a, b, c):
    sa, ca, sb, cb, sc, cc = np.sin(a), np.cos(a), np.sin(b), np.cos(b), np.sin(c), np.cos(c)
    return np.array([[ca * cb * cc - sa * sc, sa * cb * cc + ca * sc, -sb * cc],
                     [-ca * cb * sc - sa * cc, ca * cc - sa * cb * sc, sb * sc],
                     [ca * sb, sa * sb, cb]])


def cartesian_q(h):
    u = uctbx.unit_cell(CELL)
    F = np.array(u.fractionalization_matrix()).reshape(3, 3)  # Orth_Cr: rows are a*, b*, c*
    return F.T @ np.array(h, dtype=float)


def direction(v):
    r = np.linalg.norm(v)
    th = np.arccos(v[2] / r)
    ph = np.arctan2(v[1], v[0])
    return th, ph


def real_harmonic(l, m, p, u):
    th = np.arccos(np.clip(u[..., 2], -1, 1))
    ph = np.arctan2(u[..., 1], u[..., 0])
    Y = sph_harm(m, l, ph, th)
    if m == 0:
        return Y.real if p > 0 else 0.0 * Y.real
    return np.sqrt(2) * (Y.real if p > 0 else Y.imag)


SASH_TERMS = [(0, 0, 1), (1, 1, 1), (2, 1, -1), (3, 2, 1), (4, 0, 1), (6, 3, -1)]
SASH_C = [1.0, 0.4, -0.3, 0.25, 0.6, -0.2]
FRAME = np.array([[0.0, 1.0, 0.0], [-1.0, 0.0, 0.0], [0.0, 0.0, 1.0]])  # local axes rows


def sash(s2, u, R, P20, terms=SASH_TERMS, coeffs=SASH_C):
    x = FOUR_PI * np.sqrt(s2) * R
    up = u @ FRAME.T
    S = 0j
    for (l, m, p), c in zip(terms, coeffs):
        S = S + (1j ** l) * c * real_harmonic(l, m, p, up) * spherical_jn(l, x)
    return 3.544907701811032 * P20 * (fx(s2) + 1j * FPP) * S


def lines():
    out = []
    s2 = 0.04
    out.append(("sphs", s2, 1.3, 12.0, *sphs(s2, 1.3, 12.0)))
    out.append(("sphe1", s2, 2.1, 0.8, sphe(s2, 2.1, 0.8, 1)))
    out.append(("sphe2", s2, 2.1, 0.8, sphe(s2, 2.1, 0.8, 2)))
    x0 = FOUR_PI * np.sqrt(s2)
    out.append(("elli", x0, 1.1, 0.7, 0.5, 1.4, 0.6, 0.3, 0.1, 0.8, elli(x0, (1.1, 0.7, 0.5), 1.4, (0.6, 0.3, 0.1), 0.8)))
    out.append(("cyli", x0, 0.6, 1.5, 2.2, 0.7, 0.4, 0.9, cyli(x0, 0.6, 1.5, 2.2, 0.7, 0.4, 0.9)))
    out.append(("para", x0, 0.5, 0.9, 1.3, 0.8, 0.4, 0.6, 0.7, 0.3, 0.7, 0.5,
                para(x0, (0.5, 0.9, 1.3), (0.8, 0.4, 0.6), 0.7, 0.3, 0.7, 0.5)))
    # The whole object path in the monoclinic-like cell: q from the indices,
    # the orientation from (Phi, Th., Chi), then the spheroids.
    h = (1.0, -2.0, 3.0)
    q = cartesian_q(h)
    qp = orientation(0.3, 0.9, -0.4) @ q
    th, ph = direction(qp)
    s2h = (np.linalg.norm(q) / 2) ** 2
    x0h = FOUR_PI * np.sqrt(s2h)
    out.append(("elli_path", *h, s2h, th, ph, elli(x0h, (1.1, 0.7, 0.5), 1.4, (0.6, 0.3, 0.1), th)))
    # SASH in the same cell.
    u = q / np.linalg.norm(q)
    f = sash(s2h, u, 0.9, 1.7)
    out.append(("sash", *h, s2h, 0.9, 1.7, f.real, f.imag))
    # Fourier coefficients of a spherical moment: R = L o (C Rm s), I the
    # same, L the phase's cell in the pattern; the sigmas of R by a numerical
    # Jacobian in (Rm, phi, theta) (angles in radians) with the phase's own
    # lengths L' and the sigmas of the refined parameters.
    F = np.array(uctbx.unit_cell(CELL).fractionalization_matrix()).reshape(3, 3)
    L = np.array([5.01, 6.02, 7.03])
    Lp = np.array(CELL[:3])
    def comp(lengths, M, ph, th):
        return lengths * (F @ (M * np.array([np.sin(th) * np.cos(ph), np.sin(th) * np.sin(ph), np.cos(th)])))
    Rm, Rphi, Rth, Im, Iphi, Ith = 2.7, 35.0, 70.0, 1.1, 125.0, 40.0
    sig = np.array([0.02, np.radians(1.5), np.radians(2.0)])
    R = comp(L, Rm, np.radians(Rphi), np.radians(Rth))
    I = comp(L, Im, np.radians(Iphi), np.radians(Ith))
    x = np.array([Rm, np.radians(Rphi), np.radians(Rth)])
    J = np.array([(comp(Lp, *(x + e)) - comp(Lp, *(x - e))) / (2 * 1e-6) for e in np.eye(3) * 1e-6]).T
    sR = np.sqrt(((J * sig) ** 2).sum(axis=1))
    out.append(("fourier", *L, Rm, Rphi, Rth, Im, Iphi, Ith, 0.02, 1.5, 2.0, *R, *I, *sR))
    return out


def text():
    return "".join(k + "".join(" %.9g" % v for v in vals) + "\n" for k, *vals in lines())


if __name__ == "__main__":
    t = text()
    if "--check" in sys.argv:
        sys.exit(0 if open(OUT).read() == t else 1)
    open(OUT, "w").write(t)
