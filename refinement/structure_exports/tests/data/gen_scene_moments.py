#!/usr/bin/python3
"""Moments and positions of the scene-file fixtures, by numpy.

The fixtures (cell, atoms, moment parameters, operators and basis
functions) are defined here and in test_scene_file.cpp alike. Writes
scene_moments.txt beside this script: per line a key and numbers; --check
compares a fresh computation with the committed file (exit 1 on a
difference, 77 without numpy).
"""
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "scene_moments.txt")

CELL = (5.1, 6.2, 7.3, 80.0, 103.5, 95.0)


def cell_matrices():
    a, b, c, al, be, ga = CELL
    ca, cb, cg = (np.cos(np.radians(x)) for x in (al, be, ga))
    sg = np.sin(np.radians(ga))
    # x along a, y in the ab plane, z along c*.
    A = np.array([a, 0, 0])
    B = np.array([b * cg, b * sg, 0])
    cy = c * (ca - cb * cg) / sg
    C = np.array([c * cb, cy, np.sqrt(c * c - (c * cb) ** 2 - cy * cy)])
    cr_orth = np.column_stack([A, B, C])
    return cr_orth, np.linalg.inv(cr_orth), np.array([a, b, c])


def sph(m, phi, th):
    p, t = np.radians(phi), np.radians(th)
    return m * np.array([np.sin(t) * np.cos(p), np.sin(t) * np.sin(p), np.cos(t)])


def rz(x):
    c, s = np.cos(np.radians(x)), np.sin(np.radians(x))
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def ry(x):
    c, s = np.cos(np.radians(x)), np.sin(np.radians(x))
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def lines():
    _, M, L = cell_matrices()
    out = []
    put = lambda key, v: out.append(key + " " + " ".join("%.7f" % x for x in np.ravel(v)))
    # Spherical moments: crystal components lengths * (M v).
    put("spherical_R", L * (M @ sph(3.2, 35.0, 70.0)))
    put("spherical_I", L * (M @ sph(1.1, -20.0, 110.0)))
    # Helix: u1, u2 the first two columns of Rz(phi) Ry(theta) Rz(chi).
    Rot = rz(40.0) @ ry(65.0) @ rz(30.0)
    put("helix_R", L * (M @ (2.5 * Rot[:, 0])))
    put("helix_I", L * (M @ (1.5 * Rot[:, 1])))
    # Cone frame from the first atom's axis (phi 50, theta 35), each
    # component scaled by the cell length of its index.
    phi, th = np.radians(50.0), np.radians(35.0)
    e1 = np.array([np.cos(phi) * np.cos(th), np.sin(phi) * np.cos(th), -np.sin(th)]) * L
    e2 = np.array([-np.sin(phi), np.cos(phi), 0.0]) * L
    e3 = np.array([np.cos(phi) * np.sin(th), np.sin(phi) * np.sin(th), np.cos(th)]) * L
    for i, (A, psi, x, ph, mph) in enumerate([(3.0, 25.0, (0.1, 0.2, 0.3), 0.1, 0.05),
                                               (2.0, 40.0, (0.6, 0.7, 0.8), 0.2, 0.0)]):
        s, c = A * np.sin(np.radians(psi)), A * np.cos(np.radians(psi))
        put("cone%d_C" % (i + 1), M @ (c * e3))
        put("cone%d_R" % (i + 1), M @ (s * e1))
        put("cone%d_I" % (i + 1), M @ (s * e2))
        k = np.array([0.1, 0.0, 0.25])
        put("cone%d_phase" % (i + 1), [k @ np.array(x) + ph + mph])
    # Basis functions: two operators, two functions (real, imaginary
    # coefficient), coefficients 1.5 and 0.7.
    ops = [(np.eye(3), np.zeros(3)),
           (np.diag([-1.0, 1.0, -1.0]), np.array([0.0, 0.5, 0.0]))]
    BR = {(1, 1): [1, 0, 0], (1, 2): [0, 1, 0], (2, 1): [-1, 0, 0.5], (2, 2): [0, 1, 0.25]}
    BI = {(1, 1): [0, 0, 0], (1, 2): [0, 0, 1], (2, 1): [0, 0.5, 0], (2, 2): [0.3, 0, -1]}
    coef = [1.5 + 0j, 0.7j]
    x = np.array([0.12, 0.34, 0.56])
    for s, (R, t) in enumerate(ops, 1):
        put("basis%d_pos" % s, R @ x + t)
        m = sum(coef[b - 1] * (np.array(BR[(s, b)]) + 1j * np.array(BI[(s, b)])) for b in (1, 2))
        put("basis%d_R" % s, m.real)
        put("basis%d_I" % s, m.imag)
    # A domain -y,x,-z with translation (1/2, 0, 1/4) on the spherical atom
    # at (0.1, 0.2, 0.3), and on the basis-function atom before operator 2.
    D = np.array([[0, -1, 0], [1, 0, 0], [0, 0, -1]], dtype=float)
    t = np.array([0.5, 0.0, 0.25])
    put("domain_pos", D @ np.array([0.1, 0.2, 0.3]) + t)
    put("domain_R", D @ (L * (M @ sph(3.2, 35.0, 70.0))))
    put("domain_I", D @ (L * (M @ sph(1.1, -20.0, 110.0))))
    R2, t2 = ops[1]
    put("domain_basis2_pos", R2 @ (D @ x + t) + t2)
    m = sum(coef[b - 1] * (np.array(BR[(2, b)]) + 1j * np.array(BI[(2, b)])) for b in (1, 2))
    put("domain_basis2_R", D @ m.real)
    put("domain_basis2_I", D @ m.imag)
    return out


def main():
    text = "\n".join(lines()) + "\n"
    if "--check" in sys.argv:
        old = open(OUT).read()
        ok = all(abs(float(a) - float(b)) < 1e-6
                 for la, lb in zip(old.split("\n"), text.split("\n"))
                 for a, b in zip(la.split()[1:], lb.split()[1:]))
        sys.exit(0 if ok and len(old.split()) == len(text.split()) else 1)
    with open(OUT, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
