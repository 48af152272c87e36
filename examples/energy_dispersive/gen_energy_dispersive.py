#!/usr/bin/python3
"""Generator of the energy-dispersive example: a white-beam X-ray powder
pattern of sellaite, MgF2 (rutile type), taken by one detector at 2theta =
10 degrees, simulated from the textbook formulas (not by the refinement
program), with the job files that refine and calculate it.

The model, for every reflection h of the full sphere (no multiplicities) of
d-spacing d, with s = 1/d:
  Y(E) = bkg(E) + S sum_h |F(h)|^2 d^2 PV(E - E(h))
  E(h)  = Zero + StE1 s + StE2 s^2 (keV), StE1 = hc/(2 sin theta_bank) with
          hc = 12.398419 keV A (Bragg's law at the fixed angle)
  F(h)  = sum over the 6 atoms of the cell (f0(q) + f' + i f'') exp(-B q^2)
          exp(2 pi i h.x), q = sin(theta)/lambda = 1/(2d), |F|^2 the mean of
          F(h) and F(-h); f0 of International Tables Vol. C, Table 6.1.1.4
          (cctbx it1992); f' and f'' of Sasaki (1989) at Mo K-alpha1
          (0.70926 A, cctbx sasaki): the program takes the anomalous terms
          of an energy-dispersive pattern at that wavelength for every energy
          (its wavelength 1.0 falls in the Mo column of its table); for Mg
          and F they change |F|^2 by less than 1 %
  d^2   = the Lorentz factor of a fixed-angle energy scan of data normalised
          to the incident spectrum (no polarisation term)
  PV    = eta L + (1 - eta) G of unit area, FWHM H with
          H^2 = W + V E0 + U E0^2 (E0 = StE1 s), cut at |E - E(h)| > Wdt H;
  bkg   = B0 + B1 q + B2 q^2, q = E/Bkpos - 1.
Counts are Poisson deviates of the model from a fixed seed.

Writes, beside this script: mgf2_ed.pcr and mgf2_ed.dat (the job, from
perturbed starting values), data/truth.txt (the refined names with the
truth and a tolerance), and data/calc/mgf2_ed_calc.pcr with
data/calc/model.txt (the truth calculated by the program, Job 2, and the
model without noise or background at every point).
    /usr/bin/python3 gen_energy_dispersive.py            # rewrites the files
    /usr/bin/python3 gen_energy_dispersive.py --check    # compares with them (status 1 on a difference)
QV_SEED=n draws the counts from seed n instead (README.md: seeds 1 to 10).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import pattern_model as pm  # noqa: E402  (exits 77 under --check without numpy, scipy or cctbx)
import numpy as np  # noqa: E402

# ---- The truth.
A, C = 4.6213, 3.0519                   # P 42/m n m
X_F, B_MG, B_F = 0.3028, 0.45, 0.65
OCC_MG, OCC_F = 0.125, 0.25             # 2/16 and 4/16 of the general position
HC, BANK = 12.398419, 10.0
STE1 = HC / (2.0 * np.sin(np.radians(BANK / 2.0)))
ZERO = 0.05
U, V, W, ETA = 2.0e-5, 0.002, 0.02, 0.30
BKPOS, BKG = 45.0, (400.0, -120.0, 80.0)
WDT = 10.0
EMIN, STEP, EMAX = 12.0, 0.02, 80.0
LAMBDA_MO = 0.70926
PEAK = 2.0e4
SEED = int(os.environ.get("QV_SEED", "1"))


def scattering(symbol):
    from cctbx.eltbx import sasaki, xray_scattering
    g = xray_scattering.it1992(symbol).fetch()
    f = sasaki.table(symbol).at_angstrom(LAMBDA_MO)
    a, b, c = np.array(g.array_of_a()), np.array(g.array_of_b()), g.c()
    fp, fdp = f.fp(), f.fdp()
    return lambda q2: (a[None, :] * np.exp(-b[None, :] * q2[:, None])).sum(axis=1) + c + fp + 1j * fdp


def reflections(a, c, x_f, b_mg, b_f, d_min, d_max):
    """(d, sum of |F|^2 over the family) of every d in [d_min, d_max]."""
    atoms = pm.cell_atoms("P 42/m n m", [("Mg", (0.0, 0.0, 0.0)), ("F", (x_f, x_f, 0.0))])
    assert len(atoms["Mg"]) == 2 and len(atoms["F"]) == 4
    h = pm.index_box(int(a / d_min) + 1)
    return pm.powder_lines(h, pm.inverse_d2(h, a, a, c),
                           [(atoms["Mg"], b_mg, scattering("Mg")), (atoms["F"], b_f, scattering("F"))], d_min, d_max)


def profile(e, refl, scale, zero, uvw, eta):
    d, f2 = refl
    e0 = STE1 / d
    pos = zero + e0
    keep = (pos >= EMIN) & (pos <= EMAX)
    d, f2, e0, pos = d[keep], f2[keep], e0[keep], pos[keep]
    H = np.sqrt(uvw[2] + uvw[1] * e0 + uvw[0] * e0 * e0)
    return pm.pseudo_voigt_peaks(e, pos, H, scale * f2 * d * d, eta, WDT)


# ---- The control file.

f = pm.fixed


def control_file(title, job, ncy, npar, v, codes, comments=True):
    def k(name):
        return codes.get(name, 0.0)
    t = [title]
    note = (lambda *lines: t.extend("! " + l for l in lines)) if comments else (lambda *lines: None)
    note("One energy-dispersive X-ray pattern: Job 0 (X-rays, a refinement; 2 would calculate it), Npr 5",
         "(pseudo-Voigt), Uni 2 (abscissa in keV), Res 0: every instrument constant is written here.")
    t.append("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut")
    t.append("%4d   5   1   0   0   0   0   0   0   0   0   0   0   0   0   2   0   0   0" % job)
    t.append("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana")
    t.append("   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0")
    note("The instrument line of an energy-dispersive pattern: Bkpos (the origin of the background",
         "polynomial, in keV), Wdt (each peak is cut at +-Wdt FWHM) and the absorption-correction type.")
    t.append("!  Bkpos        Wdt    Iabscor")
    t.append(f(BKPOS, 12, 3) + f(WDT, 8, 2) + "%6d" % 2)
    t.append("!NCY  Eps  R_at  R_an  R_pr  R_gl      Emin       <Step>       Emax    ")
    t.append("%3d  0.10  1.00  1.00  1.00  1.00" % ncy + f(EMIN, 11, 4) + f(STEP, 11, 6) + f(EMAX, 11, 4))
    t.append("!")
    t.append("%8d    !Number of refined parameters" % npar)
    note("E = Zero + StE1/d + StE2/d^2 (keV). StE1 0 with no resolution file: the program takes",
         "hc/(2 sin theta) = 12.398419/(2 sin theta) from the detector angle 2theta (degrees) that follows.")
    t.append("!    Zero    Code      StE1    Code      StE2    Code   2ThetaBank")
    t.append(f(v["zero"], 10, 4) + f(k("zero"), 8, 2) + f(0.0, 10, 4) + f(0.0, 8, 2) + f(0.0, 10, 4) + f(0.0, 8, 2)
             + f(BANK, 10, 3) + "    0.00   0")
    t.extend(pm.background_lines(v["bkg"], k, 10))
    t.extend(pm.phase_lines("Sellaite MgF2", 2, 5))
    t.extend(pm.space_group_lines("P 42/m n m"))
    t.append("Mg     MG     0.00000  0.00000  0.00000" + f(v["b_mg"], 9, 5) + f(OCC_MG, 10, 5) + "   0   0   0    0")
    t.append("                 0.00     0.00     0.00" + f(k("b_mg"), 9, 2) + f(0.0, 10, 2))
    t.append("F      F    " + f(v["x_f"], 9, 5) + f(v["x_f"], 9, 5) + "  0.00000" + f(v["b_f"], 9, 5) + f(OCC_F, 10, 5)
             + "   0   0   0    0")
    t.append("            " + f(k("x_f"), 9, 2) + f(k("x_f"), 9, 2) + "     0.00" + f(k("b_f"), 9, 2) + f(0.0, 10, 2))
    t.append("!-------> Profile Parameters for Pattern #  1")
    note("Shape1 is eta of the pseudo-Voigt.")
    profile_lines = pm.pseudo_voigt_lines(v, k, 6, 90.0, EMIN, EMAX)
    t.extend(profile_lines[:3])
    note("The widths of an energy-dispersive pattern: FWHM^2 = W + V*E0 + U*E0^2 (keV^2, E0 = StE1/d).")
    t.extend(profile_lines[3:])
    return "\n".join(t) + "\n"


TITLE = "Sellaite MgF2, energy-dispersive X-rays, detector at 2theta 10 degrees"
TRUTH = dict(zero=ZERO, bkg=BKG, b_mg=B_MG, b_f=B_F, x_f=X_F, a=A, c=C, uvw=(U, V, W), eta=ETA)


def files():
    out = {}
    e = pm.scan(EMIN, STEP, EMAX)
    # The reflections the program generates: d from StE1/Emax to StE1/Emin.
    refl = reflections(A, C, X_F, B_MG, B_F, STE1 / EMAX, STE1 / EMIN)
    unit = profile(e, refl, 1.0, ZERO, (U, V, W), ETA)
    scale, bragg, counts, sigma = pm.simulated_counts(unit, pm.background(e, BKPOS, BKG), PEAK, SEED)
    out["mgf2_ed.dat"] = pm.counts_data_file(TITLE, "gen_energy_dispersive.py", "E (keV)", e, counts, sigma)

    # The starting job: Zero 0, background +20 %, -30 %, +40 %, scale x 0.8,
    # eta 0.45, V x 1.4, W x 0.7, a and c +0.05 %, x(F) 0.300, B 1.0; 13
    # refined parameters (U, the term of the highest energies, stays fixed).
    codes = dict(zero=11, bkg0=21, bkg1=31, bkg2=41, scale=51, eta=61, v=71, w=81, a=91, c=101, x_f=111, b_mg=121,
                 b_f=131)
    start = dict(TRUTH, zero=0.0, bkg=(BKG[0] * 1.2, BKG[1] * 0.7, BKG[2] * 1.4), scale=scale * 0.8, eta=0.45,
                 uvw=(U, V * 1.4, W * 0.7), a=A * 1.0005, c=C * 1.0005, x_f=0.300, b_mg=1.0, b_f=1.0)
    out["mgf2_ed.pcr"] = control_file(TITLE + ": the example job, from perturbed starting values", 0, 20, len(codes),
                                      start, codes)
    tol = [("Zero_pat1", ZERO, 0.02), ("Bck_0_pat1", BKG[0], 0.03 * BKG[0]), ("Bck_1_pat1", BKG[1], 0.1 * abs(BKG[1])),
           ("Bck_2_pat1", BKG[2], 0.3 * BKG[2]), ("Scale_ph1_pat1", scale, 0.03 * scale),
           ("EtaPV_ph1_pat1", ETA, 0.05), ("Sig-1_ph1_pat1", V, 0.2 * V), ("Sig-0_ph1_pat1", W, 0.2 * W),
           ("Cell_A_ph1_pat1", A, 5e-4), ("Cell_C_ph1_pat1", C, 5e-4), ("X_F_ph1", X_F, 1.5e-3),
           ("Biso_Mg_ph1", B_MG, 0.15), ("Biso_F_ph1", B_F, 0.15)]
    out["data/truth.txt"] = pm.truth_file("gen_energy_dispersive.py", pm.truth_rows(tol), 20)

    # The truth calculated by the program (Job 2, no background) against the
    # model without noise.
    out["data/calc/mgf2_ed_calc.pcr"] = control_file(
        TITLE + ": the truth, calculated", 2, 1, 0, dict(TRUTH, bkg=(0.0, 0.0, 0.0), scale=scale), {},
        comments=False)
    out["data/calc/model.txt"] = pm.model_file("gen_energy_dispersive.py: the Bragg part of the model, no noise, "
                                               "no background: E (keV), intensity", e, bragg, xfmt="%10.4f")
    return out


if __name__ == "__main__":
    pm.write_or_check(HERE, files())
