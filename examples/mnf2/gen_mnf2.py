#!/usr/bin/python3
"""Generator of the MnF2 example: a constant-wavelength neutron powder
pattern of the rutile-type antiferromagnet MnF2 (magnetic space group
P4_2'/mnm', BNS 136.499), simulated from the textbook formulas (not by the
refinement program), with the job files that refine it.

The model, for every reflection h of the full sphere (each h on its own):
  Y(2t) = bkg(2t) + S sum_h (|F_N(h)|^2 + |F_M(h)|^2) LP(t_h) PV(2t - 2t_h - zero)
  F_N   = sum over the 6 atoms of the cell  b exp(-B s^2) exp(2 pi i h.x)
  F_M   = p sum over the 2 Mn atoms  f(s) exp(-B s^2) m_perp exp(2 pi i h.x),
          m_perp = m - e (e.m), e the unit scattering vector, p = 0.269542
          (10^-12 cm per Bohr magneton, r_e gamma_n / 2), f = <j0> of Mn2+;
  LP    = 1 / (2 sin^2 t cos t) (no polarisation for neutrons);
  PV    = eta L + (1 - eta) G of unit area and FWHM H, H^2 = U tan^2 t + V tan t + W,
          cut at |x| > Wdt H;
  bkg   = B0 + B1 q + B2 q^2, q = 2t/Bkpos - 1; s = sin t / lambda = 1/(2d).
The Mn moments point along c: +m at (0,0,0), -m at (1/2,1/2,1/2). b: the
bound coherent lengths of cctbx (neutron_news_1992); <j0>: periodictable's
Mn2+ coefficients. Counts are Poisson deviates of the model from a fixed
seed (numpy).

Writes, beside this script: mnf2.dat and mnf2.pcr (the job, the group named
by its database symbol), mnf2_explicit.pcr (the same job with the group's
operator lines), data/truth.txt (the refined names with the truth and a
tolerance), data/mnf2_truth.pcr (the truth calculated, Job 3, with the
reflection file), data/mnf2_modes_truth.pcr and data/mnf2_modes.pcr (the
truth calculated and one cycle from a smaller moment, the phase given by
symmetry modes, Jbt -6) and data/reference_hkl.txt (|F_N|^2 and the magnetic
intensity |F_M|^2 of each reflection of the truth, for the reflection-file
check).
    /usr/bin/python3 gen_mnf2.py            # rewrites the files
    /usr/bin/python3 gen_mnf2.py --check    # compares with them (status 1 on a difference)
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- The truth.
LAMBDA = 2.4000
A, C = 4.8736, 3.3000                 # P4_2/mnm
X_F, B_MN, B_F = 0.30500, 0.40, 0.60
MU = 4.60                             # along c, Bohr magnetons
SCALE = 2.0
ETA, U, V, W = 0.20, 0.1200, -0.1500, 0.1000
ZERO = 0.030
BKPOS, BKG = 80.0, (120.0, -15.0, 10.0)
WDT = 12.0
THMIN, STEP, THMAX = 10.0, 0.05, 150.0
SEED = 20261227
P_MAG = 0.269542  # r_e gamma_n / 2 in 10^-12 cm


def lengths():
    from cctbx.eltbx import neutron
    return {s: neutron.neutron_news_1992_table(s).bound_coh_scatt_length().real / 10.0 for s in ("Mn", "F")}


def j0_coefficients():
    import periodictable as pt
    return pt.Mn.ion[2].magnetic_ff[2].j0


def atoms(x_f):
    mn = np.array([[0.0, 0.0, 0.0], [0.5, 0.5, 0.5]])
    f = np.array([[x_f, x_f, 0.0], [-x_f, -x_f, 0.0], [0.5 + x_f, 0.5 - x_f, 0.5], [0.5 - x_f, 0.5 + x_f, 0.5]])
    return mn, f


def j0(s2, c):
    a, aa, b, bb, cc, ccc, d = c
    return a * np.exp(-aa * s2) + b * np.exp(-bb * s2) + cc * np.exp(-ccc * s2) + d


def reflections(a, c, x_f, b_mn, b_f, mu):
    """(h, inverse d^2, |F_N|^2, |F_M|^2) of every h up to sin t < 1."""
    n = 8
    h = np.array([(i, j, k) for i in range(-n, n + 1) for j in range(-n, n + 1) for k in range(-6, 7)], dtype=float)
    inv_d2 = (h[:, 0] ** 2 + h[:, 1] ** 2) / a ** 2 + h[:, 2] ** 2 / c ** 2
    keep = (inv_d2 > 0) & (LAMBDA * np.sqrt(inv_d2) / 2.0 < np.sin(np.radians(THMAX / 2.0 + 2.0)))
    h, inv_d2 = h[keep], inv_d2[keep]
    s2 = inv_d2 / 4.0
    b = lengths()
    mn, f = atoms(x_f)
    phase_mn = np.exp(2j * np.pi * (h @ mn.T))
    phase_f = np.exp(2j * np.pi * (h @ f.T))
    fn = b["Mn"] * np.exp(-b_mn * s2) * phase_mn.sum(axis=1) + b["F"] * np.exp(-b_f * s2) * phase_f.sum(axis=1)
    fn2 = np.abs(fn) ** 2
    # The scattering vector in Cartesian axes (a, b, c orthogonal).
    q = h / np.array([a, a, c])
    e = q / np.linalg.norm(q, axis=1)[:, None]
    m = np.array([[0.0, 0.0, mu], [0.0, 0.0, -mu]])
    fm = np.zeros((len(h), 3), dtype=complex)
    amp = P_MAG * j0(s2, j0_coefficients()) * np.exp(-b_mn * s2)
    for k in range(2):
        perp = m[k][None, :] - e * (e @ m[k])[:, None]
        fm += (amp * phase_mn[:, k])[:, None] * perp
    fm2 = (np.abs(fm) ** 2).sum(axis=1)
    return h, inv_d2, fn2, fm2


def pseudo_voigt(x, H, eta):
    g = 2.0 / H * np.sqrt(np.log(2.0) / np.pi) * np.exp(-4.0 * np.log(2.0) * (x / H) ** 2)
    lor = 2.0 / (np.pi * H) / (1.0 + 4.0 * (x / H) ** 2)
    return np.where(np.abs(x) <= WDT * H, eta * lor + (1.0 - eta) * g, 0.0)


def profile(x, refl):
    _, inv_d2, fn2, fm2 = refl
    st = LAMBDA * np.sqrt(inv_d2) / 2.0
    keep = st < 1.0
    theta = np.arcsin(st[keep])
    tt = np.tan(theta)
    H = np.sqrt(U * tt ** 2 + V * tt + W)
    centre = np.degrees(2.0 * theta) + ZERO
    lp = 1.0 / (2.0 * np.sin(theta) ** 2 * np.cos(theta))
    area = SCALE * (fn2[keep] + fm2[keep]) * lp
    y = np.zeros_like(x)
    for p, hw, ar in zip(centre, H, area):
        if ar <= 0.0 or p + WDT * hw < x[0] or p - WDT * hw > x[-1]:
            continue
        y += ar * pseudo_voigt(x - p, hw, ETA)
    q = x / BKPOS - 1.0
    return y + BKG[0] + BKG[1] * q + BKG[2] * q ** 2


def scan():
    return THMIN + STEP * np.arange(int(round((THMAX - THMIN) / STEP)) + 1)


# ---- The files.

def f(v, w, d):
    return "%*.*f" % (w, d, v)


def group_lines(explicit):
    if not explicit:
        # (the comment after column 30: "Mag" in columns 21-30 would ask for
        # the magnetic symmetry below the symbol)
        return ["P4_2'/mnm'                     <--Magnetic Space Group (BNS symbol or number)",
                "Transform from standard: a,b,c;0,0,0   <--Basis transformation from the standard setting"]
    # The proper rotations of the group with their time inversion (the
    # inversion without time inversion completes them, Cen 2): the 4_2 axes
    # and the two-folds along [110] and [1-10] carry it.
    ops = ["x,y,z,+1", "-x,-y,z,+1", "-y+1/2,x+1/2,z+1/2,-1", "y+1/2,-x+1/2,z+1/2,-1",
           "-x+1/2,y+1/2,-z+1/2,+1", "x+1/2,-y+1/2,-z+1/2,+1", "y,x,-z,-1", "-y,-x,-z,-1"]
    return (["P4_2'/mnm'  number: 136.499   <--Magnetic Space Group (BNS symbol and number)",
             "Transform to standard: a,b,c;0,0,0  <--Basis transformation from current to standard",
             "Parent Space Group: P4_2/mnm  IT_number: 136  <--Nonmagnetic parent group",
             "Transform from Parent: a,b,c;0,0,0  <--Basis transformation from parent to current",
             "   Nsym   Cen  N_Clat  N_Alat  <-- N_Clat header",
             "      8     2       0       0"]
            + ["SYMM  " + o for o in ops])


def control_file(title, job, ncy, npar, explicit, start, codes):
    zero, bkg, scale, eta, uvw, a, c, x_f, b_mn, b_f, mu = start
    (zero_c, bkg_c, scale_c, eta_c, uvw_c, a_c, c_c, x_c, bmn_c, bf_c, mu_c) = codes
    t = [title,
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
         "%4d   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0" % job,
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
         "   0   0   1   0   1   0   0   0   0   3  10   0   0   %d   0   0   0" % (5 if job == 3 else 0),
         "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR",
         f(LAMBDA, 9, 6) + f(LAMBDA, 9, 6) + f(0.0, 9, 5) + f(BKPOS, 9, 3) + f(WDT, 8, 4)
         + "  0.0000  0.0000    0.00    0.0000  0.0000",
         "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0",
         "%3d  0.05  1.00  1.00  1.00  1.00" % ncy + f(THMIN, 11, 4) + f(STEP, 11, 6) + f(THMAX, 11, 4)
         + "   0.000   0.000",
         "!",
         "%8d    !Number of refined parameters" % npar,
         "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE",
         f(zero, 9, 5) + f(zero_c, 7, 1) + "  0.00000    0.0  0.00000    0.0 0.000000    0.00   0",
         "!   Background coefficients",
         "".join(f(b, 9, 3) for b in bkg) + "    0.000    0.000    0.000",
         "".join(f(b, 9, 2) for b in bkg_c) + "     0.00     0.00     0.00",
         "!" + "-" * 79,
         "MnF2 P4_2'/mnm'",
         "!",
         "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
         "   2   0   0 0.0 0.0 0.0  10   0   2   0   0          0.000   0   5   0",
         "!"]
    t += group_lines(explicit)
    t += ["!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype",
          "!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh",
          "Mn     MMN2     1  0   0.00000   0.00000   0.00000" + f(b_mn, 10, 5) + "   0.12500    1    0",
          "                      0.00      0.00      0.00" + f(bmn_c, 10, 2) + "      0.00",
          "  " + "".join(f(v, 10, 5) for v in (0.0, 0.0, mu, 0.0, 0.0, 0.0, 0.0)) + " <-MagPar",
          "  " + "".join(f(v, 10, 2) for v in (0.0, 0.0, mu_c, 0.0, 0.0, 0.0, 0.0)),
          "F      F        0  0" + f(x_f, 10, 5) + f(x_f, 10, 5) + "   0.00000" + f(b_f, 10, 5) + "   0.25000    0    0",
          "                    " + f(x_c, 10, 2) + f(x_c, 10, 2) + "      0.00" + f(bf_c, 10, 2) + "      0.00",
          "!-------> Profile Parameters for Pattern #  1",
          "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
          f(scale, 12, 5) + f(eta, 10, 5) + "   0.00000   0.00000   0.00000   0.00000       0",
          f(scale_c, 9, 2) + f(eta_c, 9, 2) + "     0.00     0.00     0.00     0.00",
          "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model",
          "".join(f(v, 11, 6) for v in uvw) + "   0.000000   0.000000   0.000000   0.000000    0",
          "".join(f(v, 9, 2) for v in uvw_c) + "     0.00     0.00     0.00     0.00",
          "!     a          b         c        alpha      beta       gamma      #Cell Info",
          f(a, 11, 6) + f(a, 11, 6) + f(c, 11, 6) + "  90.000000  90.000000  90.000000",
          "".join(f(v, 9, 2) for v in (a_c, a_c, c_c)) + "     0.00     0.00     0.00",
          "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L",
          "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
          "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
          "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot",
          f(THMIN, 12, 3) + f(THMAX, 12, 3) + "       1"]
    return "\n".join(t) + "\n"


MODES = """! Polarisation Vectors of Symmetry Modes for each atom 
V_MODES    1
! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff
   1  F       GM1+            0.707107  0.707107  0.000000    1.000000
! Basis Vectors of Magnetic Symmetry Modes for each atom 
M_MODES    1
! Nm  Atm     Irrep               Mx        My        Mz         Coeff
   1  Mn      mGM2+           0.000000  0.000000  1.000000    1.000000
! Amplitudes of Symmetry Modes  
A_MODES    1    1
      A1            %14.6f%14.6f
! Amplitudes of Magnetic Symmetry Modes  
MA_MODES    1
      MA1           %14.6f%14.6f
"""


def modes_file(text, amplitudes):
    """The same job as a phase of symmetry modes (Jbt -6): a structural mode
    of F along [110] and a magnetic mode of Mn along c, with their
    amplitudes and codes, after the atoms."""
    text = text.replace("  10   0   2   0   0", "  -6   0   2   0   0", 1)
    anchor = "!-------> Profile Parameters for Pattern #  1"
    return text.replace(anchor, MODES % amplitudes + anchor, 1)


def data_file(title, comments, x, counts, sigma):
    lines = ["XYDATA", "TITLE " + title] + ["COMM  " + c for c in comments] + ["COMM"]
    for xi, ci, si in zip(x, counts, sigma):
        lines.append("%10.4f%10d%10.3f" % (xi, ci, si))
    return "\n".join(lines) + "\n"


TITLE = "MnF2, P4_2'/mnm', constant-wavelength neutrons"
TRUTH = (ZERO, BKG, SCALE, ETA, (U, V, W), A, C, X_F, B_MN, B_F, MU)
START = (0.0, (BKG[0] * 1.2, BKG[1] * 0.7, BKG[2] * 1.4), SCALE * 0.8, ETA * 0.6, (U * 1.4, V * 0.7, W * 1.3),
         A * 1.0006, C * 0.9995, 0.3000, 0.80, 0.90, 4.00)
CODES = (11, (21, 31, 41), 51, 61, (71, 81, 91), 101, 111, 121, 131, 141, 151)
NO_CODES = (0, (0, 0, 0), 0, 0, (0, 0, 0), 0, 0, 0, 0, 0, 0)


def files():
    out = {}
    x = scan()
    refl = reflections(A, C, X_F, B_MN, B_F, MU)
    mean = profile(x, refl)
    counts = np.random.default_rng(SEED).poisson(mean)
    sigma = np.sqrt(np.maximum(counts, 1))
    out["mnf2.dat"] = data_file(TITLE + ", simulated counts",
                                ["Poisson counts around the model of gen_mnf2.py (textbook formulas)",
                                 "columns: 2theta, counts, sigma = sqrt(max(counts, 1))", "written by gen_mnf2.py"],
                                x, counts, sigma)
    for name, explicit in (("mnf2.pcr", False), ("mnf2_explicit.pcr", True)):
        out[name] = control_file(TITLE + ": the example job, from perturbed starting values", 1, 30, 15, explicit,
                                 START, CODES)
    out["data/mnf2_truth.pcr"] = control_file(TITLE + ": the truth, calculated", 3, 1, 0, False, TRUTH, NO_CODES)
    # The truth as a phase of symmetry modes (amplitudes 0), and one cycle
    # of it from the moment 4.0 with the scale and the magnetic amplitude
    # refined.
    out["data/mnf2_modes_truth.pcr"] = modes_file(
        control_file(TITLE + ": the truth as symmetry modes, calculated", 3, 1, 0, False, TRUTH, NO_CODES),
        (0.0, 0.0, 0.0, 0.0))
    one = TRUTH[:10] + (4.00,)
    codes = (0, (0, 0, 0), 11, 0, (0, 0, 0), 0, 0, 0, 0, 0, 0)
    out["data/mnf2_modes.pcr"] = modes_file(
        control_file(TITLE + ": symmetry modes, one cycle", 1, 1, 2, False, one, codes), (0.0, 0.0, 0.6, 21.0))
    truth = [("Zero_pat1", ZERO, 0.01, 4), ("Bck_0_pat1", BKG[0], 0.03 * BKG[0], 0),
             ("Bck_1_pat1", BKG[1], 0.3 * abs(BKG[1]), 0), ("Bck_2_pat1", BKG[2], 0.5 * abs(BKG[2]), 0),
             ("Scale_ph1_pat1", SCALE, 0.05 * SCALE, 3), ("EtaPV_ph1_pat1", ETA, 0.1, 3),
             ("U-Cagl_ph1_pat1", U, 0.3 * U, 3), ("V-Cagl_ph1_pat1", V, 0.3 * abs(V), 3),
             ("W-Cagl_ph1_pat1", W, 0.3 * W, 3), ("Cell_A_ph1_pat1", A, 5e-4, 3), ("Cell_C_ph1_pat1", C, 5e-4, 3),
             ("X_F_ph1", X_F, 2e-3, 3), ("Biso_Mn_ph1", B_MN, 0.3, 3), ("Biso_F_ph1", B_F, 0.3, 3),
             ("Rz_Mn_ph1", MU, 0.1, 3)]
    out["data/truth.txt"] = ("# The truth of mnf2.dat (gen_mnf2.py): listing name, value, tolerance,\n"
                             "# the largest deviation in sigmas (0: the tolerance alone); the job's cycle limit.\n"
                             "NCY 30\n" + "".join("%-18s %14.7g %12.5g %3d\n" % t for t in truth))
    h, inv_d2, fn2, fm2 = refl
    rows = sorted(set((abs(int(a)), abs(int(b)), abs(int(c))) for a, b, c in h))
    ref = ["# |F_N|^2 and |F_M|^2 (10^-24 cm^2) of the truth, one reflection per form (h,k,l >= 0):",
           "# h k l 1/d^2 FN2 FM2 (gen_mnf2.py: cctbx lengths, periodictable's Mn2+ <j0>)"]
    index = {tuple(int(v) for v in hh): i for i, hh in enumerate(h)}
    for key in rows:
        i = index[key]
        ref.append("%3d %3d %3d %12.8f %14.8f %14.8f" % (key[0], key[1], key[2], inv_d2[i], fn2[i], fm2[i]))
    out["data/reference_hkl.txt"] = "\n".join(ref) + "\n"
    return out


def main():
    out = files()
    if "--check" in sys.argv:
        bad = [name for name, text in out.items()
               if not os.path.exists(os.path.join(HERE, name)) or open(os.path.join(HERE, name)).read() != text]
        for name in bad:
            print("differs:", name)
        sys.exit(1 if bad else 0)
    for name, text in out.items():
        path = os.path.join(HERE, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as fh:
            fh.write(text)
    print("gen_mnf2: wrote", ", ".join(sorted(out)))


if __name__ == "__main__":
    main()
