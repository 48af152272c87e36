#!/usr/bin/python3
"""Reference values of the optimiser's cost terms, from cctbx structure
factors and numpy sums, on the structure of the structure-search example
(P 21 21 21, a = 5.6, b = 7.3, c = 8.9; Zn, S, O, U_iso 0.01; X-rays, it1992,
no anomalous terms).

Writes, beside this script:
  zso_f.hkl, zso_f2.hkl   h k l |F| (or F^2) sigma of the true structure, d >= 1
  zso_groups.hkl          h k l value sigma code: runs of 1 to 3 reflections
                          (in order of sin(theta)/lambda), the last line of a
                          run holding the group's sum of |F|, the others 0
  zso.spr                 a profile of 90 points (2theta 10..100, lambda 1.54)
                          with Gaussian contributions of the reflections
  cost_reference.txt      per random configuration: the nine coordinates and
                          C0, C1, C7 (F^2, F and groups), C10 for the three
                          WEIGHT kinds and none; the restraint costs C2, C3,
                          C4 of one configuration; C9 of a Si-O structure.
--check compares with the committed files.

Scales as the optimiser forms them: C0 = 100 sum|Fo - s Fc^2| / sum Fo with
s = sum Fo / sum Fc^2; C1 and C7 the same with Fc; the profile
S(p) = sum contrib Fc^2, s = sum yobs / sum S, ycal = s S(p).
"""
import io
import math
import os
import sys

import numpy as np
from cctbx import crystal, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
CELL = (5.6, 7.3, 8.9, 90, 90, 90)
LABELS = [("Zn1", "Zn"), ("S1", "S"), ("O1", "O")]
TRUE = [(0.12, 0.31, 0.07), (0.41, 0.18, 0.33), (0.27, 0.62, 0.21)]
U_ISO = 0.01
LAMBDA = 1.54
# P 21 21 21 in the library's order of operators.
OPS = [(np.eye(3), np.zeros(3)),
       (np.diag([1, -1, -1]), np.array([0.5, 0.5, 0.0])),
       (np.diag([-1, 1, -1]), np.array([0.0, 0.5, 0.5])),
       (np.diag([-1, -1, 1]), np.array([0.5, 0.0, 0.5]))]
M = np.diag(CELL[:3])


def f_calc(sites, labels=LABELS):
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P 21 21 21")
    scs = [xray.scatterer(label=l, site=x, u=U_ISO, scattering_type=t) for (l, t), x in zip(labels, sites)]
    xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(scs))
    xs.scattering_type_registry(table="it1992")
    f = xs.structure_factors(d_min=1.0, algorithm="direct").f_calc().sort(by_value="resolution")
    s = np.array(list(f.unit_cell().d_star_sq(f.indices()))) ** 0.5 / 2
    return list(f.indices()), np.abs(np.array(list(f.data()))), s


def place(x, code):
    """The point of atom x under a symmetry code (op, (ta, tb, tc))."""
    if code is None:
        return np.array(x)
    op, t = code
    r, tr = OPS[op - 1]
    return r @ np.array(x) + tr + np.array(t)


def dihedral(p1, p2, p3, p4):
    b1, b2, b3 = p2 - p1, p3 - p2, p4 - p3
    n1, n2 = np.cross(b1, b2), np.cross(b2, b3)
    m1 = np.cross(n1, b2 / np.linalg.norm(b2))
    return math.degrees(math.atan2(np.dot(m1, n2), np.dot(n1, n2)))


def main():
    hkl, fo, s = f_calc(TRUE)
    n = len(hkl)
    out = {}
    buf = io.StringIO()
    for h, v in zip(hkl, fo):
        buf.write("%4d%4d%4d%12.4f%10.4f\n" % (h[0], h[1], h[2], v, 0.02 * v + 0.01))
    out["zso_f.hkl"] = buf.getvalue()
    buf = io.StringIO()
    for h, v in zip(hkl, fo):
        buf.write("%4d%4d%4d%14.4f%12.4f\n" % (h[0], h[1], h[2], v * v, 0.04 * v * v + 0.1))
    out["zso_f2.hkl"] = buf.getvalue()
    fo_f = np.array([float("%.4f" % v) for v in fo])
    fo_f2 = np.array([float("%.4f" % (v * v)) for v in fo])

    # Groups of 1, 2, 3 reflections in turn.
    rng = np.random.default_rng(20261228)
    groups, i, size = [], 0, 1
    while i < n:
        groups.append(list(range(i, min(n, i + size))))
        i += size
        size = size % 3 + 1
    buf = io.StringIO()
    gobs = []
    for g in groups:
        total = float("%.4f" % sum(fo[k] for k in g))
        gobs.append(total)
        for k in g[:-1]:
            h = hkl[k]
            buf.write("%4d%4d%4d%12.4f%10.4f%4d\n" % (h[0], h[1], h[2], 0.0, 0.0, 1))
        h = hkl[g[-1]]
        buf.write("%4d%4d%4d%12.4f%10.4f%4d\n" % (h[0], h[1], h[2], total, 0.02 * total + 0.01, 1))
    out["zso_groups.hkl"] = buf.getvalue()
    gobs = np.array(gobs)

    # Profile: Gaussian peaks (fwhm 0.4 degrees) times the multiplicity.
    two_theta = np.degrees(2 * np.arcsin(np.clip(LAMBDA * s, 0, 1)))
    mult = np.array([4 if (h[0] and h[1] and h[2]) else 2 for h in hkl], float)  # Laue mmm, Friedel merged
    xs_ = np.linspace(10.0, 100.0, 90)
    sig = 0.4 / 2.3548
    pts = []
    for p, x in enumerate(xs_):
        near = [k for k in range(n) if abs(two_theta[k] - x) < 1.2]
        if not near:
            near = [int(np.argmin(np.abs(two_theta - x)))]
        k1, k2 = min(near), max(near)
        contrib = [float("%.4f" % (mult[k] * math.exp(-0.5 * ((two_theta[k] - x) / sig) ** 2) * 10))
                   for k in range(k1, k2 + 1)]
        pts.append((k1 + 1, k2 + 1, contrib, x))
    ytrue = np.array([sum(c * fo[k1 - 1 + j] ** 2 for j, c in enumerate(cs)) for k1, _, cs, _ in pts])
    yobs = np.array([float("%.3f" % (y / 100.0 + 20.0 + rng.normal(0, 1.0))) for y in ytrue])
    sigma2 = np.array([float("%.3f" % (abs(y) + 1.0)) for y in yobs])
    buf = io.StringIO()
    buf.write(" Profile of the Zn-S-O structure (Gaussian peaks)\n")
    buf.write("%8d%8d  2theta\n" % (len(pts), n))
    buf.write(" head line 3\n head line 4\n")
    for p, ((k1, k2, cs, x), y, s2) in enumerate(zip(pts, yobs, sigma2)):
        buf.write("%6d%6d%6d%6d%12.3f%12.3f%12.3f%12.3f%10.4f\n" % (p + 1, p + 1, k1, k2, y, s2, 0.0, 20.0, x))
        for j in range(0, len(cs), 8):
            buf.write(" " * 24 + "".join("%12.4f" % c for c in cs[j:j + 8]) + "\n")
    out["zso.spr"] = buf.getvalue()
    npar = 9

    def profile(fc):
        sp = np.array([sum(c * fc[k1 - 1 + j] ** 2 for j, c in enumerate(cs)) for k1, _, cs, _ in pts])
        sc = yobs.sum() / sp.sum()
        ycal = sc * sp
        r = {"none": 100 * np.abs(yobs - ycal).sum() / yobs.sum()}
        r["w0"] = ((yobs - ycal) ** 2 / sigma2).sum() / (len(pts) - npar)
        r["w1"] = ((yobs - ycal) ** 2 / sigma2.mean()).sum() / (len(pts) - npar)
        m = (yobs + 2 * ycal) / 3
        r["w2"] = ((yobs - ycal) ** 2 / (0.04 * m * m + sigma2)).sum() / (len(pts) - npar)
        return r

    ref = io.StringIO()
    ref.write("# config x(Zn1) y z x(S1) y z x(O1) y z | C0 C1 C7 | C10: none w0 w1 w2\n")
    for c in range(5):
        x = rng.random(9)
        if c == 0:
            x = np.array(TRUE).ravel() + rng.normal(0, 0.01, 9)
        x = np.round(x, 5)
        sites = [tuple(x[0:3]), tuple(x[3:6]), tuple(x[6:9])]
        _, fc, _ = f_calc(sites)
        s0 = fo_f2.sum() / (fc ** 2).sum()
        c0 = 100 * np.abs(fo_f2 - s0 * fc ** 2).sum() / fo_f2.sum()
        s1 = fo_f.sum() / fc.sum()
        c1 = 100 * np.abs(fo_f - s1 * fc).sum() / fo_f.sum()
        s7 = gobs.sum() / fc.sum()
        c7 = 100 * np.abs(gobs - s7 * np.array([fc[g].sum() for g in groups])).sum() / gobs.sum()
        pr = profile(fc)
        ref.write("config " + " ".join("%.5f" % v for v in x) +
                  " | %.6e %.6e %.6e | %.6e %.6e %.6e %.6e\n" % (c0, c1, c7, pr["none"], pr["w0"], pr["w1"], pr["w2"]))

    # Restraints on the true structure: DFIX, AFIX, TFIX with symmetry codes.
    X = {l: np.array(x) for (l, _), x in zip(LABELS, TRUE)}
    dfix = [(2.10, 0.02, "Zn1", "O1", None), (1.50, 0.01, "S1", "O1", (2, (0, 0, 0))),
            (3.00, 0.05, "Zn1", "S1", (3, (0, 0, 1)))]
    afix = [(109.5, 0.5, "O1", "S1", None, "O1", (3, (0, -1, 0))), (95.0, 1.0, "Zn1", "O1", (4, (0, 1, 0)), "S1", None)]
    tfix = [(60.0, 1.0, "Zn1", "S1", None, "O1", (2, (0, 0, 0)), "Zn1", (4, (1, 0, 0)))]
    c2 = sum(((d - np.linalg.norm(M @ (place(X[b], cb) - X[a]))) / sg) ** 2 for d, sg, a, b, cb in dfix)
    c3 = 0.0
    for ang, sg, a, b, cb, c_, cc in afix:
        u, v = M @ (X[a] - place(X[b], cb)), M @ (place(X[c_], cc) - place(X[b], cb))
        calc = math.degrees(math.acos(np.dot(u, v) / np.linalg.norm(u) / np.linalg.norm(v)))
        c3 += ((ang - calc) / sg) ** 2
    c4 = 0.0
    tors = []
    for ang, sg, a, b, cb, c_, cc, d, cd in tfix:
        calc = dihedral(M @ X[a], M @ place(X[b], cb), M @ place(X[c_], cc), M @ place(X[d], cd))
        tors.append(calc)
        c4 += ((ang - calc) / sg) ** 2
    ref.write("restraints C2 C3 C4 torsion %.6e %.6e %.6e %.6f\n" % (c2, c3, c4, tors[0]))

    # Anti-bump: Si-O relation dmin 1.5, power 6, over every pair within 3.2.
    si = [("Si1", (0.11, 0.23, 0.37)), ("O1", (0.31, 0.12, 0.45)), ("O2", (0.05, 0.47, 0.29))]
    t = [np.array([i, j, k]) for i in range(-2, 3) for j in range(-2, 3) for k in range(-2, 3)]
    c9 = 0.0
    for _, xi in si:
        for _, xj in si:
            for r, tr in OPS:
                y = r @ np.array(xj) + tr
                for tt in t:
                    d = np.linalg.norm(M @ (y + tt - np.array(xi)))
                    if 0.001 < d <= 3.2:
                        c9 += (1.5 / d) ** 6
    ref.write("anti_bump C9 %.6e\n" % c9)
    out["cost_reference.txt"] = ref.getvalue()

    if "--check" in sys.argv[1:]:
        bad = [k for k, v in out.items() if open(os.path.join(HERE, k)).read() != v]
        if bad:
            print("differ:", " ".join(bad))
            return 1
        print("reference files reproduced")
        return 0
    for k, v in out.items():
        with open(os.path.join(HERE, k), "w") as fh:
            fh.write(v)
    return 0


if __name__ == "__main__":
    sys.exit(main())
