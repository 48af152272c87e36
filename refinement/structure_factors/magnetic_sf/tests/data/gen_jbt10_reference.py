#!/usr/bin/python3
"""Independent nuclear and magnetic structure factors of phases described by
a magnetic space group, for the tests of the combined kernel.

Every operator (R, t, theta) of the group moves each atom to R x + t and its
moment (Cartesian) to theta det(R) A R A^-1 m, A the columns of the lattice
vectors in the program's Cartesian frame (z along c, y in the bc plane).
    F_N(h) = sum_atoms sum_ops (f0 + f' + i f'') occ exp(-B s^2)
             exp(-h'^T beta h') exp(2 pi i h.(R x + t))
    F_M(h) = sum_atoms sum_ops 0.269542 occ f_M(s) exp(-B s^2)
             exp(-h'^T beta h') exp(2 pi i h.(R x + t)) m_op
with h' = h R. The nuclear value is (|F(h)|^2 + |F(-h)|^2)/2, or |F(h)|^2
for the Bijvoet form; the magnetic value is |F_M - (F_M.e) e|^2 (only the
real part for a centric phase), e the unit scattering vector. A domain
matrix T turns each moment into A T A^-1 m (mode N), with a translation the
positions into T x + t too; mode T scatters at h T. F_M is written in
components along the unit cell vectors. The nuclear part of the first
fixture is also summed by cctbx (direct summation) and must agree.

Writes jbt10_reference.txt beside this script; --check compares with the
committed file.
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "jbt10_reference.txt")
BOHR = 0.26954200863838196


def cell_matrix(cell):
    a, b, c, al, be, ga = cell
    al, be, ga = np.radians([al, be, ga])
    cos_gs = (np.cos(al) * np.cos(be) - np.cos(ga)) / (np.sin(al) * np.sin(be))
    sin_gs = np.sqrt(1 - cos_gs ** 2)
    av = np.array([a * np.sin(be) * sin_gs, -a * np.sin(be) * cos_gs, a * np.cos(be)])
    bv = np.array([0.0, b * np.sin(al), b * np.cos(al)])
    cv = np.array([0.0, 0.0, c])
    return np.column_stack([av, bv, cv])


def expand(gens, centrings):
    """The group's operators: the point operators times every (anti)centring."""
    ops = []
    for tr, th_c in centrings:
        for R, t, th in gens:
            ops.append((np.array(R, int), (np.array(t, float) + np.array(tr, float)) % 1.0, th * th_c))
    return ops


def c2m_prime():
    """C 2'/m' in a monoclinic (b unique) cell: 1, 2y', -1, my' with C centring."""
    E = np.eye(3, dtype=int)
    two = np.diag([-1, 1, -1])
    gens = [(E, [0, 0, 0], 1), (two, [0, 0, 0], -1), (-E, [0, 0, 0], 1), (-two, [0, 0, 0], -1)]
    return expand(gens, [([0, 0, 0], 1), ([0.5, 0.5, 0], 1)])


def pc_group():
    """P_c m' m 2' (acentric): 1, 2z', mx, my' with the anti-translation (0, 0, 1/2)'."""
    E = np.eye(3, dtype=int)
    gens = [(E, [0, 0, 0], 1), (np.diag([-1, -1, 1]), [0, 0, 0], -1), (np.diag([-1, 1, 1]), [0.5, 0, 0], 1),
            (np.diag([1, -1, 1]), [0.5, 0, 0], -1)]
    return expand(gens, [([0, 0, 0], 1), ([0, 0, 0.5], -1)])


def mag_matrix(R, th):
    return (th * int(round(np.linalg.det(R)))) * R


def atom_moment_cart(fx, at, A):
    units = A / np.linalg.norm(A, axis=0)
    if fx["jbt"] == 10:
        return units @ np.array(at["m"], float)
    M, phi, th = at["m"]
    phi, th = np.radians(phi), np.radians(th)
    return M * np.array([np.sin(th) * np.cos(phi), np.sin(th) * np.sin(phi), np.cos(th)])


def compute(fx, refl):
    A = cell_matrix(fx["cell"])
    Ainv = np.linalg.inv(A)
    units = A / np.linalg.norm(A, axis=0)
    Bstar = Ainv.T
    h0 = np.array(refl["h"], float)
    P = np.array(refl["P"], float) if "P" in refl else None
    mode = refl.get("mode", "N")
    h = h0 @ P if (P is not None and mode == "T") else h0
    hc = Bstar @ h
    s2 = 0.25 * hc @ hc
    e = hc / np.linalg.norm(hc)
    ihkl = refl["ihkl"]
    cen = fx["cen"]
    FN_p = 0j
    FN_m = 0j
    FM = np.zeros(3, complex)
    for at in fx["atoms"]:
        x = np.array(at["x"], float)
        if P is not None and "t" in refl:
            x = P @ x + np.array(refl["t"], float)
        beta = np.array(at["beta"], float)
        Bm = np.array([[beta[0], beta[3], beta[4]], [beta[3], beta[1], beta[5]], [beta[4], beta[5], beta[2]]])
        tiso = np.exp(-at["B"] * s2)
        a1, b1, a2, b2, a3, b3, a4, b4, c = at["fn"]
        f0 = a1 * np.exp(-b1 * s2) + a2 * np.exp(-b2 * s2) + a3 * np.exp(-b3 * s2) + a4 * np.exp(-b4 * s2) + c
        f = (f0 + at["fp"] + 1j * at["fpp"]) * at["occ"] * tiso
        mA, ma, mB, mb, mC, mc, mD = at["fm"]
        fm = mA * np.exp(-ma * s2) + mB * np.exp(-mb * s2) + mC * np.exp(-mc * s2) + mD
        pm = BOHR * at["occ"] * tiso * fm
        mcart = atom_moment_cart(fx, at, A)
        if P is not None and mode != "T":
            mcart = A @ P @ Ainv @ mcart
        magnetic = at["nt"] in (1, 3)
        for R, t, th in fx["ops"]:
            hp = h @ R
            Tg = np.exp(-hp @ Bm @ hp)
            xg = R @ x + t
            ph = 2 * np.pi * (h @ xg)
            FN_p += f * Tg * np.exp(1j * ph)
            FN_m += f * Tg * np.exp(-1j * ph)
            if magnetic:
                mg = th * int(round(np.linalg.det(R))) * (A @ R @ Ainv @ mcart)
                FM += pm * Tg * np.exp(1j * ph) * mg
    nuclear = ihkl in (0, 2) and not fx.get("mag_only")
    if cen == 2:
        # Centric: the sine sums are not formed; the cosine sums stand.
        FN_p = FN_m = (FN_p + FN_m) / 2
    if nuclear:
        if fx["irf"] == 4:
            In = abs(FN_p) ** 2
        else:
            In = 0.5 * (abs(FN_p) ** 2 + abs(FN_m) ** 2)
        Aq, Bq = FN_p.real, FN_p.imag
    else:
        In, Aq, Bq = 0.0, 0.0, 0.0
    if ihkl != 0:
        perp_r = FM.real - (FM.real @ e) * e
        perp_i = FM.imag - (FM.imag @ e) * e
        Im = perp_r @ perp_r + (perp_i @ perp_i if cen == 1 else 0.0)
        Fu = np.linalg.solve(units, FM.real) + 1j * np.linalg.solve(units, FM.imag)
    else:
        Im = 0.0
        Fu = np.zeros(3, complex)
    return s2, In, Im, Fu, Aq, Bq


def cctbx_nuclear(fx, refls):
    """|F(h)|^2 of the nuclear structure by cctbx direct summation."""
    try:
        from cctbx import crystal, sgtbx, xray, miller
        from cctbx.array_family import flex
        from cctbx.eltbx import xray_scattering
    except ImportError:
        return None
    from fractions import Fraction
    group = sgtbx.space_group()
    for R, t, th in fx["ops"]:
        terms = []
        for i in range(3):
            txt = ""
            for j, name in enumerate("xyz"):
                if R[i][j]:
                    txt += ("+" if R[i][j] > 0 else "-") + name
            if t[i]:
                txt += "+" + str(Fraction(float(t[i])).limit_denominator(12))
            terms.append(txt.lstrip("+"))
        group.expand_smx(sgtbx.rt_mx(",".join(terms)))
    sym = crystal.symmetry(unit_cell=tuple(fx["cell"]), space_group=group)
    scatterers = flex.xray_scatterer()
    reg = {}
    for i, at in enumerate(fx["atoms"]):
        name = "Q%d" % i
        a1, b1, a2, b2, a3, b3, a4, b4, c = at["fn"]
        reg[name] = xray_scattering.gaussian([a1, a2, a3, a4], [b1, b2, b3, b4], c)
        if any(at["beta"]):
            assert at["B"] == 0.0
            u = tuple(v / (2 * np.pi ** 2) for v in at["beta"])  # u_star, same order as the betas
        else:
            u = at["B"] / (8 * np.pi ** 2)
        sc = xray.scatterer(label=name, site=tuple(at["x"]), u=u, occupancy=at["occ"],
                            scattering_type=name, fp=at["fp"], fdp=at["fpp"])
        scatterers.append(sc)
    xs = xray.structure(crystal_symmetry=sym, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict=reg)
    idx = flex.miller_index([tuple(int(v) for v in r["h"]) for r in refls])
    ms = miller.set(sym, idx, anomalous_flag=True)
    f = ms.structure_factors_from_scatterers(xray_structure=xs, algorithm="direct").f_calc()
    # cctbx weights a scatterer by its site multiplicity over the group order;
    # every atom here is in a general position, so the sums agree.
    return [abs(v) ** 2 for v in f.data()]


FIXTURES = [
    {
        "name": "c2m_jbt10",
        "cell": [7.1, 5.3, 6.2, 90.0, 104.0, 90.0],
        "jbt": 10, "cen": 1, "mult": 2.0, "irf": 0,
        "ops": c2m_prime(),
        "atoms": [
            {"nt": 1, "x": [0.11, 0.23, 0.37], "B": 0.4, "occ": 1.0, "m": [1.2, -0.7, 2.1],
             "beta": [0, 0, 0, 0, 0, 0], "fn": [3.1, 12.0, 2.2, 4.1, 1.0, 0.5, 0.4, 30.0, 0.3], "fp": 0.25,
             "fpp": 0.4, "fm": [0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044]},
            {"nt": 0, "x": [0.31, 0.17, 0.82], "B": 0.6, "occ": 0.8, "m": [0, 0, 0],
             "beta": [0, 0, 0, 0, 0, 0], "fn": [2.0, 8.0, 1.5, 3.0, 0.8, 0.6, 0.2, 20.0, 0.1], "fp": -0.3,
             "fpp": 0.9, "fm": [0, 0, 0, 0, 0, 0, 0]},
            {"nt": 3, "x": [0.41, 0.07, 0.66], "B": 0.0, "occ": 0.9, "m": [-0.5, 1.6, 0.3],
             "beta": [0.004, 0.006, 0.005, 0.001, -0.0008, 0.0005],
             "fn": [1.2, 10.0, 0.9, 2.0, 0.3, 0.4, 0.1, 15.0, 0.05], "fp": 0.1, "fpp": 0.2,
             "fm": [0.4198, 14.2829, 0.6054, 5.4689, 0.9241, -0.0088, -0.9498]},
        ],
        "refls": [
            {"h": [1, 1, 0], "ihkl": 2}, {"h": [2, 0, 1], "ihkl": 2}, {"h": [1, 3, -2], "ihkl": 2},
            {"h": [0, 2, 3], "ihkl": 0}, {"h": [3, 1, 1], "ihkl": 1}, {"h": [-1, 1, 2], "ihkl": 2},
            {"h": [2, 2, -1], "ihkl": 2, "P": [[0, 1, 0], [1, 0, 0], [0, 0, -1]], "mode": "N"},
            {"h": [2, 2, -1], "ihkl": 2, "P": [[-1, 0, 0], [0, 1, 0], [0, 0, -1]], "mode": "N",
             "t": [0.1, 0.0, 0.25]},
            {"h": [1, 1, 2], "ihkl": 2, "P": [[-1, 0, 0], [0, 1, 0], [0, 0, -1]], "mode": "T"},
        ],
    },
    {
        "name": "pc_jbt-10",
        "cell": [5.0, 6.0, 8.0, 90.0, 90.0, 90.0],
        "jbt": -10, "cen": 1, "mult": 2.0, "irf": 4,
        "ops": pc_group(),
        "atoms": [
            {"nt": 1, "x": [0.12, 0.27, 0.09], "B": 0.3, "occ": 1.0, "m": [2.5, 30.0, 60.0],
             "beta": [0, 0, 0, 0, 0, 0], "fn": [0, 0, 0, 0, 0, 0, 0, 0, 0], "fp": 0.945, "fpp": 0.0,
             "fm": [0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044]},
            {"nt": 3, "x": [0.62, 0.14, 0.31], "B": 0.2, "occ": 0.7, "m": [1.5, -40.0, 110.0],
             "beta": [0.003, 0.002, 0.001, 0.0004, 0.0, -0.0002], "fn": [0, 0, 0, 0, 0, 0, 0, 0, 0],
             "fp": 0.58, "fpp": 0.0, "fm": [0.4198, 14.2829, 0.6054, 5.4689, 0.9241, -0.0088, -0.9498]},
            {"nt": 0, "x": [0.33, 0.71, 0.42], "B": 0.5, "occ": 1.0, "m": [0, 0, 0],
             "beta": [0, 0, 0, 0, 0, 0], "fn": [0, 0, 0, 0, 0, 0, 0, 0, 0], "fp": 0.58, "fpp": 0.0,
             "fm": [0, 0, 0, 0, 0, 0, 0]},
        ],
        "refls": [
            {"h": [1, 0, 1], "ihkl": 1}, {"h": [1, 2, 3], "ihkl": 1}, {"h": [2, 1, 0], "ihkl": 2},
            {"h": [0, 1, 2], "ihkl": 2}, {"h": [1, 1, 1], "ihkl": 2}, {"h": [2, 3, 4], "ihkl": 0},
        ],
    },
    {
        "name": "c2m_centric",
        "cell": [7.1, 5.3, 6.2, 90.0, 104.0, 90.0],
        "jbt": 10, "cen": 2, "mult": 4.0, "irf": 0,
        "ops": c2m_prime(),
        "atoms": None,  # those of the first fixture
        "refls": [{"h": [1, 1, 0], "ihkl": 2}, {"h": [2, 0, 1], "ihkl": 2}, {"h": [1, 3, -2], "ihkl": 2}],
    },
]
FIXTURES[2]["atoms"] = FIXTURES[0]["atoms"]


def fmt(v):
    return "%.12e" % v


def render():
    lines = []
    for fx in FIXTURES:
        lines.append("fixture %s" % fx["name"])
        lines.append("cell " + " ".join("%g" % v for v in fx["cell"]))
        lines.append("phase %d %d %g %d" % (fx["jbt"], fx["cen"], fx["mult"], fx["irf"]))
        lines.append("ops %d" % len(fx["ops"]))
        for R, t, th in fx["ops"]:
            M = mag_matrix(R, th)
            lines.append(" ".join(str(v) for v in R.flatten()) + " " + " ".join("%g" % v for v in t) + " " +
                         " ".join(str(v) for v in M.flatten()))
        lines.append("atoms %d" % len(fx["atoms"]))
        for at in fx["atoms"]:
            vals = list(at["x"]) + [at["B"], at["occ"]] + list(at["m"]) + list(at["beta"]) + list(at["fn"]) + \
                [at["fp"], at["fpp"]] + list(at["fm"])
            lines.append("%d " % at["nt"] + " ".join("%.10g" % v for v in vals))
        lines.append("refls %d" % len(fx["refls"]))
        ref_cctbx = cctbx_nuclear(fx, fx["refls"]) if fx["name"] == "c2m_jbt10" else None
        for i, refl in enumerate(fx["refls"]):
            s2, In, Im, Fu, Aq, Bq = compute(fx, refl)
            if ref_cctbx is not None and refl["ihkl"] in (0, 2) and "P" not in refl:
                # The Friedel average from cctbx's F(h) and F(-h).
                other = cctbx_nuclear(fx, [{"h": [-v for v in refl["h"]]}])[0]
                avg = 0.5 * (ref_cctbx[i] + other)
                assert abs(avg - In) <= 1e-9 * max(1.0, In), (fx["name"], refl["h"], avg, In)
            P = np.array(refl.get("P", np.zeros((3, 3))), int)
            t = refl.get("t", [0.0, 0.0, 0.0])
            lines.append("%g %g %g %d %d %s %s %d %s %s %s %s %s %s %s" % (
                refl["h"][0], refl["h"][1], refl["h"][2], refl["ihkl"], 1 if "P" in refl else 0,
                refl.get("mode", "N"), " ".join(str(v) for v in P.flatten()), 1 if "t" in refl else 0,
                " ".join("%g" % v for v in t), fmt(s2), fmt(In), fmt(Im),
                " ".join(fmt(x) for c in Fu for x in (c.real, c.imag)), fmt(Aq), fmt(Bq)))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    text = render()
    if "--check" in sys.argv:
        sys.exit(0 if open(OUT).read() == text else 1)
    open(OUT, "w").write(text)
