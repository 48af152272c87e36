#!/usr/bin/python3
"""Reference values of the magnetic results, from cctbx and numpy.

Writes moment_reference.txt beside this script (one "key values..." line
each); --check compares a fresh computation with the committed file
(exit 1 on a difference, 77 when a module is missing).

Cell (5, 6, 7, 80, 95, 100), frame with a along x and c* along z (cctbx's
orthogonalization). A 3x3 covariance block V of three refined parameters
1, 2, 3 carried by slots with multipliers m = (1, 0.5, -1).
"""
import os
import sys

try:
    import numpy as np
    from cctbx import uctbx
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "moment_reference.txt")

CELL = (5.0, 6.0, 7.0, 80.0, 95.0, 100.0)
V = np.array([[4.0e-4, 1.0e-4, -5.0e-5], [1.0e-4, 9.0e-4, 2.0e-4], [-5.0e-5, 2.0e-4, 2.5e-3]])
MULT = np.array([1.0, 0.5, -1.0])


def cells():
    u = uctbx.unit_cell(CELL)
    O = np.array(u.orthogonalization_matrix()).reshape(3, 3)
    return u, O, np.linalg.inv(O), np.array(CELL[:3])


def covariance():
    return np.diag(MULT) @ V @ np.diag(MULT)


def central_jacobian(f, x, h):
    x = np.array(x, dtype=float)
    cols = []
    for i in range(len(x)):
        e = np.zeros_like(x)
        e[i] = h
        cols.append((f(x + e) - f(x - e)) / (2 * h))
    return np.array(cols).T


def lines():
    u, O, Oinv, L = cells()
    C = covariance()
    out = []
    out.append(("cell",) + CELL)
    out.append(("rjac",) + tuple(V.flatten()))
    out.append(("mult",) + tuple(MULT))
    # Components along the cell axes: the modulus through cctbx's
    # orthogonalization, its sigma by a numerical Jacobian.
    R = np.array([1.2, -0.7, 2.1])
    modulus = lambda r: np.array([np.linalg.norm(np.array(u.orthogonalize(tuple(r / L))))])
    J = central_jacobian(modulus, R, 1e-5)
    out.append(("cell_axes", *R, modulus(R)[0], np.sqrt((J @ C @ J.T)[0, 0])))
    # Spherical form: components (a, b, c) * Orth_Cr (X, Y, Z), angles in
    # degrees, sigma^2 = J V J^T per component.
    def spherical(x):
        M, phi, th = x
        p, t = np.radians(phi), np.radians(th)
        X = np.array([M * np.sin(t) * np.cos(p), M * np.sin(t) * np.sin(p), M * np.cos(t)])
        return L * (Oinv @ X)
    S = np.array([3.1, 40.0, 65.0])
    J = central_jacobian(spherical, S, 1e-4)
    out.append(("spherical", *S, *spherical(S), *np.sqrt(np.abs(np.diag(J @ C @ J.T)))))
    # Helical constraint, cell-axes form: Iz making R and I perpendicular in
    # the metric of the unit vectors along the axes.
    ca, cb, cg = (np.cos(np.radians(a)) for a in CELL[3:])
    G = np.array([[1, cg, cb], [cg, 1, ca], [cb, ca, 1]])
    Ix, Iy = 0.4, 1.1
    # R^T G (Ix, Iy, Iz) = 0 is linear in Iz.
    base = R @ G @ np.array([Ix, Iy, 0.0])
    slope = R @ G @ np.array([0.0, 0.0, 1.0])
    out.append(("helix_cell", *R, Ix, Iy, -base / slope))
    # Helical constraint, spherical form: Iphi from perpendicular unit vectors.
    Rphi, Rth, Ith = 30.0, 60.0, 100.0
    ang = np.degrees(np.arccos(-1 / np.tan(np.radians(Rth)) / np.tan(np.radians(Ith))))
    out.append(("helix_spherical", Rphi, Rth, Ith, Rphi + ang))
    # Magnetization per cell: o R M summed over four operators, divided by 4.
    ops = [np.eye(3), np.array([[0, 1, 0], [1, 0, 0], [0, 0, 1]]), np.diag([1, -1, 1]),
           np.array([[0, 0, 1], [0, 1, 0], [1, 0, 0]])]
    moments = [(np.array([1.5, 0.2, -0.4]), np.array([0.01, 0.02, 0.03]), 0.5),
               (np.array([-0.3, 2.0, 1.1]), np.array([0.04, 0.0, 0.05]), 1.0)]
    tot = np.zeros(3)
    var = np.zeros(3)
    for m, s, o in moments:
        for R_ in ops:
            tot += o * R_ @ m
            var += (o * R_ @ s) ** 2
    out.append(("magnetization", *(tot / 4), *(np.sqrt(var) / 4)))
    # Moments from magnetic modes: slots 6 to 8 plus A Coeff (vector) (a, b,
    # c) over the records of the atom; a refined amplitude adds
    # m^2 RJAC(k, k) (Coeff v_j L_j)^2 to the variance of component j.
    L = np.array(CELL[:3])
    start = np.array([0.1, 0.2, 0.3])
    records = [(1, 0.5, np.array([1.0, 0.0, 0.2])), (2, -0.3, np.array([0.1, 1.0, 0.0])),
               (1, 0.25, np.array([0.0, 0.4, 1.0]))]
    amp = {1: (1.2, 2.0, 4.0e-4), 2: (0.7, 0.0, 0.0)}  # value, multiplier (0 fixed), RJAC(k, k)
    M = start.copy()
    var = np.zeros(3)
    for nm, coeff, v in records:
        a, m, rj = amp[nm]
        M += a * coeff * v * L
        var += m * m * rj * (coeff * v * L) ** 2
    Mc = O @ (M / L)
    Sc = O @ (np.sqrt(var) / L)
    out.append(("modes", *M, *np.sqrt(var), np.linalg.norm(Mc), np.linalg.norm(Sc)))
    return out


def text():
    return "".join(k + "".join(" %.9g" % v for v in vals) + "\n" for k, *vals in lines())


if __name__ == "__main__":
    t = text()
    if "--check" in sys.argv:
        sys.exit(0 if open(OUT).read() == t else 1)
    open(OUT, "w").write(t)
