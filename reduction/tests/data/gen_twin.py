#!/usr/bin/python3
"""Reference values of the twin-law matrices, domain indices and bisecting
angles (numpy; cctbx for cells, rotations and absences).

  twin_matrices.expect  case type n: the final matrix of domain n and its
                        inverse (rows), for the input matrices given in it
  twin_domains.expect   case h k l: per domain the indices and the flag
  bisecting.expect      UB, lambda, then h k l and two-theta omega chi phi

  gen_twin.py          writes the files beside this script
  gen_twin.py --check  compares them with the committed ones
"""
import io
import os
import sys

import numpy as np
from cctbx import sgtbx, uctbx

HERE = os.path.dirname(os.path.abspath(__file__))


def busing_levy_b(cell):
    uc = uctbx.unit_cell(cell)
    ra, rb, rc, ral, rbe, rga = uc.reciprocal_parameters()
    ral, rbe, rga = np.radians([ral, rbe, rga])
    c = cell[2]
    return np.array([[ra, rb * np.cos(rga), rc * np.cos(rbe)],
                     [0, rb * np.sin(rga), -rc * np.sin(rbe) * np.cos(np.radians(cell[3]))],
                     [0, 0, 1 / c]])


def rotation(axis, angle):
    e = np.array(axis, float)
    n = np.linalg.norm(e)
    e = e / n if n > 1.1754944e-38 else np.array([0, 0, 1.0])
    a = np.radians(angle)
    ex = np.array([[0, -e[2], e[1]], [e[2], 0, -e[0]], [-e[1], e[0], 0]])
    return np.cos(a) * np.eye(3) + (1 - np.cos(a)) * np.outer(e, e) + np.sin(a) * ex


def inv_or_zero(m):
    return np.linalg.inv(m) if abs(np.linalg.det(m)) > 1.1754944e-38 else np.zeros((3, 3))


def metric(cell):
    uc = uctbx.unit_cell(cell)
    gd = np.array(uc.metrical_matrix())  # a.a b.b c.c a.b a.c b.c
    gr = np.array(uc.reciprocal_metrical_matrix())
    full = lambda g: np.array([[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]])
    return full(gd), full(gr)


def mat_line(m):
    # Round-off zeros (1e-16 and below) differ between numpy builds: write 0.
    return " ".join("%.9g" % (x if abs(x) > 1e-12 else 0.0) for x in np.asarray(m).ravel())


CELL_MONO = (5.1, 6.3, 7.2, 90.0, 103.0, 90.0)
CELL_HEX = (4.9, 4.9, 5.4, 90.0, 90.0, 120.0)


def twin_matrices():
    out = io.StringIO()
    cases = []
    # Type 1: P_n as given (a two-fold about [110] in a tetragonal cell, and a singular matrix).
    cases.append(("type1", 1, None, [np.eye(3), np.array([[0, 1, 0], [1, 0, 0], [0, 0, -1.0]]),
                                     np.array([[1, 1, 0], [1, 1, 0], [0, 0, 1.0]])]))
    # Type 2: M_n A with A the inverse of M_1.
    m1 = np.array([[2, 0, 0], [0, 1, 0], [0, 0, 1.0]])
    cases.append(("type2", 2, None, [m1, np.array([[0, 2, 0], [1, 0, 0], [0, 0, 1.0]]),
                                     np.array([[0, 0, 2], [0, 1, 0], [1, 0, 0.0]])]))
    # Type 3: axes of the domains in a Cartesian frame.
    d1 = np.array([[1, 0, 0.2], [0, 1, 0], [-0.1, 0, 1.0]])
    d2 = np.array([[0, 1, 0.1], [-1, 0, 0], [0, 0.1, 1.0]])
    cases.append(("type3", 3, CELL_MONO, [d1, d2]))
    out.write("# case type cell... n; input rows; final rows; inverse rows\n")
    for name, typ, cell, mats in cases:
        gd = gr = None
        if typ == 3:
            gd, gr = metric(cell)
            axes = lambda m: np.array([m[i] / np.linalg.norm(m[i]) * cell[i] for i in range(3)])
            g = axes(mats[0]).T @ gr
        a = np.linalg.inv(mats[0]) if typ == 2 else None
        for n, m in enumerate(mats, 1):
            if typ == 1:
                f = m
            elif typ == 2:
                f = m @ a
            else:
                f = gd @ np.linalg.inv(axes(m)) @ g
            out.write("%s %d %s %d\n" % (name, typ, " ".join("%.4f" % x for x in (cell or (0,) * 6)), n))
            out.write(mat_line(m) + "\n" + mat_line(f) + "\n" + mat_line(inv_or_zero(f)) + "\n")
    # Type 4: B^-1 R^-1 B for a two-fold about [001] and a three-fold about [111] (Cartesian axes).
    for name, cell, axis, angle in (("type4_two", CELL_MONO, (0, 0, 1), 180.0), ("type4_three", CELL_HEX, (1, 1, 1), 120.0)):
        b = busing_levy_b(cell)
        r = rotation(axis, angle)
        f = np.linalg.inv(b) @ np.linalg.inv(r) @ b
        out.write("%s 4 %s 2\n" % (name, " ".join("%.4f" % x for x in cell)))
        out.write(mat_line(list(axis) + [angle, 0, 0, 0, 0, 0]) + "\n" + mat_line(f) + "\n" + mat_line(inv_or_zero(f)) + "\n")
    return out.getvalue()


def twin_domains():
    """Type 1 (merohedral two-fold about [110] in P 4, domains in P 42) and
    type 2 (three domains of a superlattice), without UB matrices."""
    out = io.StringIO()
    out.write("# case h k l; then n domain_hkl flag per domain\n")
    p42 = sgtbx.space_group_info("P 42").group()
    p1 = [np.eye(3), np.array([[0, 1, 0], [1, 0, 0], [0, 0, -1.0]])]
    m = [np.eye(3), np.array([[0, 1, 0], [1, 0, 0], [0, 0, 1.0]]) @ np.diag([0.5, 1, 1]), np.diag([1, 0.5, 1.0])]
    rng = np.random.default_rng(71)
    for name, mats, typ, group in (("type1_p42", p1, 1, p42), ("type2_super", m, 2, None)):
        hs = [(0, 0, 1), (0, 0, 2), (1, 1, 0), (2, 1, 3)] + [tuple(int(x) for x in rng.integers(-5, 6, 3)) for _ in range(30)]
        for h in hs:
            out.write("%s %d %d %d\n" % ((name,) + h))
            for n, mm in enumerate(mats, 1):
                if typ == 2 and n == 1:
                    d, flag = np.array(h, float), 1
                else:
                    d = mm @ np.array(h, float)
                    flag = int(np.all(np.abs(d - np.round(d)) <= 0.001))
                if group is not None and group.is_sys_absent(tuple(int(round(x)) for x in d)) and \
                        np.all(np.abs(d - np.round(d)) <= 0.001):
                    flag = -1
                out.write("%d %.6f %.6f %.6f %d\n" % (n, d[0], d[1], d[2], flag))
    return out.getvalue()


def bisecting():
    out = io.StringIO()
    cell = CELL_MONO
    uc = uctbx.unit_cell(cell)
    orth = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    b = np.linalg.inv(orth).T  # reciprocal vectors as columns, Cartesian frame of cctbx
    rng = np.random.default_rng(2026)
    q = np.linalg.qr(rng.normal(size=(3, 3)))[0]
    if np.linalg.det(q) < 0:
        q[:, 0] = -q[:, 0]
    ub = q @ b
    lam = 0.9
    out.write(mat_line(ub) + "\n%.6f\n" % lam)
    n = 0
    while n < 1000:
        h = rng.integers(-6, 7, 3).astype(float)
        z = ub @ h
        s = lam * np.linalg.norm(z) / 2
        if np.linalg.norm(z) < 1e-5 or s > 1 or np.hypot(z[0], z[1]) < 1e-3:
            continue
        th = np.degrees(np.arcsin(s))
        phi = np.degrees(np.arctan2(z[1], z[0]))
        chi = np.degrees(np.arctan2(z[2], np.hypot(z[0], z[1])))
        if -180 <= chi < -160:
            chi += 360
        out.write("%d %d %d %.6f %.6f %.6f %.6f\n" % (h[0], h[1], h[2], 2 * th, th, chi, phi))
        n += 1
    return out.getvalue()


def main():
    check = "--check" in sys.argv
    files = {"twin_matrices.expect": twin_matrices(), "twin_domains.expect": twin_domains(),
             "bisecting.expect": bisecting()}
    bad = 0
    for fname, text in files.items():
        path = os.path.join(HERE, fname)
        if check:
            with open(path) as f:
                if f.read() != text:
                    print("differs:", fname)
                    bad = 1
        else:
            with open(path, "w") as f:
                f.write(text)
    return bad


if __name__ == "__main__":
    sys.exit(main())
