#!/usr/bin/python3
"""Generator of the time-of-flight example: a neutron time-of-flight powder
pattern of rutile, TiO2, in one detector bank at 2theta = 150 degrees,
simulated from the textbook formulas (not by the refinement program), with
the job files that refine and calculate it.

The model, for every reflection h of the full sphere (no multiplicities) of
d-spacing d:
  Y(t) = bkg(t) + S sum_h |F(h)|^2 LP(d) Omega(t - T(d))
  T(d)  = Zero + DIFC d + DIFA d^2              (microseconds)
  F(h)  = sum over the 6 atoms of the cell  b exp(-B s^2) exp(2 pi i h.x),
          s = 1/(2d), b the bound coherent scattering lengths (Sears 1992,
          cctbx neutron_news_1992, in units of 1e-12 cm)
  LP    = sin(theta_bank) d^4                   (the Lorentz factor of a
          fixed-angle time-of-flight bank for data normalised to the
          incident spectrum)
  Omega = back-to-back exponentials of rise alpha = alpha0 + alpha1/d and
          decay beta = beta0 + beta1/d^4, convolved with a pseudo-Voigt whose
          Gaussian variance is sigma^2 = Sig0 + Sig1 d^2 + Sig2 d^4 and whose
          Lorentzian FWHM is gamma = Gam0 + Gam1 d + Gam2 d^2, combined into
          one FWHM H and mixing eta by Thompson, Cox & Hastings
          (pattern_model.back_to_back_pv, checked here against a numerical
          convolution at every run);
  bkg   = B0 + B1 q + B2 q^2, q = t/Bkpos - 1.
Each peak is cut where the refinement program cuts it: from
T - Wdt (ln 4/alpha + H) to T + Wdt (H + ln 4/beta), taken to the nearest
points; every reflection whose position lies between those of the first and
last reflections whose windows reach a point is summed at that point, as the
program sums them. Counts are Poisson deviates of the model from a fixed
seed.

Writes, beside this script: tof_rutile.pcr and tof_rutile.dat (the job,
from perturbed starting values), data/truth.txt (the refined names with the
truth and a tolerance), and data/calc/tof_rutile_calc.pcr with
data/calc/model.txt (the truth calculated by the program, Job -3, and the
model without noise or background at every point).
    /usr/bin/python3 gen_time_of_flight.py            # rewrites the files
    /usr/bin/python3 gen_time_of_flight.py --check    # compares with them (status 1 on a difference)
QV_SEED=n draws the counts from seed n instead (README.md: seeds 1 to 10).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import pattern_model as pm  # noqa: E402  (exits 77 under --check without numpy, scipy or cctbx)
import numpy as np  # noqa: E402

# ---- The truth.
A, C = 4.5937, 2.9587                   # P 42/m n m
X_O, B_TI, B_O = 0.3048, 0.45, 0.60
OCC_TI, OCC_O = 0.125, 0.25             # 2/16 and 4/16 of the general position
ZERO, DIFC, DIFA, BANK = 4.0, 5000.0, -1.5, 150.0
ALPHA0, ALPHA1, BETA0, BETA1 = 0.0, 0.55, 0.025, 0.006
SIG2, SIG1, SIG0 = 0.0, 60.0, 0.0
GAM2, GAM1, GAM0 = 0.0, 3.0, 0.0
BKPOS, BKG = 11000.0, (300.0, -60.0, 30.0)
WDT = 8.0
TMIN, STEP, TMAX = 3500.0, 4.0, 19500.0
PEAK = 2.0e4                             # counts in the strongest peak
SEED = int(os.environ.get("QV_SEED", "1"))


def scattering_length(symbol):
    from cctbx.eltbx import neutron
    return neutron.neutron_news_1992_table(symbol).bound_coh_scatt_length().real / 10.0


def reflections(a, c, x_o, b_ti, b_o, d_min):
    """(d, sum of |F|^2 over the family) of every d above d_min."""
    atoms = pm.cell_atoms("P 42/m n m", [("Ti", (0.0, 0.0, 0.0)), ("O", (x_o, x_o, 0.0))])
    assert len(atoms["Ti"]) == 2 and len(atoms["O"]) == 4
    h = pm.index_box(int(a / d_min) + 1)
    return pm.powder_lines(h, pm.inverse_d2(h, a, a, c), [(atoms["Ti"], b_ti, scattering_length("Ti")),
                                                          (atoms["O"], b_o, scattering_length("O"))], d_min)


def generated_d_min():
    """The smallest d the program generates for this range: TOF-min/DIFC
    lowered by 0.05 to 0.15 A, at least 0.1 A."""
    d0 = TMIN / DIFC
    d0 -= 0.05 if d0 < 0.5 else 0.08 if d0 < 0.6 else 0.1 if d0 < 0.7 else 0.15
    return max(d0, 0.1)


def profile(t, refl, scale, zero, a0, a1, b0, b1, sig, gam):
    """The Bragg part of the model at the points t for the reflections
    (d, |F|^2), each cut as the program cuts it."""
    d, f2 = refl
    pos = zero + DIFC * d + DIFA * d * d
    d0 = generated_d_min()
    keep = (pos >= d0 * DIFC) & (pos <= TMAX)
    d, f2, pos = d[keep], f2[keep], pos[keep]
    order = np.argsort(DIFC * d, kind="stable")
    d, f2, pos = d[order], f2[order], pos[order]
    alpha, beta = a0 + a1 / d, b0 + b1 / d ** 4
    s2 = sig[0] + sig[1] * d ** 2 + sig[2] * d ** 4
    g = gam[0] + gam[1] * d + gam[2] * d ** 2
    H, eta = pm.tch(np.sqrt(8.0 * pm.LN2 * s2), g)
    area = scale * f2 * np.sin(np.radians(BANK / 2.0)) * d ** 4
    # The points each window reaches: nearest points of its two ends.
    n = len(t)
    lo = pos - (np.log(4.0) / alpha + H) * WDT
    hi = pos + (H + np.log(4.0) / beta) * WDT
    j1 = np.clip(np.floor((lo - TMIN) / STEP + 1.5).astype(int), 1, n)
    j2 = np.minimum(np.floor((hi - TMIN) / STEP + 1.5).astype(int), n)
    first = np.zeros(n + 1, dtype=int)
    last = np.zeros(n + 1, dtype=int)
    for i in range(len(d)):
        if j1[i] > j2[i]:
            continue
        sl = slice(j1[i], j2[i] + 1)
        last[sl] = i + 1
        unset = first[sl] == 0
        first[sl][unset] = i + 1
    later = np.nonzero(first[1:] > 1)[0]
    if len(later):
        first[later[0] + 1] = 1  # the first point whose first reflection is not the first
    y = np.zeros(n)
    for i in range(len(d)):
        pts = np.nonzero((first[1:] <= i + 1) & (last[1:] >= i + 1) & (first[1:] > 0))[0]
        if len(pts):
            y[pts] += area[i] * pm.back_to_back_pv(t[pts] - pos[i], alpha[i], beta[i], H[i], eta[i])
    return y


# ---- The control file.

f = pm.fixed


def control_file(title, job, ncy, npar, v, codes, comments=True):
    """The control file of one time-of-flight bank. `v` holds the values,
    `codes` the refinement codewords by name. With `comments` every line a
    user must write is explained above it."""
    def k(name):
        return codes.get(name, 0.0)
    t = [title]
    note = (lambda *lines: t.extend("! " + l for l in lines)) if comments else (lambda *lines: None)
    note("One bank of neutron time-of-flight data, Job -1 (a refinement; -3 would calculate the pattern),",
         "Npr 9 (back-to-back exponentials convolved with a pseudo-Voigt), Uni 1 (abscissa in microseconds),",
         "Res 0: no resolution file, every instrument constant is written here.")
    t.append("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut")
    t.append("%4d   9   1   0   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0" % job)
    note("Ins 10: the data file holds TOF, counts and sigma (XYDATA); Prf 1: a profile file for the plotter.")
    t.append("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana")
    t.append("   0   0   1   0   1   0   0   0   0   1  10   0   0   0   0   0   0")
    note("The instrument line of a time-of-flight pattern: Bkpos (the origin of the background",
         "polynomial, in microseconds), Wdt (each peak is calculated from Wdt*(ln 4/alpha + FWHM) before",
         "its position to Wdt*(FWHM + ln 4/beta) after it) and the absorption-correction type.")
    t.append("!  Bkpos        Wdt    Iabscor")
    t.append(f(BKPOS, 12, 3) + f(WDT, 8, 2) + "%6d" % 2)
    note("The cycle line: NCY, Eps and the relaxation factors, then the TOF range and its step.")
    t.append("!NCY  Eps  R_at  R_an  R_pr  R_gl    TOF-min      <Step>       TOF-max ")
    t.append("%3d  0.10  1.00  1.00  1.00  1.00" % ncy + f(TMIN, 12, 4) + f(STEP, 12, 4) + f(TMAX, 12, 4))
    t.append("!")
    t.append("%8d    !Number of refined parameters" % npar)
    note("The diffractometer constants of the bank, TOF = Zero + Dtt1*d + Dtt2*d^2 (Dtt1 is DIFC, Dtt2 DIFA),",
         "and the bank angle 2theta in degrees (a value of 2.0 or less would be read as 2 sin(theta)).",
         "DIFC is fixed: with the cell refined it cannot be refined as well.")
    t.append("!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank")
    t.append(f(v["zero"], 10, 3) + f(k("zero"), 8, 2) + f(DIFC, 10, 3) + f(0.0, 8, 2) + f(DIFA, 10, 3)
             + f(0.0, 8, 2) + f(BANK, 10, 3) + "    0.00   0")
    note("Background polynomial in (TOF/Bkpos - 1): six coefficients and their codes.")
    t.extend(pm.background_lines(v["bkg"], k, 10))
    t.extend(pm.phase_lines("Rutile TiO2", 2, 9))
    t.extend(pm.space_group_lines("P 42/m n m"))
    t.append("Ti     TI     0.00000  0.00000  0.00000" + f(v["b_ti"], 9, 5) + f(OCC_TI, 10, 5) + "   0   0   0    0")
    t.append("                 0.00     0.00     0.00" + f(k("b_ti"), 9, 2) + f(0.0, 10, 2))
    t.append("O      O    " + f(v["x_o"], 9, 5) + f(v["x_o"], 9, 5) + "  0.00000" + f(v["b_o"], 9, 5) + f(OCC_O, 10, 5)
             + "   0   0   0    0")
    t.append("            " + f(k("x_o"), 9, 2) + f(k("x_o"), 9, 2) + "     0.00" + f(k("b_o"), 9, 2) + f(0.0, 10, 2))
    t.append("!-------> Profile Parameters for Pattern #  1")
    note("Scale, Extinc (extinction), Bov (overall B) and the strain terms.")
    t.append("!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model")
    t.append("%12.5E" % v["scale"] + "   0.0000   0.0000   0.0000   0.0000   0.0000       0")
    t.append(f(k("scale"), 12, 2) + "     0.00     0.00     0.00     0.00     0.00")
    note("The Gaussian variance of a peak, sigma^2 = Sig-0 + Sig-1*d^2 + Sig-2*d^4 (microseconds^2);",
         "Xt, Yt, Z1 and Z0 are further width terms, zero here. The Lorentzian FWHM on the next pair of",
         "lines: gamma = Gam-0 + Gam-1*d + Gam-2*d^2 (microseconds).")
    t.append("!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1         Z0  Size-Model")
    t.append("".join(f(x, 11, 3) for x in (v["sig"][2], v["sig"][1], v["sig"][0])) + "      0.000      0.000"
             "      0.000      0.000   0")
    t.append(f(0.0, 11, 2) + f(k("sig1"), 11, 2) + "       0.00       0.00       0.00       0.00       0.00")
    t.append("!    Gam-2     Gam-1     Gam-0     LStr       LSiz")
    t.append(f(v["gam"][2], 10, 3) + f(v["gam"][1], 10, 3) + f(v["gam"][0], 10, 3) + "     0.000     0.000")
    t.append(f(0.0, 10, 2) + f(k("gam1"), 10, 2) + "      0.00      0.00      0.00")
    t.extend(pm.cell_lines(v, k))
    note("Preferred orientation, then the exponentials of the pulse: the rise alpha = alph0 + alph1/d",
         "and the decay beta = beta0 + beta1/d^4 (per microsecond).")
    t.append("!      Pref1      Pref2        alph0       beta0       alph1       beta1")
    t.append("    0.000000    0.000000" + f(v["a0"], 12, 6) + f(v["b0"], 12, 6) + f(v["a1"], 12, 6) + f(v["b1"], 12, 6))
    t.append("        0.00        0.00" + f(0.0, 12, 2) + f(k("b0"), 12, 2) + f(k("a1"), 12, 2) + f(0.0, 12, 2))
    note("Two absorption-correction coefficients with their codes (none here).")
    t.append("!Absorption correction parameters")
    t.append("   0.00000    0.00   0.00000    0.00            ABS: ABSCOR1  ABSCOR2")
    t.extend(pm.plot_range_lines(TMIN, TMAX))
    return "\n".join(t) + "\n"


TITLE = "Rutile TiO2, neutron time of flight, one bank at 2theta 150 degrees"
TRUTH = dict(zero=ZERO, bkg=BKG, b_ti=B_TI, b_o=B_O, x_o=X_O, a=A, c=C, a0=ALPHA0, a1=ALPHA1, b0=BETA0, b1=BETA1,
             sig=(SIG0, SIG1, SIG2), gam=(GAM0, GAM1, GAM2))


def files():
    pm.check_back_to_back()
    out = {}
    t = pm.scan(TMIN, STEP, TMAX)
    refl = reflections(A, C, X_O, B_TI, B_O, generated_d_min())
    unit = profile(t, refl, 1.0, ZERO, ALPHA0, ALPHA1, BETA0, BETA1, TRUTH["sig"], TRUTH["gam"])
    scale, bragg, counts, sigma = pm.simulated_counts(unit, pm.background(t, BKPOS, BKG), PEAK, SEED)
    out["tof_rutile.dat"] = pm.counts_data_file(TITLE, "gen_time_of_flight.py", "TOF (microseconds)", t, counts, sigma,
                                                xfmt="%10.2f")

    # The starting job: Zero 0, background +20 %, -30 %, +40 %, scale x 0.8,
    # Sig-1 x 1.3, Gam-1 x 0.6, beta0 x 0.85, a and c +0.04 %, x(O) 0.300,
    # B 1.0; 13 refined parameters (the rise of the pulse, alpha, is the
    # instrument's and stays fixed).
    codes = dict(zero=11, bkg0=21, bkg1=31, bkg2=41, scale=51, sig1=61, gam1=71, b0=81, a=91, c=101, x_o=111,
                 b_ti=121, b_o=131)
    start = dict(TRUTH, zero=0.0, bkg=(BKG[0] * 1.2, BKG[1] * 0.7, BKG[2] * 1.4), scale=scale * 0.8,
                 sig=(SIG0, SIG1 * 1.3, SIG2), gam=(GAM0, GAM1 * 0.6, GAM2), b0=BETA0 * 0.85,
                 a=A * 1.0004, c=C * 1.0004, x_o=0.300, b_ti=1.0, b_o=1.0)
    out["tof_rutile.pcr"] = control_file(TITLE + ": the example job, from perturbed starting values", -1, 20,
                                         len(codes), start, codes)
    tol = [("Zero_pat1", ZERO, 1.0), ("Bck_0_pat1", BKG[0], 0.03 * BKG[0]), ("Bck_1_pat1", BKG[1], 0.1 * abs(BKG[1])),
           ("Bck_2_pat1", BKG[2], 0.3 * BKG[2]), ("Scale_ph1_pat1", scale, 0.03 * scale),
           ("Sig-1_ph1_pat1", SIG1, 0.15 * SIG1), ("Gam-1_ph1_pat1", GAM1, 0.3 * GAM1),
           ("Beta0_ph1_pat1", BETA0, 0.1 * BETA0),
           ("Cell_A_ph1_pat1", A, 3e-4), ("Cell_C_ph1_pat1", C, 3e-4), ("X_O_ph1", X_O, 1e-3),
           ("Biso_Ti_ph1", B_TI, 0.1), ("Biso_O_ph1", B_O, 0.1)]
    # The background's pull of about one count is 2 to 4 of its sigmas here.
    out["data/truth.txt"] = pm.truth_file("gen_time_of_flight.py", pm.truth_rows(tol), 20)

    # The truth calculated by the program (Job -3, no background) against the
    # model without noise.
    out["data/calc/tof_rutile_calc.pcr"] = control_file(
        TITLE + ": the truth, calculated", -3, 1, 0, dict(TRUTH, bkg=(0.0, 0.0, 0.0), scale=scale), {},
        comments=False)
    out["data/calc/model.txt"] = pm.model_file("gen_time_of_flight.py: the Bragg part of the model, no noise, "
                                               "no background: TOF, intensity", t, bragg)
    return out


if __name__ == "__main__":
    pm.write_or_check(HERE, files())
