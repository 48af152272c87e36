#!/usr/bin/python3
"""References of the visualiser's geometry tests, by numpy and cctbx.

  W lambda D                  wavelength (A) and detector distance (mm)
  U r1 .. r9                  the UB matrix, row by row (columns a*, b*, c*)
  V code h k l gamma nu omega chi phi x y zx zy zz
                              one observation of geometry `code` (0 to 4) of
                              reflection h, angles by Busing and Levy's
                              four-circle and normal-beam formulas, with its
                              expected scattering vector: UB h in the phi
                              frame (codes 0 to 3), the laboratory vector of
                              the crystal at omega (code 4, which turns no
                              sample axis)
  L n h k l                   the P 1 reflections (anomalous_flag=True) of
                              node cell n at its d_min
  C n a b c al be ga system r1 .. r9
                              search cell n: its Niggli cell and lattice
                              system by cctbx (two-fold axes within 5 degrees,
                              the tolerance of the search), and a UB matrix of the cell in
                              a random orientation (rows)
Writes geometry_reference.txt; --check compares (exit 1 on a difference, 77
when a module is missing).
"""
import math
import os
import sys

sys.dont_write_bytecode = True
try:
    import numpy as np
    from cctbx import crystal, uctbx
    import cctbx.sgtbx.lattice_symmetry as lattice_symmetry
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "geometry_reference.txt")
LAMBDA, DIST = 0.8, 400.0

NODE_CELLS = [((4.1, 5.2, 6.3, 80, 95, 105), 1.55), ((3.9, 3.9, 7.1, 90, 90, 120), 1.33),
              ((6.0, 7.0, 8.0, 90, 100, 90), 1.81)]
SEARCH_CELLS = [(5.5, 7.8, 5.4, 90, 90, 90), (6.1, 4.9, 8.3, 90, 102, 90), (4.2, 4.2, 6.9, 90, 90, 120)]


def rz(t):
    c, s = math.cos(t), math.sin(t)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1.0]])


def ry(t):
    c, s = math.cos(t), math.sin(t)
    return np.array([[c, 0, s], [0, 1.0, 0], [-s, 0, c]])


def rotation(rng):
    q = rng.normal(size=4)
    q /= np.linalg.norm(q)
    a, b, c, d = q
    return np.array([[a*a+b*b-c*c-d*d, 2*(b*c-a*d), 2*(b*d+a*c)], [2*(b*c+a*d), a*a-b*b+c*c-d*d, 2*(c*d-a*b)],
                     [2*(b*d-a*c), 2*(c*d+a*b), a*a-b*b-c*c+d*d]])


def b_matrix(cell):
    uc = uctbx.unit_cell(cell)
    return np.array(uc.fractionalization_matrix()).reshape(3, 3).T  # columns a*, b*, c*


def bisecting(z):
    """Busing and Levy's bisecting angles in this frame: phi and chi bring z
    onto -x, omega = theta (d = Rz(2 omega) y)."""
    q = np.linalg.norm(z)
    phi = math.pi - math.atan2(z[1], z[0])  # Rz(phi) z has y = 0 and x < 0
    w = rz(phi) @ z
    chi = math.atan2(-w[2], -w[0])          # Ry(chi) w = (-q, 0, 0)
    omega = math.asin(q * LAMBDA / 2)
    return omega, chi, phi


def observations(rng, ub):
    out = []
    hkls = []
    while len(hkls) < 50:
        h = rng.integers(-4, 5, size=3)
        q = np.linalg.norm(ub @ h)
        if 0.1 < q < 1.6 / LAMBDA and q * LAMBDA / 2 < 0.95:
            hkls.append(h)
    for h in hkls:
        z = ub @ h
        q = np.linalg.norm(z)
        # 0, bisecting: z = G^T z1 with G = Rz(w) Ry(c) Rz(p).
        w, c, p = bisecting(z)
        out.append((0, h, 0, 0, w, c, p, 0, 0, z))
        # 1, 4C+0D (the Eulerian service: z = Rz(p) Ry(-c) Rz(w) z_lab, z_lab at gamma):
        # the bisecting position of that convention, z_lab = q (cos g/2, -sin g/2, 0).
        g = 2 * math.asin(q * LAMBDA / 2)
        p1 = math.atan2(z[1], z[0])         # Rz(-p) z has y = 0, x > 0
        v = rz(-p1) @ z
        c1 = math.atan2(v[2], v[0])         # Ry(c) v = (q, 0, 0)
        out.append((1, h, g, 0, g / 2, c1, p1, 0, 0, z))
        # 2, 4C+2D: a sample setting off bisecting; omega chosen on the Ewald
        # sphere, the detector arm near the beam, the spot's x, y on the flat detector.
        c2, p2 = rng.uniform(-40, 40) * math.pi / 180, rng.uniform(0, 360) * math.pi / 180
        u = ry(c2) @ rz(p2) @ z         # G z1 = z_lab; G = Rz(w) Ry(c) Rz(p)
        # Ewald: |lambda Rz(w) u + y| = 1  <=>  2 (Rz(w) u)_y = -lambda q^2
        r, a = math.hypot(u[0], u[1]), math.atan2(u[1], u[0])
        s = -LAMBDA * q * q / (2 * r)
        if abs(s) > 1:
            continue
        w2 = math.asin(s) - a           # (Rz(w) u)_y = r sin(a + w)
        zl = rz(w2) @ u
        d = LAMBDA * zl + np.array([0, 1.0, 0])
        g2 = math.atan2(-d[0], d[1]) + rng.uniform(-5, 5) * math.pi / 180
        pp = rz(-g2) @ d
        x, y = DIST * pp[0] / pp[1], DIST * pp[2] / pp[1]
        out.append((2, h, g2, 0, w2, c2, p2, x, y, z))
        # 3, NB+0D: z_lab = Rz(-w)... the normal-beam service turns by omega
        # about z: z = Rz(w) z_lab with z_lab = (sin g cos n, cos g cos n - 1, sin n) / lambda.
        n3 = math.asin(z[2] * LAMBDA)
        # |z_lab| fixes g: |z|^2 lambda^2 = 2 - 2 cos g cos n
        cg = (2 - (q * LAMBDA) ** 2) / (2 * math.cos(n3))
        if abs(cg) > 1:
            continue
        g3 = math.acos(cg)
        zlab = np.array([math.sin(g3) * math.cos(n3), cg * math.cos(n3) - 1, math.sin(n3)]) / LAMBDA
        w3 = math.atan2(z[1], z[0]) - math.atan2(zlab[1], zlab[0])
        out.append((3, h, g3, n3, w3, 0, 0, 0, 0, z))
        # 4, NB+2D: the crystal at omega w3 puts z_lab on the Ewald sphere; the
        # detector at gamma and nu, the spot's x, y on the detector.
        d = LAMBDA * zlab + np.array([0, 1.0, 0])
        g4 = math.atan2(-d[0], d[1]) + rng.uniform(-3, 3) * math.pi / 180
        n4 = rng.uniform(-3, 3) * math.pi / 180
        pp = rz(-n4) @ rz(-g4) @ d
        x, y = DIST * pp[0] / pp[1], DIST * pp[2] / pp[1]
        out.append((4, h, g4, n4, 0, 0, 0, x, y, zlab))
    return out


def forward(code, g, n, w, c, p, x, y):
    """The scattering vector of an observation, for the script's own check."""
    yv = np.array([0, 1.0, 0])
    if code == 0:
        return (rz(w) @ ry(c) @ rz(p)).T @ ((rz(2 * w) @ yv - yv) / LAMBDA)
    if code == 1:
        zl = np.array([math.sin(g), math.cos(g) - 1, 0]) / LAMBDA
        return rz(p) @ ry(-c) @ rz(w) @ zl
    pp = np.array([x, DIST, y]) / math.sqrt(x * x + DIST * DIST + y * y)
    if code == 2:
        return (rz(w) @ ry(c) @ rz(p)).T @ ((rz(g) @ pp - yv) / LAMBDA)
    if code == 3:
        zl = np.array([math.sin(g) * math.cos(n), math.cos(g) * math.cos(n) - 1, math.sin(n)]) / LAMBDA
        return rz(w) @ zl
    return (rz(g) @ rz(n) @ pp - yv) / LAMBDA


def lines():
    rng = np.random.default_rng(20261227)
    out = ["W %.6f %.6f" % (LAMBDA, DIST)]
    ub = rotation(rng) @ b_matrix((5.3, 6.7, 7.9, 88, 97, 103))
    out.append("U " + " ".join("%.9e" % v for v in ub.reshape(9)))
    deg = 180 / math.pi
    for code, h, g, n, w, c, p, x, y, z in observations(rng, ub):
        assert np.allclose(forward(code, g, n, w, c, p, x, y), z, rtol=1e-9, atol=1e-9), (code, h)
        out.append("V %d %d %d %d %.9f %.9f %.9f %.9f %.9f %.9f %.9f %.9e %.9e %.9e" %
                   (code, h[0], h[1], h[2], g * deg, n * deg, w * deg, c * deg, p * deg, x, y, z[0], z[1], z[2]))
    for k, (cell, d_min) in enumerate(NODE_CELLS, 1):
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P 1")
        ms = cs.build_miller_set(anomalous_flag=True, d_min=d_min)
        for h in sorted(ms.indices()):
            out.append("L %d %d %d %d" % (k, h[0], h[1], h[2]))
    for k, cell in enumerate(SEARCH_CELLS, 1):
        uc = uctbx.unit_cell(cell)
        nig = uc.niggli_cell()
        system = lattice_symmetry.group(nig, max_delta=5.0).crystal_system()
        ub = rotation(rng) @ b_matrix(cell)
        out.append("C %d %s %s %s" % (k, " ".join("%.6f" % v for v in nig.parameters()), system,
                                      " ".join("%.9e" % v for v in ub.reshape(9))))
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    text = lines()
    if "--check" in sys.argv:
        with open(OUT) as f:
            sys.exit(0 if f.read() == text else 1)
    with open(OUT, "w") as f:
        f.write(text)
