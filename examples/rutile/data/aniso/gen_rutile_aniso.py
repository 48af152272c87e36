#!/usr/bin/python3
"""Generator of the anisotropic rutile case: a constant-wavelength neutron
pattern of rutile, TiO2, whose atoms carry anisotropic displacement
parameters, simulated from the textbook formulas (numpy; not by the
refinement program), and the control file that refines the betas from
isotropic starting values under the site-symmetry constraints that the
program finds itself (Aut 1, every beta code 1.0).

The model, for every reflection h of the full sphere, one by one:
  Y(2t) = bkg(2t) + S sum_h |F(h)|^2 LP(t_h) PV(2t - 2t_h - zero)
  F(h)  = sum over the 6 atoms of the cell b exp(-h' beta_j h) exp(2 pi i h.x_j),
          beta_j = R beta R' for the atom at R x + t (its site's tensor carried by
          the operator), b the bound coherent length (Neutron News 3 (1992) 26,
          cctbx neutron_news_1992) in 1e-12 cm;
  LP    = 1 / (2 sin^2 t cos t) (neutrons: no polarisation);
  PV    = eta L + (1 - eta) G of unit area, H^2 = U tan^2 t + V tan t + W, cut
          at |x| > Wdt H as the program does;
  bkg   = B0 + B1 q + B2 q^2, q = 2t/Bkpos - 1.
Counts are Poisson deviates of the model from a fixed seed (numpy).

Writes, beside this script: rutile_aniso.dat, rutile_aniso.pcr and truth.txt
(the refined names with the truth, a tolerance and the largest deviation in
sigmas).
    /usr/bin/python3 gen_rutile_aniso.py            # rewrites the files
    /usr/bin/python3 gen_rutile_aniso.py --check    # compares with them (status 1 on a difference)
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))

LAMBDA = 1.5
A, C, X_O = 4.5937, 2.9587, 0.3048
# beta11 = beta22, beta33, beta12 (beta13 = beta23 = 0 on both sites).
BETA_TI = (0.0060, 0.0100, -0.0008)
BETA_O = (0.0065, 0.0113, -0.0023)
SCALE, ETA, U, V, W, ZERO = 43.0, 0.5, 0.08, -0.15, 0.10, 0.02
BKPOS, BKG = 80.0, (200.0, -30.0, 10.0)
WDT = 10.0
THMIN, STEP, THMAX = 10.0, 0.05, 150.0
SEED = 1


def lengths():
    from cctbx.eltbx import neutron
    return {e: neutron.neutron_news_1992_table(e).bound_coh_scatt_length().real / 10.0 for e in ("Ti", "O")}


def p42mnm_operators():
    """The 16 operators of P 42/m n m (International Tables Vol. A, No. 136)."""
    half = np.array([0.5, 0.5, 0.5])
    base = [(((1, 0, 0), (0, 1, 0), (0, 0, 1)), (0, 0, 0)), (((-1, 0, 0), (0, -1, 0), (0, 0, 1)), (0, 0, 0)),
            (((0, -1, 0), (1, 0, 0), (0, 0, 1)), half), (((0, 1, 0), (-1, 0, 0), (0, 0, 1)), half),
            (((-1, 0, 0), (0, 1, 0), (0, 0, -1)), half), (((1, 0, 0), (0, -1, 0), (0, 0, -1)), half),
            (((0, 1, 0), (1, 0, 0), (0, 0, -1)), (0, 0, 0)), (((0, -1, 0), (-1, 0, 0), (0, 0, -1)), (0, 0, 0))]
    ops = []
    for r, t in base:
        R, t = np.array(r, dtype=float), np.array(t, dtype=float)
        ops += [(R, t), (-R, -t)]
    return ops


def tensor(b11, b33, b12):
    return np.array([[b11, b12, 0.0], [b12, b11, 0.0], [0.0, 0.0, b33]])


def cell_atoms(x, beta):
    """The atoms of the orbit of x with their tensors; every operator that
    maps the site onto itself must leave its tensor unchanged."""
    sites = []
    for R, t in p42mnm_operators():
        y, b = np.mod(R @ x + t, 1.0), R @ beta @ R.T
        for s, bs in sites:
            if np.allclose(np.mod(y - s + 0.5, 1.0) - 0.5, 0.0, atol=1e-9):
                assert np.allclose(b, bs, atol=1e-12), "the tensor breaks the site symmetry"
                break
        else:
            sites.append((y, b))
    return sites


def reflections():
    n = 8
    h = np.array([(i, j, k) for i in range(-n, n + 1) for j in range(-n, n + 1) for k in range(-5, 6)], dtype=float)
    inv_d2 = (h[:, 0] ** 2 + h[:, 1] ** 2) / A ** 2 + h[:, 2] ** 2 / C ** 2
    keep = (inv_d2 > 0) & (LAMBDA * np.sqrt(inv_d2) / 2.0 < np.sin(np.radians(80.0)))
    h, inv_d2 = h[keep], inv_d2[keep]
    b = lengths()
    atoms = [(b["Ti"], cell_atoms(np.zeros(3), tensor(*BETA_TI))),
             (b["O"], cell_atoms(np.array([X_O, X_O, 0.0]), tensor(*BETA_O)))]
    assert len(atoms[0][1]) == 2 and len(atoms[1][1]) == 4
    F = np.zeros(len(h), dtype=complex)
    for length, sites in atoms:
        for x, beta in sites:
            F += length * np.exp(-np.einsum("ni,ij,nj->n", h, beta, h)) * np.exp(2j * np.pi * (h @ x))
    f2 = np.abs(F) ** 2
    strong = f2 > 1e-9 * f2.max()
    return inv_d2[strong], f2[strong]


def model(x):
    inv_d2, f2 = reflections()
    y = np.zeros_like(x)
    theta = np.arcsin(LAMBDA * np.sqrt(inv_d2) / 2.0)
    tt = np.tan(theta)
    H = np.sqrt(U * tt ** 2 + V * tt + W)
    lp = 1.0 / (2.0 * np.sin(theta) ** 2 * np.cos(theta))
    for p, h, a in zip(np.degrees(2.0 * theta) + ZERO, H, SCALE * f2 * lp):
        d = x - p
        g = 2.0 / h * np.sqrt(np.log(2.0) / np.pi) * np.exp(-4.0 * np.log(2.0) * (d / h) ** 2)
        lor = 2.0 / (np.pi * h) / (1.0 + 4.0 * (d / h) ** 2)
        y += np.where(np.abs(d) <= WDT * h, a * (ETA * lor + (1.0 - ETA) * g), 0.0)
    q = x / BKPOS - 1.0
    return y + BKG[0] + BKG[1] * q + BKG[2] * q ** 2


def f(v, w, d):
    return "%*.*f" % (w, d, v)


def control_file():
    """The starting job: the cell +0.05 %, x(O) 0.300, the betas isotropic
    and about 30 % off (beta11 = beta22 = 0.0045, beta33 = 0.0075, beta12 = 0
    for both atoms), scale x 0.8, zero 0, U, V, W, eta and the background as
    the truth; Aut 1 numbers the codes 1.0."""
    t = ["Rutile TiO2, neutrons 1.5 A, anisotropic displacements: refined from isotropic betas",
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
         "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1",
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
         "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0",
         "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR",
         f(LAMBDA, 9, 6) + f(LAMBDA, 9, 6) + "  0.00000" + f(BKPOS, 9, 3) + f(WDT, 8, 4)
         + "  0.0000  0.0000    0.00    0.0000  0.0000",
         "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0",
         " 30  0.05  1.00  1.00  1.00  1.00" + f(THMIN, 11, 4) + f(STEP, 11, 6) + f(THMAX, 11, 4) + "   0.000   0.000",
         "!",
         "       0    !Number of refined parameters",
         "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE",
         "  0.00000    1.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0",
         "!   Background coefficients",
         "".join(f(b, 9, 3) for b in BKG) + "    0.000    0.000    0.000",
         "     1.00     1.00     1.00     0.00     0.00     0.00",
         "!" + "-" * 79,
         "Rutile TiO2",
         "!",
         "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
         "   2   0   0 0.0 0.0 0.0   0   0   0   0   0          0.000   0   5   0",
         "!",
         "P 42/m n m                <--Space group symbol",
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
         "!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes"]
    for label, typ, x, occ, xcode in (("Ti", "TI", (0.0, 0.0, 0.0), 0.125, (0, 0, 0)),
                                      ("O", "O", (0.300, 0.300, 0.0), 0.25, (1, 1, 0))):
        t.append("%-7s%-5s" % (label, typ) + "".join(f(v, 9, 5) for v in x) + f(0.0, 9, 5) + f(occ, 10, 5)
                 + "   0   0   2    0")
        t.append("            " + "".join(f(v, 9, 2) for v in xcode) + f(0.0, 9, 2) + f(0.0, 10, 2))
        t.append("    " + "".join(f(v, 9, 5) for v in (0.0045, 0.0045, 0.0075, 0.0, 0.0)) + f(0.0, 10, 5))
        t.append("    " + "".join(f(v, 9, 2) for v in (1, 1, 1, 1, 1)) + f(1, 10, 2))
    t += ["!-------> Profile Parameters for Pattern #  1",
          "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
          f(SCALE * 0.8, 9, 4) + f(ETA, 9, 4) + "   0.0000   0.0000   0.0000   0.0000       0",
          "     1.00     1.00     0.00     0.00     0.00     0.00",
          "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model",
          f(U, 9, 4) + f(V, 9, 4) + f(W, 9, 4) + "   0.0000   0.0000   0.0000   0.0000    0",
          "     1.00     1.00     1.00     0.00     0.00     0.00     0.00",
          "!     a          b         c        alpha      beta       gamma      #Cell Info",
          f(A * 1.0005, 11, 6) + f(A * 1.0005, 11, 6) + f(C * 1.0005, 11, 6) + "  90.000000  90.000000  90.000000",
          "     1.00     1.00     1.00     0.00     0.00     0.00",
          "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L",
          "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
          "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
          "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot",
          f(THMIN, 12, 3) + f(THMAX, 12, 3) + "       1"]
    return "\n".join(t) + "\n"


def files():
    x = THMIN + STEP * np.arange(int(round((THMAX - THMIN) / STEP)) + 1)
    counts = np.random.default_rng(SEED).poisson(model(x))
    lines = ["XYDATA", "TITLE Rutile TiO2, neutrons 1.5 A, anisotropic displacements, simulated counts",
             "COMM  Poisson counts around the model of gen_rutile_aniso.py (textbook formulas)",
             "COMM  columns: 2theta, counts, sigma = sqrt(max(counts, 1))", "COMM"]
    lines += ["%10.4f%10d%10.3f" % (xi, c, np.sqrt(max(c, 1))) for xi, c in zip(x, counts)]
    # The betas within 3 sigma of the truth, the other values within 4 sigma
    # and their tolerance; the background coefficients within their
    # tolerance alone (weights 1/counts pull a level of N counts down by
    # about one count).
    rows = [("bet11_Ti_ph1", BETA_TI[0], 3e-3, 3), ("bet33_Ti_ph1", BETA_TI[1], 3e-3, 3),
            ("bet12_Ti_ph1", BETA_TI[2], 3e-3, 3), ("bet11_O_ph1", BETA_O[0], 3e-3, 3),
            ("bet33_O_ph1", BETA_O[1], 3e-3, 3), ("bet12_O_ph1", BETA_O[2], 3e-3, 3),
            ("X_O_ph1", X_O, 1.5e-3, 4), ("Zero_pat1", ZERO, 0.01, 4), ("Scale_ph1_pat1", SCALE, 0.03 * SCALE, 4),
            ("EtaPV_ph1_pat1", ETA, 0.05, 4), ("U-Cagl_ph1_pat1", U, 0.3 * U, 4),
            ("V-Cagl_ph1_pat1", V, 0.3 * abs(V), 4), ("W-Cagl_ph1_pat1", W, 0.3 * W, 4),
            ("Cell_A_ph1_pat1", A, 3e-4, 4), ("Cell_C_ph1_pat1", C, 3e-4, 4), ("Bck_0_pat1", BKG[0], 0.02 * BKG[0], 0),
            ("Bck_1_pat1", BKG[1], 0.1 * abs(BKG[1]), 0), ("Bck_2_pat1", BKG[2], 0.5 * abs(BKG[2]), 0)]
    truth = "".join("%-18s %14.7g %12.5g %3d\n" % r for r in rows)
    return {"rutile_aniso.dat": "\n".join(lines) + "\n", "rutile_aniso.pcr": control_file(),
            "truth.txt": "# The truth of rutile_aniso.dat (gen_rutile_aniso.py): listing name, value, tolerance,\n"
                         "# the largest deviation in sigmas (0: the tolerance alone); the job's cycle limit.\n"
                         "NCY 30\n" + truth}


def main():
    out = files()
    if "--check" in sys.argv:
        bad = [n for n, t in out.items() if not os.path.exists(os.path.join(HERE, n)) or open(os.path.join(HERE, n)).read() != t]
        for n in bad:
            print("differs:", n)
        sys.exit(1 if bad else 0)
    for n, t in out.items():
        with open(os.path.join(HERE, n), "w") as fh:
            fh.write(t)
    print("gen_rutile_aniso: wrote", ", ".join(sorted(out)))


if __name__ == "__main__":
    main()
