#!/usr/bin/python3
"""Independent magnetic structure factors for the magnetic kernel tests.

For every fixture the magnetic structure-factor vector is formed in
Cartesian axes as
    F = sum_atoms 0.269542 occ f_M(s) exp(-B s^2)
        sum_ops T_j exp(2 pi i [(h R_j).x + h.t_j + s (psi_j + MagPh)]) M_j (f R - i sigma I)
(M_j acting on the components along the unit cell vectors, sigma = eps f s),
and the intensity is the squared modulus of the interaction vector
F - (F.e) e, e the unit scattering vector, times the squared centring factor.
A centric phase keeps only the doubled cosine sums of R. The cell is built
with z along c, y in the bc plane; moments in spherical form are given in
that frame. Writes magnetic_reference.txt beside this script; --check
compares with the committed file.
"""
import sys, os
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "magnetic_reference.txt")

# Signed rotation codes used by the fixtures (entries of the cubic table).
ROT = {1: np.eye(3), 2: np.diag([-1., -1., 1.]), 3: np.diag([-1., 1., -1.]), 4: np.diag([1., -1., -1.])}


def code_matrix(c):
    return np.sign(c) * ROT[abs(c)]


def cell_matrices(cell):
    a, b, c, al, be, ga = cell
    al, be, ga = np.radians([al, be, ga])
    cos_gs = (np.cos(al) * np.cos(be) - np.cos(ga)) / (np.sin(al) * np.sin(be))
    sin_gs = np.sqrt(1 - cos_gs ** 2)
    av = np.array([a * np.sin(be) * sin_gs, -a * np.sin(be) * cos_gs, a * np.cos(be)])
    bv = np.array([0.0, b * np.sin(al), b * np.cos(al)])
    cv = np.array([0.0, 0.0, c])
    A = np.column_stack([av, bv, cv])  # fractional -> Cartesian
    return A


def fixture_intensity(fx, refl):
    A = cell_matrices(fx["cell"])
    units = A / np.linalg.norm(A, axis=0)  # unit cell vectors, Cartesian columns
    Bstar = np.linalg.inv(A).T             # reciprocal vectors as columns
    h = np.array(refl["h"], float)
    hc = Bstar @ h
    s2 = 0.25 * hc @ hc
    e = hc / np.linalg.norm(hc)
    kidx = refl["k"]
    eps = -1.0 if refl.get("chiral") else 1.0
    nvk, hel, equiv = fx["nvk"], fx["hel"], fx["equiv"]
    ops = [(np.array(R, float), np.array(t, float)) for R, t in fx["ops"]]
    codes = [list(c) for c in fx["codes"]]
    shifts = [list(s) for s in fx["shifts"]]
    f, cen = 1.0, fx["cen"]
    if abs(fx["jbt"]) in (10, 15) and cen == 2 and fx.get("anti_centre"):
        n = len(ops)
        ops = ops + [(-R, -t) for R, t in ops]
        codes = codes + [[-c for c in row] for row in codes]
        shifts = shifts + [[0.0] * len(row) for row in shifts]
        f, cen = 0.5, 1
    if abs(fx["jbt"]) in (10, 15) and cen == 2 and fx.get("anti_centre") and hel == 2:
        cen = 1
    if hel == 2 or (nvk != 0 and (hel == 1 or not equiv)):
        f = 0.5
    half = nvk // 2
    s = -1.0 if kidx <= half else (1.0 if not equiv else -1.0)
    sigma = eps * f * s
    F = np.zeros(3, complex)
    for at in fx["atoms"]:
        x = np.array(at["x"], float)
        P = refl.get("P")
        if P is not None and refl.get("t") is not None:
            x = np.array(P, float) @ x + np.array(refl["t"], float)
        if hel == 2:
            mr, mi, chi = at["R"]
            phi_, th_ = at["I"][0], at["I"][1]
            def rz(a):
                a = np.radians(a)
                return np.array([[np.cos(a), -np.sin(a), 0], [np.sin(a), np.cos(a), 0], [0, 0, 1]])
            def ry(a):
                a = np.radians(a)
                return np.array([[np.cos(a), 0, np.sin(a)], [0, 1, 0], [-np.sin(a), 0, np.cos(a)]])
            Rot = rz(phi_) @ ry(th_) @ rz(chi)
            R = np.linalg.solve(units, mr * Rot[:, 0])
            I = np.linalg.solve(units, mi * Rot[:, 1])
        elif at.get("sph"):
            def ax(m, phi, th):
                v = m * np.array([np.sin(np.radians(th)) * np.cos(np.radians(phi)),
                                  np.sin(np.radians(th)) * np.sin(np.radians(phi)), np.cos(np.radians(th))])
                return np.linalg.solve(units, v)
            R = ax(*at["R"])
            I = ax(*at["I"])
        else:
            R = np.array(at["R"], float)
            I = np.array(at["I"], float)
        c = at["ff"]
        fm = c[0] * np.exp(-c[1] * s2) + c[2] * np.exp(-c[3] * s2) + c[4] * np.exp(-c[5] * s2) + c[6]
        scale = 0.134771 if (abs(fx["jbt"]) in (10, 15) and cen == 2) else 0.269542
        w = scale * at["occ"] * fm * np.exp(-at["B"] * s2)
        b = at.get("beta", [0.0] * 6)
        Bm = np.array([[b[0], b[3], b[4]], [b[3], b[1], b[5]], [b[4], b[5], b[2]]])
        hp_all = h if not (refl.get("P") is not None and refl.get("mode") == "T") else np.array(refl["P"], float).T @ h
        Fa = np.zeros(3, complex)
        m = at["mag"] - 1
        for j, (Rj, tj) in enumerate(ops):
            hp = hp_all
            u = hp @ Rj
            M = code_matrix(codes[j][m])
            if refl.get("P") is not None and refl.get("mode") != "T":
                M = M @ np.array(refl["P"], float)
            T = np.exp(-u @ Bm @ u)
            phi = 2 * np.pi * (u @ x + hp @ tj + s * (shifts[j][m] + at["magph"]))
            if cen == 2:
                Fa += 2 * T * np.cos(phi) * (M @ (f * R))
            else:
                Fa += T * np.exp(1j * phi) * (M @ (f * R - 1j * sigma * I))
        F += w * Fa
        h_used = hp_all
    hc = Bstar @ h_used
    e = hc / np.linalg.norm(hc)
    Fc = units @ F
    Fperp = Fc - (e @ Fc) * e
    mult = fx["mult"]
    inten = mult ** 2 * np.real(np.vdot(Fperp, Fperp))
    return s2, inten, mult * F


def isy_intensity(fx, refl):
    A = cell_matrices(fx["cell"])
    units = A / np.linalg.norm(A, axis=0)
    Bstar = np.linalg.inv(A).T
    h = np.array(refl["h"], float)
    Tm = np.eye(3)
    if refl.get("P") is not None:
        if refl.get("mode") == "T":
            h = np.array(refl["P"], float).T @ h
        else:
            Tm = np.array(refl["P"], float)
    s2 = 0.25 * (Bstar @ np.array(refl["h"], float)) @ (Bstar @ np.array(refl["h"], float))
    kidx, nvk, hel, equiv = refl["k"], fx["nvk"], fx["hel"], fx["equiv"]
    wc = 1.0 if nvk == 0 else 0.5 if hel == 1 else 1.0 if equiv else 0.5
    s = -1.0 if kidx <= nvk // 2 else (1.0 if not equiv else -1.0)
    sc = -s if refl.get("chiral") else s
    icomp = fx["icomp"]
    Mv = np.zeros(3, complex)
    for at in fx["atoms"]:
        x = np.array(at["x"], float)
        c = at["ff"]
        fm = c[0] * np.exp(-c[1] * s2) + c[2] * np.exp(-c[3] * s2) + c[4] * np.exp(-c[5] * s2) + c[6]
        Ta = 0.269542 * at["occ"] * np.exp(-at["B"] * s2) * fm
        C = list(at["R"]) + list(at["I"]) + list(at["beta"][:3])
        for j, (Rj, tj) in enumerate(fx["ops"]):
            u = h @ np.array(Rj, float)
            phi = 2 * np.pi * (u @ x + h @ np.array(tj, float) + s * at["magph"])
            S = np.zeros(3, complex)
            for b in range(len(icomp)):
                e = (1 - icomp[b]) - 1j * s * icomp[b]
                br, bi = fx["basis"][j][b]
                S += wc * C[b] * e * (np.array(br) - 1j * sc * np.array(bi))
            Mv += Ta * np.exp(1j * phi) * (Tm @ S)
    hc = Bstar @ h
    e = hc / np.linalg.norm(hc)
    Fc = units @ Mv
    Fperp = Fc - (e @ Fc) * e
    return s2, fx["mult"] ** 2 * np.real(np.vdot(Fperp, Fperp)), fx["mult"] * Mv


def fixtures():
    mono = [5.0, 6.0, 7.0, 90.0, 100.0, 90.0]
    ops4 = [(np.eye(3), [0, 0, 0]), (np.diag([-1, 1, -1]), [0, 0.5, 0]),
            (-np.eye(3), [0, 0, 0]), (np.diag([1, -1, 1]), [0, 0.5, 0])]
    ff_fe = [0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044]
    ff_mn = [0.4198, 14.2829, 0.6054, 5.4689, 0.9241, -0.0088, -0.9498]
    out = []
    afm = dict(name="afm", cell=mono, jbt=1, nvk=1, hel=0, equiv=1, cen=1, mult=1.0, ops=ops4,
               codes=[[1, 1], [3, -3], [-1, 1], [-3, 3]], shifts=[[0, 0], [0, 0.25], [0, 0], [0, 0.5]],
               atoms=[dict(x=[0.1, 0.2, 0.3], B=0.4, occ=0.5, R=[2.0, 0.5, -1.0], I=[0.0, 0.0, 0.0], magph=0.1,
                           mag=1, ff=ff_fe, beta=[0.002, 0.003, 0.001, 0.0005, 0.0002, -0.0003]),
                      dict(x=[0.6, 0.25, 0.8], B=0.3, occ=1.0, R=[-1.0, 1.5, 0.5], I=[0.0, 0.0, 0.0], magph=0.0,
                           mag=2, ff=ff_mn)])
    afm_refl = [dict(h=[0.5, 0, 0], k=1), dict(h=[0.5, 1, 0], k=1), dict(h=[1.5, 1, 2], k=1),
                dict(h=[-0.5, 2, 1], k=1), dict(h=[2.5, 0, -3], k=1)]
    out.append((afm, afm_refl))
    helix = dict(name="helix", cell=[4.0, 4.0, 9.0, 90.0, 90.0, 120.0], jbt=1, nvk=1, hel=0, equiv=0, cen=1,
                 mult=1.0, ops=[(np.eye(3), [0, 0, 0])], codes=[[1]], shifts=[[0]],
                 atoms=[dict(x=[0, 0, 0], B=0.0, occ=1.0, R=[2.0, 0.0, 0.0], I=[1.0, 2.0, 0.0], magph=0.0, mag=1,
                             ff=[0, 0, 0, 0, 0, 0, 1.0])])
    helix_refl = [dict(h=[0, 0, 0.3], k=1), dict(h=[1, 0, 0.3], k=1), dict(h=[1, 1, 1.3], k=1),
                  dict(h=[1, 0, 0.3], k=1, chiral=True), dict(h=[0, 1, -0.7], k=1)]
    out.append((helix, helix_refl))
    sph = dict(name="spherical", cell=mono, jbt=-1, nvk=1, hel=0, equiv=0, cen=1, mult=2.0, ops=ops4,
               codes=[[1], [3], [-1], [-3]], shifts=[[0], [0.25], [0], [0]],
               atoms=[dict(x=[0.12, 0.3, 0.45], B=0.2, occ=0.9, R=[3.0, 30.0, 60.0], I=[1.5, 120.0, 80.0],
                           magph=0.2, mag=1, ff=ff_fe, sph=True)])
    sph_refl = [dict(h=[0.3, 0, 0.1], k=1), dict(h=[1.3, 1, 0.1], k=1), dict(h=[0.3, 2, -1.9], k=1, chiral=True)]
    out.append((sph, sph_refl))
    helix2 = dict(name="hel2", cell=mono, jbt=-1, nvk=1, hel=2, equiv=1, cen=1, mult=1.0, ops=ops4,
                  codes=[[1], [3], [-1], [-3]], shifts=[[0], [0.25], [0], [0]],
                  atoms=[dict(x=[0.12, 0.3, 0.45], B=0.2, occ=0.9, R=[3.0, 1.5, 20.0], I=[40.0, 70.0, 5.0],
                              magph=0.2, mag=1, ff=ff_fe)])
    out.append((helix2, [dict(h=[0.5, 0, 0], k=1), dict(h=[0.5, 1, 2], k=1), dict(h=[1.5, 2, -1], k=1, chiral=True)]))
    rng = np.random.default_rng(7)
    basis = [[(list(np.round(rng.uniform(-1, 1, 3), 3)), list(np.round(rng.uniform(-1, 1, 3), 3))) for b in range(3)]
             for j in range(4)]
    isy = dict(name="basis", cell=mono, jbt=1, nvk=1, hel=0, equiv=0, cen=1, mult=1.0, ops=ops4, isy=True,
               codes=[[1], [1], [1], [1]], shifts=[[0], [0], [0], [0]], icomp=[0, 1, 0], basis=basis,
               atoms=[dict(x=[0.12, 0.3, 0.45], B=0.2, occ=0.9, R=[1.5, -0.7, 0.4], I=[0, 0, 0], magph=0.15,
                           mag=1, ff=ff_fe, beta=[0, 0, 0, 0, 0, 0]),
                      dict(x=[0.62, 0.1, 0.05], B=0.3, occ=1.0, R=[0.5, 1.2, -0.3], I=[0, 0, 0], magph=0.0,
                           mag=1, ff=ff_mn, beta=[0, 0, 0, 0, 0, 0])])
    out.append((isy, [dict(h=[0.3, 0, 0.1], k=1), dict(h=[1.3, 1, 0.1], k=1, chiral=True),
                      dict(h=[0.3, 2, -1.9], k=1, P=[[-1, 0, 0], [0, 1, 0], [0, 0, -1]], mode="N"),
                      dict(h=[0.3, 2, -1.9], k=1, P=[[-1, 0, 0], [0, 1, 0], [0, 0, -1]], mode="T")]))
    P = [[-1, 0, 0], [0, 1, 0], [0, 0, -1]]  # a lattice symmetry of the monoclinic cell
    dom = dict(afm, name="domains")
    dom_refl = [dict(h=[0.5, 1, 0], k=1, P=P, mode="N"), dict(h=[0.5, 1, 0], k=1, P=P, mode="T"),
                dict(h=[1.5, 1, 2], k=1, P=P, t=[0.1, 0.0, 0.25], mode="N"),
                dict(h=[1.5, 1, 2], k=1, P=P, t=[0.1, 0.0, 0.25], mode="T")]
    out.append((dom, dom_refl))
    centric = dict(afm, name="centric", cen=2, ops=ops4[:2], codes=afm["codes"][:2], shifts=afm["shifts"][:2])
    out.append((centric, afm_refl[:3]))
    anti = dict(afm, name="anti_centre", jbt=10, nvk=0, cen=2, anti_centre=True, ops=ops4[:2],
                codes=afm["codes"][:2], shifts=afm["shifts"][:2])
    out.append((anti, [dict(h=[1, 0, 0], k=0), dict(h=[1, 1, 2], k=0), dict(h=[0, 1, 3], k=0)]))
    return out


def fmt(v):
    return "%.10e" % v


def render():
    lines = []
    for fx, refls in fixtures():
        sets = len(fx["codes"][0])
        lines.append("fixture %s" % fx["name"])
        lines.append("cell " + " ".join("%g" % v for v in fx["cell"]))
        lines.append("phase %d %d %d %d %d %g %d %d" % (fx["jbt"], fx["nvk"], fx["hel"], fx["equiv"], fx["cen"],
                                                      fx["mult"], 1 if fx.get("anti_centre") else 0, sets))
        lines.append("ops %d" % len(fx["ops"]))
        for (R, t), c, sh in zip(fx["ops"], fx["codes"], fx["shifts"]):
            R = np.array(R, int)
            lines.append(" ".join(str(v) for v in R.flatten()) + " " + " ".join("%g" % v for v in t) + " " +
                         " ".join(str(v) for v in c) + " " + " ".join("%g" % v for v in sh))
        if fx.get("isy"):
            lines.append("isy %d " % len(fx["icomp"]) + " ".join(str(v) for v in fx["icomp"]))
            for j in range(len(fx["ops"])):
                for br, bi in fx["basis"][j]:
                    lines.append(" ".join("%g" % v for v in list(br) + list(bi)))
        lines.append("atoms %d" % len(fx["atoms"]))
        for at in fx["atoms"]:
            b = at.get("beta", [0.0] * 6)
            lines.append("%d %d " % (at["mag"], 1 if at.get("sph") else 0) +
                         " ".join("%.10g" % v for v in list(at["x"]) + [at["B"], at["occ"], at["magph"]] +
                                  list(at["R"]) + list(at["I"]) + list(b) + list(at["ff"])))
        lines.append("refls %d" % len(refls))
        for refl in refls:
            s2, inten, F = (isy_intensity if fx.get("isy") else fixture_intensity)(fx, refl)
            h = refl["h"]
            P = np.array(refl.get("P", np.zeros((3, 3))), int)
            t = refl.get("t", [0.0, 0.0, 0.0])
            lines.append("%s %s %s %d %d %d %d %s %s %s %s %s %s" % (
                fmt(h[0]), fmt(h[1]), fmt(h[2]), refl["k"], 1 if refl.get("chiral") else 0,
                1 if "P" in refl else 0, 1 if "t" in refl else 0, refl.get("mode", "N"),
                " ".join(str(v) for v in P.flatten()), " ".join("%g" % v for v in t),
                fmt(s2), fmt(inten), " ".join(fmt(x) for c in F for x in (c.real, c.imag))))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    text = render()
    if "--check" in sys.argv:
        sys.exit(0 if open(OUT).read() == text else 1)
    open(OUT, "w").write(text)
