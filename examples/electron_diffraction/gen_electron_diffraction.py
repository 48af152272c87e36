#!/usr/bin/python3
"""Generator of the electron-diffraction example: a powder pattern of
zincite, ZnO (wurtzite type), taken with 200 kV electrons, simulated from the
textbook formulas (not by the refinement program), with the job files that
refine and calculate it.

The model, for every reflection h of the full sphere (no multiplicities):
  Y(2t) = bkg(2t) + S sum_h |F(h)|^2 LP(t_h) PV(2t - 2t_h - Zero)
  F(h)  = sum over the 4 atoms of the cell fe(s) exp(-B s^2) exp(2 pi i h.x),
          s = sin(theta)/lambda = 1/(2d), |F|^2 the mean of F(h) and F(-h)
  fe(s) = (Z - fx(s)) / (8 pi^2 a0 s^2): the Mott-Bethe formula
          (International Tables Vol. C, 4.3.1.1) with fx of International
          Tables Vol. C, Table 6.1.1.4 (cctbx it1992) and the Bohr radius
          a0 = 0.529177 A, in A
  LP    = 1/(2 sin^2 t cos t): the Lorentz factor, no polarisation for
          electrons
  PV    = eta L + (1 - eta) G of unit area and FWHM H with
          H^2 = U tan^2 t + V tan t + W, cut at |x| > Wdt H;
  bkg   = B0 + B1 q + B2 q^2, q = 2t/Bkpos - 1;
  lambda = h/sqrt(2 m0 e E (1 + e E/(2 m0 c^2))) for E = 200 kV:
          12.264259/sqrt(E (1 + 0.97847538e-6 E)) A with E in volts.
Counts are Poisson deviates of the model from a fixed seed.

Writes, beside this script: zno_electrons.pcr and zno_electrons.dat (the
job, from perturbed starting values), data/truth.txt (the refined names with
the truth and a tolerance), and data/calc/zno_electrons_calc.pcr with
data/calc/model.txt (the truth calculated by the program, Job 4 with one
cycle and nothing refined, and the model without noise or background at
every point).
    /usr/bin/python3 gen_electron_diffraction.py            # rewrites the files
    /usr/bin/python3 gen_electron_diffraction.py --check    # compares with them (status 1 on a difference)
QV_SEED=n draws the counts from seed n instead (README.md: seeds 1 to 10).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import pattern_model as pm  # noqa: E402  (exits 77 under --check without numpy, scipy or cctbx)
import numpy as np  # noqa: E402

# ---- The truth.
A, C = 3.2498, 5.2066                   # P 63 m c
U_O, B_ZN, B_O = 0.3819, 0.50, 0.70
OCC = 1.0 / 6.0                          # 2b of 12 general positions, as written below
VOLTS = 200.0e3
LAMBDA = round(12.264259 / np.sqrt(VOLTS * (1.0 + 0.97847538e-6 * VOLTS)), 6)
A0 = 0.529177
ZERO = 0.0020
U, V, W, ETA = 0.0, 0.0, 1.2e-4, 0.40
BKPOS, BKG = 1.4, (900.0, -500.0, 250.0)
WDT = 12.0
TMIN, STEP, TMAX = 0.40, 0.001, 2.30
PEAK = 2.0e4
SEED = int(os.environ.get("QV_SEED", "1"))


def electron_factor(symbol, z):
    from cctbx.eltbx import xray_scattering
    g = xray_scattering.it1992(symbol).fetch()
    a, b, c = np.array(g.array_of_a()), np.array(g.array_of_b()), g.c()

    def fe(s2):
        fx = (a[None, :] * np.exp(-b[None, :] * s2[:, None])).sum(axis=1) + c
        return (z - fx) / (8.0 * np.pi ** 2 * A0 * s2)
    return fe


def reflections(a, c, u_o, b_zn, b_o, d_min, d_max):
    atoms = pm.cell_atoms("P 63 m c", [("Zn", (1.0 / 3.0, 2.0 / 3.0, 0.0)), ("O", (1.0 / 3.0, 2.0 / 3.0, u_o))])
    assert len(atoms["Zn"]) == 2 and len(atoms["O"]) == 2
    h = pm.index_box(int(c / d_min) + 1)
    return pm.powder_lines(h, pm.inverse_d2(h, a, a, c, 90.0, 90.0, 120.0),
                           [(atoms["Zn"], b_zn, electron_factor("Zn", 30)), (atoms["O"], b_o, electron_factor("O", 8))],
                           d_min, d_max)


# ---- The control file.

f = pm.fixed


def control_file(title, ncy, npar, v, codes, comments=True):
    def k(name):
        return codes.get(name, 0.0)
    t = [title]
    note = (lambda *lines: t.extend("! " + l for l in lines)) if comments else (lambda *lines: None)
    note("Powder electron diffraction: Job 4 (electrons: the form factors from the X-ray ones by the",
         "Mott-Bethe formula, no polarisation), Npr 5 (pseudo-Voigt), Uni 0 (abscissa 2theta in degrees).")
    t.append("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut")
    t.append("   4   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0")
    t.append("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana")
    t.append("   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0")
    note("The electron wavelength of 200 kV (relativistic), one line, no monochromator.")
    t.extend(pm.single_line_head(LAMBDA, BKPOS, WDT, ncy, TMIN, STEP, TMAX, npar, v["zero"], k("zero")))
    t.extend(pm.background_lines(v["bkg"], k, 9))
    t.extend(pm.phase_lines("Zincite ZnO", 2, 5))
    note("A polar group: z of Zn fixed at 0 fixes the origin along c.")
    t.extend(pm.space_group_lines("P 63 m c"))
    t.append("Zn     ZN     0.33333  0.66667  0.00000" + f(v["b_zn"], 9, 5) + f(OCC, 10, 5) + "   0   0   0    0")
    t.append("                 0.00     0.00     0.00" + f(k("b_zn"), 9, 2) + f(0.0, 10, 2))
    t.append("O      O      0.33333  0.66667" + f(v["u_o"], 9, 5) + f(v["b_o"], 9, 5) + f(OCC, 10, 5)
             + "   0   0   0    0")
    t.append("                 0.00     0.00" + f(k("u_o"), 9, 2) + f(k("b_o"), 9, 2) + f(0.0, 10, 2))
    t.append("!-------> Profile Parameters for Pattern #  1")
    t.extend(pm.pseudo_voigt_lines(v, k, 7, 120.0, TMIN, TMAX))
    return "\n".join(t) + "\n"


TITLE = "Zincite ZnO, powder electron diffraction at 200 kV"
TRUTH = dict(zero=ZERO, bkg=BKG, b_zn=B_ZN, b_o=B_O, u_o=U_O, a=A, c=C, uvw=(U, V, W), eta=ETA)


def files():
    out = {}
    x = pm.scan(TMIN, STEP, TMAX)
    # Every reflection whose peak reaches the range: none lies below 2theta
    # min, and above 2theta max those within the cut of the largest peak
    # (the program generates them too, from 2theta max + Wdt FWHM).
    refl = reflections(A, C, U_O, B_ZN, B_O, pm.d_of_two_theta(LAMBDA, TMAX + 2.0 * WDT * np.sqrt(W)),
                       pm.d_of_two_theta(LAMBDA, TMIN))
    unit = pm.cw_profile(x, refl, LAMBDA, 1.0, ZERO, (U, V, W), ETA, WDT)
    scale, bragg, counts, sigma = pm.simulated_counts(unit, pm.background(x, BKPOS, BKG), PEAK, SEED)
    out["zno_electrons.dat"] = pm.counts_data_file(TITLE, "gen_electron_diffraction.py", "2theta (degrees)", x, counts,
                                                   sigma, xfmt="%10.5f")

    # The starting job: Zero 0, background +20 %, -30 %, +40 %, scale x 0.8,
    # eta 0.55, W x 1.5, a and c +0.02 %, z(O) 0.375, B 1.0; 12 refined
    # parameters. The program makes the Lorentz factors of the reflections
    # once, from the starting cell: at these angles the factor goes as d^2,
    # and a cell 0.1 % off would move the refined scale by 0.2 %, a sigma.
    codes = dict(zero=11, bkg0=21, bkg1=31, bkg2=41, scale=51, eta=61, w=71, a=81, c=91, u_o=101, b_zn=111, b_o=121)
    start = dict(TRUTH, zero=0.0, bkg=(BKG[0] * 1.2, BKG[1] * 0.7, BKG[2] * 1.4), scale=scale * 0.8, eta=0.55,
                 uvw=(U, V, W * 1.5), a=A * 1.0002, c=C * 1.0002, u_o=0.375, b_zn=1.0, b_o=1.0)
    out["zno_electrons.pcr"] = control_file(TITLE + ": the example job, from perturbed starting values", 20,
                                            len(codes), start, codes)
    tol = [("Zero_pat1", ZERO, 5e-4), ("Bck_0_pat1", BKG[0], 0.03 * BKG[0]), ("Bck_1_pat1", BKG[1], 0.1 * abs(BKG[1])),
           ("Bck_2_pat1", BKG[2], 0.3 * BKG[2]), ("Scale_ph1_pat1", scale, 0.03 * scale),
           ("EtaPV_ph1_pat1", ETA, 0.05), ("W-Cagl_ph1_pat1", W, 0.2 * W), ("Cell_A_ph1_pat1", A, 1e-3),
           ("Cell_C_ph1_pat1", C, 1.5e-3), ("Z_O_ph1", U_O, 2e-3), ("Biso_Zn_ph1", B_ZN, 0.15),
           ("Biso_O_ph1", B_O, 0.3)]
    out["data/truth.txt"] = pm.truth_file("gen_electron_diffraction.py", pm.truth_rows(tol), 20)

    # The truth calculated by the program: Job 4 is a refinement, so the
    # calculation is one cycle with nothing refined and no background.
    out["data/calc/zno_electrons_calc.pcr"] = control_file(
        TITLE + ": the truth, calculated", 1, 0, dict(TRUTH, bkg=(0.0, 0.0, 0.0), scale=scale), {}, comments=False)
    out["data/calc/model.txt"] = pm.model_file("gen_electron_diffraction.py: the Bragg part of the model, no noise, "
                                               "no background: 2theta, intensity", x, bragg, xfmt="%10.5f")
    return out


if __name__ == "__main__":
    pm.write_or_check(HERE, files())
