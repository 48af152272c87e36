#!/usr/bin/python3
"""Writes cost_reference.txt: configuration costs of nuclear phases rated
against integrated intensities, evaluated in numpy from the formulas of the
cost and of the nuclear sums, independently of the program:

  F(H) = sum over all operators (R, t) of the group (cctbx's full list, the
         centring and the inversion included) and the atoms of
         occ exp(-B s^2) (f(s) + f') + i f'') T exp(2 pi i (H R x + H t)),
         T = exp(-H' beta H'), H' = H R, f(s) the four Gaussians and c;
  the value of a reflection |F(H)|^2, or (|F(H)|^2 + |F(-H)|^2)/2 when the
  Friedel pairs are averaged;
  groups closed, going down the rows, at the first row with Fo >= 0 (rows
  of code 0 neither add nor close, open rows at the bottom add nothing);
  R = 100 sum |Fo - Fc| / sobs, Fc = sum of Sc|code| F^2 over the group;
  the reduced chi-square sum q (Fo - Fc)^2 / sigma^2 / max(1, Nobs) with
  sigma^2 by Iwg 0 to 3 (3 with q = exp(c s^2), or 1 - exp(c s^2) for a
  negative c);
  the closed-form scale: every Sc multiplied by sobs / sum Sc|code| F^2.

Two phases: P 21 21 21 (acentric; one atom anisotropic, one with f''),
and C m c m (centred and centrosymmetric, only reflections the centring
allows: the program sums the reduced operators and multiplies by its
intensity factor (2 x 2)^2). The reflection rows mix the 24 scale codes,
open rows, code-0 rows and an open bottom row.

The Monte Carlo search on the first phase, its nine coordinates limited
to [0, 1]: the script draws the configurations as the program does (the
xorshift64* source from the seed words (5, 5), 24 bits a draw, one draw a
limited parameter in the walk order x, y, z of atom 1, 2, 3), rates each by
RF2 against all rows (groups closed at Fo >= 0, the observed sum over the
rows with Fo > 0, Nscalef 0) and keeps the three best in strict order:
  MC <configurations> <kept>    then per kept rank  KEPT <RF2> <9 values>

A magnetic phase (Jbt 1) in P 1 21 1 with k = (0.3, 0, 0) in a cubic cell
of 5 A, two atoms with real and imaginary moment parts and MagPh, the
values of its reflections h + k from the kernel's formulas (phases
2 pi (h'R x + h't + s MagPh), the operator sums C and D over the magnetic
matrices, F_R and F_I with f = 1/2 and sigma = epsilon f s, the component
perpendicular to the scattering vector): without domains, with the chiral
fraction 0.25, and with three domains (the identity, a fourfold axis along
c and a threefold axis along [111]), their first populations and, with
chirality, their second ones; the domain matrix P multiplies each magnetic
matrix (M P), or in twin mode the scattering vector (h' = P^T h):
  MAGCASE             then MROW h k l, MATOM x y z B MagPh Rx Ry Rz Ix Iy Iz,
  MFORM A a B b C c D, POP d p1 p2, and  MF2 <variant> <row> <value>

A rigid-body phase (Jbt 4) in P 21 21 21: a free atom with betas and f''
beside a group of three atoms (labels C1 C2 C3) whose internal
coordinates are spherical (rho, vartheta, psi), Cartesian and cylindrical
(rho, phi, z); the first atom holds the group's theta, phi (slots 7, 8),
origin (12-14) and chi (15). The atoms are placed independently of the
program: x = origin + (Rz(phi) Ry(theta) Rz(chi) u) / (a, b, c), u the
internal Cartesian vector; group atoms carry no betas (slots 13-15 of the
first atom are its origin and chi). Their stored x, y, z are 0, so only
the placement gives them a position. The rows and costs as for the other
phases:
  JBT 4    SLOTS label kind v1 .. v18   (in place of ATOM)

Profile points of the acentric phase: cost_points.spr, the profile-points
file of its 36 reflections in seven points of one to five reflections
each, with their weights, yobs and sigma2; each point's ycal is
Sc1 x sum of weight k times the value of reflection NRef1 + k - 1 (the
weights in the order of the file), the cost Rp = 100 sum |yobs - ycal| /
sum yobs, the reduced chi-square of Iwg 0 to 3 over the number of points
(Nre 0), and the closed-form scale on Sc1 alone:
  PYCAL <point> <ycal>    PCOST RP | CHI <iwg> | SCALED <value>    PRATIO r

Layout (one item a line; the program's test reads it):
  CASE name          GROUP symbol    CELL a b c    FRIEDEL 0|1 (1 averaged)
  SPECIES a1 b1 a2 b2 a3 b3 a4 b4 c f' f''
  ATOM x y z B occ b11 b22 b33 b12 b13 b23
  ROW h k l Fo sigma code          (from the top row down)
  SCALES Sc1 .. Sc24    NOBS n MEANVAR v    WGHT a b c d e f    SOBS s
  F2 <row> <value>                 the value of each row
  COST R | CHI <iwg> | CHI3NEG | SCALED <value>   RATIO <sobs / sum>

Run from this folder: /usr/bin/python3 gen_cost_reference.py
(--check compares with the committed files instead: the opt-in regen test).
"""
import os
import sys

try:
    import numpy as np
    from cctbx import sgtbx
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = "cost_reference.txt"
SPECIES = [2.31, 20.84, 1.02, 10.21, 1.59, 0.57, 0.87, 51.65, 0.22, 0.05, 0.0]
HEAVY = [11.28, 0.44, 7.16, 7.98, 3.77, 20.0, 2.0, 70.0, 1.5, -0.3, 1.2]


def full_ops(symbol):
    g = sgtbx.space_group_info(symbol).group()
    R = np.array([op.r().as_double() for op in g.all_ops()]).reshape(-1, 3, 3)
    t = np.array([op.t().as_double() for op in g.all_ops()])
    return R, t


def f_of(sp, s2):
    return sum(sp[2 * q] * np.exp(-sp[2 * q + 1] * s2) for q in range(4)) + sp[8]


def structure_factor(H, atoms, R, t, s2):
    F = 0j
    for x, B, occ, beta, sp in atoms:
        w = occ * np.exp(-B * s2)
        fa = f_of(sp, s2) + sp[9] + 1j * sp[10]
        for Rm, tm in zip(R, t):
            hp = H @ Rm
            b = beta
            T = np.exp(-(b[0] * hp[0] ** 2 + b[1] * hp[1] ** 2 + b[2] * hp[2] ** 2 + 2 * b[3] * hp[0] * hp[1]
                         + 2 * b[4] * hp[0] * hp[2] + 2 * b[5] * hp[1] * hp[2]))
            F += fa * w * T * np.exp(2j * np.pi * (hp @ x + H @ tm))
    return F


def rate(case):
    R, t = full_ops(case["group"])
    cell = np.array(case["cell"])
    f2 = []
    for h, k, l, fo, sig, code in case["rows"]:
        H = np.array([h, k, l], dtype=float)
        s2 = ((H / cell) ** 2).sum() / 4
        Fp = structure_factor(H, case["atoms"], R, t, s2)
        if case["friedel"]:
            Fm = structure_factor(-H, case["atoms"], R, t, s2)
            f2.append((abs(Fp) ** 2 + abs(Fm) ** 2) / 2)
        else:
            f2.append(abs(Fp) ** 2)
    sc = case["scales"]
    groups = []
    acc = 0.0
    for (h, k, l, fo, sig, code), v in zip(case["rows"], f2):
        if code == 0:
            continue
        acc += sc[abs(code) - 1] * v
        if fo >= 0:
            H = np.array([h, k, l], dtype=float)
            s = np.sqrt(((H / cell) ** 2).sum()) / 2
            groups.append((fo, acc, sig, s))
            acc = 0.0
    sobs = case["sobs"]
    costs = [("R", 100 * sum(abs(fo - fc) for fo, fc, _, _ in groups) / sobs)]
    a, b, c, d, e, f = case["wght"]

    def chi(iwg, c):
        total = 0.0
        for fo, fc, sig, s in groups:
            v, q = sig * sig, 1.0
            if iwg == 1:
                v = case["meanvar"]
            elif iwg == 2:
                v += 0.04 * ((fo + 2 * fc) / 3) ** 2
            elif iwg == 3:
                P = f * fo + (1 - f) * fc
                v += d + e * s + (a * P) ** 2 + b * P
                q = np.exp(c * s * s) if c > 1e-4 else (1 - np.exp(c * s * s) if c < -1e-4 else 1.0)
            total += q * (fo - fc) ** 2 / v
        return total / max(1, case["nobs"])

    for iwg in range(4):
        costs.append(("CHI %d" % iwg, chi(iwg, c)))
    costs.append(("CHI3NEG", chi(3, -c)))
    sigma_c = sum(sc[abs(code) - 1] * v for (h, k, l, fo, sig, code), v in zip(case["rows"], f2) if code != 0)
    ratio = sobs / sigma_c
    scaled = 0.0
    acc = 0.0
    for (h, k, l, fo, sig, code), v in zip(case["rows"], f2):
        if code == 0:
            continue
        acc += sc[abs(code) - 1] * ratio * v
        if fo >= 0:
            scaled += abs(fo - acc)
            acc = 0.0
    costs.append(("SCALED", 100 * scaled / sobs))
    return f2, costs, ratio


def rows_for(rng, allowed, n):
    hkl = [(h, k, l) for h in range(0, 5) for k in range(0, 5) for l in range(0, 6)
           if (h or k or l) and allowed(h, k, l)]
    pick = rng.choice(len(hkl), size=n, replace=False)
    rows = []
    for j, p in enumerate(sorted(pick)):
        h, k, l = hkl[p]
        code = int(rng.integers(1, 25))
        if j % 7 == 3:
            code = 0          # neither adds nor closes
        elif j % 5 == 1:
            code = -code      # the sign is ignored
        fo = float(np.round(rng.uniform(5, 400), 2))
        if j % 4 == 2 and j < n - 1:
            fo = -1.0         # open: the next closing row takes it
        sig = float(np.round(rng.uniform(0.5, 8), 2))
        rows.append((h, k, l, fo, sig, code))
    h, k, l, _, sig, code = rows[-1]
    rows[-1] = (h, k, l, -1.0, sig, code or 1)  # an open bottom row adds nothing
    return rows


def cases():
    rng = np.random.default_rng(107)
    out = []
    p212121 = dict(name="p212121", group="P 21 21 21", cell=[5.0, 6.0, 7.0], friedel=0,
                   atoms=[(np.array([0.11, 0.23, 0.37]), 0.4, 1.0, [0] * 6, HEAVY),
                          (np.array([0.31, 0.07, 0.62]), 0.0, 0.8, [0.004, 0.003, 0.002, 0.0005, -0.0004, 0.0003],
                           SPECIES),
                          (np.array([0.73, 0.41, 0.15]), 1.1, 0.5, [0] * 6, SPECIES)],
                   rows=rows_for(rng, lambda h, k, l: True, 36))
    cmcm = dict(name="cmcm", group="C m c m", cell=[4.0, 9.0, 6.5], friedel=1,
                atoms=[(np.array([0.0, 0.17, 0.25]), 0.6, 1.0, [0] * 6, HEAVY),
                       (np.array([0.21, 0.38, 0.07]), 0.9, 1.0, [0] * 6, SPECIES)],
                rows=rows_for(rng, lambda h, k, l: (h + k) % 2 == 0, 30))
    for c in (p212121, cmcm):
        c["scales"] = [float(np.round(rng.uniform(0.5, 3.0), 3)) for _ in range(24)]
        c["nobs"] = 9
        c["meanvar"] = 6.25
        c["wght"] = [0.05, 0.3, 0.8, 0.2, 0.4, 0.3333]
        c["sobs"] = float(sum(r[3] for r in c["rows"] if r[3] >= 0 and r[5] != 0))
        out.append(c)
    out.append(rigid_case())
    return out


def rigid_case():
    rng = np.random.default_rng(1074)
    cell = np.array([5.0, 6.0, 7.0])
    zero = [0.0] * 18

    def slots(**v):
        s = list(zero)
        for k, x in v.items():
            s[int(k[1:]) - 1] = x
        return s

    theta, phi, chi, origin = 0.7, 0.4, 0.25, np.array([0.45, 0.55, 0.2])
    table = [("FE", 0, HEAVY, slots(s1=0.11, s2=0.23, s3=0.37, s4=0.4, s5=1.0, s13=0.004, s14=0.003, s15=0.002,
                                    s16=0.0005, s17=-0.0004, s18=0.0003)),
             ("C1", 0, SPECIES, slots(s4=0.8, s5=1.0, s6=1.0, s7=theta, s8=phi, s9=1.4, s10=0.9, s11=0.3,
                                      s12=origin[0], s13=origin[1], s14=origin[2], s15=chi)),
             ("C2", 1, SPECIES, slots(s4=1.0, s5=0.9, s9=0.3, s10=-1.1, s11=0.8)),
             ("C3", 2, SPECIES, slots(s4=0.6, s5=1.0, s9=1.2, s10=2.0, s11=-0.5))]
    Rz = lambda a: np.array([[np.cos(a), -np.sin(a), 0], [np.sin(a), np.cos(a), 0], [0, 0, 1]])
    Ry = lambda b: np.array([[np.cos(b), 0, np.sin(b)], [0, 1, 0], [-np.sin(b), 0, np.cos(b)]])
    R = Rz(phi) @ Ry(theta) @ Rz(chi)
    atoms = []
    for label, kind, sp, v in table:
        if label == "FE":
            atoms.append((np.array(v[0:3]), v[3], v[4], v[12:18], sp))
            continue
        q = v[8:11]
        if kind == 0:
            u = q[0] * np.array([np.sin(q[1]) * np.cos(q[2]), np.sin(q[1]) * np.sin(q[2]), np.cos(q[1])])
        elif kind == 1:
            u = np.array(q)
        else:
            u = np.array([q[0] * np.cos(q[1]), q[0] * np.sin(q[1]), q[2]])
        atoms.append((origin + (R @ u) / cell, v[3], v[4], [0] * 6, sp))
    c = dict(name="rigid", group="P 21 21 21", cell=list(cell), friedel=0, jbt=4, atoms=atoms, table=table,
             rows=rows_for(rng, lambda h, k, l: True, 30))
    c["scales"] = [float(np.round(rng.uniform(0.5, 3.0), 3)) for _ in range(24)]
    c["nobs"] = 9
    c["meanvar"] = 6.25
    c["wght"] = [0.05, 0.3, 0.8, 0.2, 0.4, 0.3333]
    c["sobs"] = float(sum(r[3] for r in c["rows"] if r[3] >= 0 and r[5] != 0))
    return c


MASK = (1 << 64) - 1


class Xorshift:
    def __init__(self, s1, s2):
        self.state = ((s1 & 0xFFFFFFFF) << 32) | (s2 & 0xFFFFFFFF)

    def uniform(self):
        x = self.state
        x ^= x >> 12
        x ^= (x << 25) & MASK
        x ^= x >> 27
        self.state = x
        r = (x * 0x2545F4914F6CDD1D) & MASK
        return np.float32(r >> 40) * np.float32(2.0 ** -24)


def rf2_all_rows(case, xyz):
    R, t = full_ops(case["group"])
    cell = np.array(case["cell"])
    atoms = [(np.array(x, dtype=float),) + a[1:] for x, a in zip(xyz, case["atoms"])]
    sc = case["scales"]
    res, acc = 0.0, 0.0
    for h, k, l, fo, sig, code in case["rows"]:
        if code == 0:
            continue
        H = np.array([h, k, l], dtype=float)
        s2 = ((H / cell) ** 2).sum() / 4
        acc += sc[abs(code) - 1] * abs(structure_factor(H, atoms, R, t, s2)) ** 2
        if fo >= 0:
            res += abs(fo - acc)
            acc = 0.0
    so = sum(r[3] for r in case["rows"] if r[3] > 0)
    return 100 * res / so


def monte_carlo(case, configurations, kept):
    rng = Xorshift(5, 5)
    best = []
    for _ in range(configurations):
        xyz = [[rng.uniform() for _ in range(3)] for _ in case["atoms"]]
        r = rf2_all_rows(case, xyz)
        k = 0
        while k < len(best) and not best[k][0] > r:
            k += 1
        if k < kept:
            best.insert(k, (r, [v for a in xyz for v in a]))
            del best[kept:]
    return best


MAG_CELL = 5.0
MAG_K = np.array([0.3, 0.0, 0.0])
MAG_OPS = [(np.eye(3), np.zeros(3)), (np.diag([-1.0, 1.0, -1.0]), np.array([0.0, 0.5, 0.0]))]
MAG_ATOMS = [(np.array([0.12, 0.25, 0.31]), 0.3, 0.1, np.array([1.5, -0.5, 2.0]), np.array([0.0, 1.2, -0.4])),
             (np.array([0.61, 0.83, 0.07]), 0.5, 0.35, np.array([-0.7, 1.1, 0.3]), np.array([0.9, 0.0, 0.6]))]
MAG_FORM = [0.4, 12.0, 0.5, 4.0, 0.1, 1.5, 0.02]
MAG_DOMAINS = [(np.eye(3), 0.5, 0.1), (np.array([[0.0, -1, 0], [1, 0, 0], [0, 0, 1]]), 0.2, 0.05),
               (np.array([[0.0, 0, 1], [1, 0, 0], [0, 1, 0]]), 0.05, 0.1)]
MAG_ROWS = [(0, 0, 1), (0, 1, 0), (1, 0, 0), (0, 1, 1), (1, 1, 0), (1, 0, 1), (1, 1, 1), (0, 2, 1), (2, 1, 0),
            (1, 2, 2)]


def magnetic_value(hkl, P=None, twin=False, epsilon=1.0):
    H = np.array(hkl, dtype=float) + MAG_K
    s2 = (H ** 2).sum() / (4 * MAG_CELL ** 2)
    hp = P.T @ H if (P is not None and twin) else H
    f, s = 0.5, 1.0                   # k not equivalent to -k, Nvk 1: half 0, index 1
    sigma = epsilon * f * s
    fm = sum(MAG_FORM[2 * q] * np.exp(-MAG_FORM[2 * q + 1] * s2) for q in range(3)) + MAG_FORM[6]
    FR = np.zeros(3)
    FI = np.zeros(3)
    for x, B, magph, R, I in MAG_ATOMS:
        w = np.exp(-B * s2) * 0.269542 * fm
        C = np.zeros((3, 3))
        D = np.zeros((3, 3))
        for Rj, tj in MAG_OPS:
            M = Rj.copy()               # axial vectors, proper rotations: M = R
            if P is not None and not twin:
                M = M @ P
            phi = 2 * np.pi * ((hp @ Rj) @ x + hp @ tj + s * magph)
            C += np.cos(phi) * M
            D += np.sin(phi) * M
        FR += w * (f * C @ R + sigma * D @ I)
        FI += w * (f * D @ R - sigma * C @ I)
    proj = lambda v: (hp @ v) / MAG_CELL
    return FR @ FR + FI @ FI - 0.25 / s2 * (proj(FR) ** 2 + proj(FI) ** 2)


def magnetic_lines():
    lines = ["MAGCASE"]
    for r in MAG_ROWS:
        lines.append("MROW %d %d %d" % r)
    for x, B, magph, R, I in MAG_ATOMS:
        lines.append("MATOM " + " ".join("%.5f" % v for v in list(x) + [B, magph] + list(R) + list(I)))
    lines.append("MFORM " + " ".join("%.4f" % v for v in MAG_FORM))
    for d, (P, p1, p2) in enumerate(MAG_DOMAINS):
        lines.append("POP %d %.4f %.4f " % (d + 1, p1, p2) + " ".join("%d" % v for v in P.flatten()))
    variants = {
        "plain": lambda h: magnetic_value(h),
        "chiral_fraction": lambda h: 0.75 * magnetic_value(h) + 0.25 * magnetic_value(h, epsilon=-1.0),
    }
    for twin in (False, True):
        for chiral in (False, True):
            def v(h, twin=twin, chiral=chiral):
                total = 0.0
                for P, p1, p2 in MAG_DOMAINS:
                    total += p1 * magnetic_value(h, P, twin)
                    if chiral:
                        total += p2 * magnetic_value(h, P, twin, -1.0)
                return total
            variants["domains%s%s" % ("_twin" if twin else "", "_chiral" if chiral else "")] = v
    for name, v in variants.items():
        for j, h in enumerate(MAG_ROWS):
            lines.append("MF2 %s %d %.10g" % (name, j + 1, v(h)))
    return lines


POINTS = [(1, 3), (4, 4), (5, 9), (10, 12), (13, 20), (21, 30), (31, 36)]


def profile_points(case, f2):
    rng = np.random.default_rng(7)
    sc1 = case["scales"][0]
    a, b, c, d, e, f = case["wght"]
    points = []
    for first, last in POINTS:
        n = last - first + 1
        wts = [float(np.round(rng.uniform(0.1, 2.0), 4)) for _ in range(n)]
        ycal = sc1 * sum(w * f2[first - 1 + k] for k, w in enumerate(wts))
        yobs = float(np.round(ycal * rng.uniform(0.7, 1.3), 2))
        sig2 = float(np.round(rng.uniform(1.0, 50.0), 3))
        points.append((first, last, wts, yobs, sig2, ycal, 10.0 + 5 * len(points)))
    total = sum(p[3] for p in points)
    mean = sum(p[4] for p in points) / len(points)
    costs = [("RP", 100 * sum(abs(p[3] - p[5]) for p in points) / total)]
    for iwg in range(4):
        chi = 0.0
        for _, _, _, yo, s2, yc, _ in points:
            v = s2
            if iwg == 1:
                v = mean
            elif iwg == 2:
                v = s2 + 0.04 * ((yo + 2 * yc) / 3) ** 2
            elif iwg == 3:
                P = f * yo + (1 - f) * yc
                v = s2 + d + (a * P) ** 2 + b * P
            chi += (yo - yc) ** 2 / v
        costs.append(("CHI %d" % iwg, chi / len(points)))
    ratio = total / sum(p[5] for p in points)
    costs.append(("SCALED", 100 * sum(abs(p[3] - ratio * p[5]) for p in points) / total))
    spr = ["Profile points of the acentric reference phase (gen_cost_reference.py)",
           "%d %d" % (len(points), POINTS[-1][1]), "!  points", "!  Nr1 Nr2 first last yobs sigma2 ycal backg 2theta"]
    for k, (first, last, wts, yo, s2, yc, x) in enumerate(points):
        spr.append("%d %d %d %d %.2f %.3f 0.0 1.0 %.2f" % (k + 1, 0, first, last, yo, s2, x))
        for q in range(0, len(wts), 8):
            spr.append(" " * 24 + "".join("%12.4f" % w for w in wts[q:q + 8]))
    lines = ["PYCAL %d %.10g" % (k + 1, p[5]) for k, p in enumerate(points)]
    lines += ["PCOST %s %.10g" % kv for kv in costs] + ["PRATIO %.10g" % ratio]
    return "\n".join(spr) + "\n", lines


def text():
    lines = ["# Generated by gen_cost_reference.py (numpy, cctbx): see its docstring for the layout"]
    for c in cases():
        f2, costs, ratio = rate(c)
        lines.append("CASE %s" % c["name"])
        lines.append("GROUP %s" % c["group"])
        lines.append("CELL %s" % " ".join("%.4f" % x for x in c["cell"]))
        lines.append("FRIEDEL %d" % c["friedel"])
        if c.get("jbt") == 4:
            lines.append("JBT 4")
            for label, kind, sp, v in c["table"]:
                lines.append("SPECIES " + " ".join("%.4f" % x for x in sp))
                lines.append("SLOTS %s %d " % (label, kind) + " ".join("%.5f" % x for x in v))
        else:
            for x, B, occ, beta, sp in c["atoms"]:
                lines.append("SPECIES " + " ".join("%.4f" % v for v in sp))
                lines.append("ATOM " + " ".join("%.5f" % v for v in list(x) + [B, occ] + list(beta)))
        for h, k, l, fo, sig, code in c["rows"]:
            lines.append("ROW %d %d %d %.2f %.2f %d" % (h, k, l, fo, sig, code))
        lines.append("SCALES " + " ".join("%.3f" % v for v in c["scales"]))
        lines.append("NOBS %d" % c["nobs"])
        lines.append("MEANVAR %.4f" % c["meanvar"])
        lines.append("WGHT " + " ".join("%.4f" % v for v in c["wght"]))
        lines.append("SOBS %.2f" % c["sobs"])
        largest = max(abs(v) for v in f2)
        for j, v in enumerate(f2):
            # A row the group forbids sums to rounding noise, which differs
            # from one numpy build to another: it is written as 0.
            lines.append("F2 %d %.10g" % (j + 1, v if abs(v) > 1e-12 * largest else 0.0))
        for key, v in costs:
            lines.append("COST %s %.10g" % (key, v))
        lines.append("RATIO %.10g" % ratio)
        if c["name"] == "p212121":
            spr, plines = profile_points(c, f2)
            lines += plines
            lines.append("MC 30 3")
            for r, v in monte_carlo(c, 30, 3):
                lines.append("KEPT %.10g " % r + " ".join("%.9g" % x for x in v))
    lines += magnetic_lines()
    return "\n".join(lines) + "\n"


def outputs():
    c = cases()[0]
    f2, _, _ = rate(c)
    spr, _ = profile_points(c, f2)
    return {OUT: text(), "cost_points.spr": spr}


if __name__ == "__main__":
    files = outputs()
    if "--check" in sys.argv:
        same = all(open(os.path.join(HERE, f)).read() == t for f, t in files.items())
        print("%s: %s" % (", ".join(files), "reproduced" if same else "differ from the committed files"))
        sys.exit(0 if same else 1)
    for f, t in files.items():
        with open(os.path.join(HERE, f), "w") as out:
            out.write(t)
