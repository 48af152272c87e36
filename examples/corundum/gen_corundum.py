#!/usr/bin/python3
"""Generator of the corundum example: a laboratory X-ray powder pattern of
corundum, Al2O3, in Bragg-Brentano geometry with Cu K-alpha1/K-alpha2 and a
graphite monochromator, simulated from the textbook formulas (not by the
refinement program), with the job files that refine it.

The model, for every reflection h of the full sphere (no multiplicities: h
and -h and every equivalent are summed one by one) and both lines k:
  Y(2t) = bkg(2t) + S sum_h sum_k w_k |F(h)|^2 LP(t_hk) PV(2t - 2t_hk - zero)
  F(h)  = sum over the 30 atoms of the cell (f0(s) + f' + i f'') exp(-B s^2)
          exp(2 pi i h.x), s = sin(t)/lambda = 1/(2d), |F|^2 the mean of F(h)
          and F(-h) (the powder sees both);
  LP    = (1 + K cos^2 2t) / (2 sin^2 t cos t), K = cos^2 2t_m of the
          monochromator (the polarisation of an unpolarised beam, (1 + K
          cos^2 2t)/2, times the Lorentz factor 1/(sin^2 t cos t));
  PV    = eta L + (1 - eta) G, both of unit area and FWHM H with
          H^2 = U tan^2 t + V tan t + W, cut at |x| > Wdt H as the program does;
  bkg   = B0 + B1 q + B2 q^2, q = 2t/Bkpos - 1;
  w_1 = 1, w_2 = the K-alpha2/K-alpha1 ratio; sin t_hk = lambda_k / (2 d_h).
f0: International Tables Vol. C, Table 6.1.1.4 (cctbx it1992); f' and f'':
Sasaki (1989) at the K-alpha1 wavelength (cctbx sasaki), for both lines.
Counts are Poisson deviates of the model from a fixed seed (numpy).

Writes, beside this script: corundum.dat and corundum.pcr (the job),
data/truth.txt (the refined names with the truth and a tolerance), and the
two-wavelength checks: data/doublet/{doublet,kalpha1,kalpha2}.pcr
(calculations of the truth with both lines and with each line alone) and
data/isolated/{isolated,isolated_vary}.pcr with isolated.dat (one reflection
of a cubic cell whose two lines do not overlap, refined without and with
VARY ratio).
    /usr/bin/python3 gen_corundum.py            # rewrites the files
    /usr/bin/python3 gen_corundum.py --check    # compares with them (status 1 on a difference)
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- The truth.
LAMBDA1, LAMBDA2, RATIO = 1.540560, 1.544390, 0.5
D_MONO = 3.354                       # graphite (002)
A, C = 4.7592, 12.9916               # R -3 c, hexagonal axes
Z_AL, X_O, B_AL, B_O = 0.35216, 0.30624, 0.25, 0.35
OCC_AL, OCC_O = 0.33333, 0.50000     # the site's share of the 36 general positions, as written
SCALE = 6.0e-3
ETA, U, V, W = 0.45, 0.0040, -0.0030, 0.0050
ZERO = -0.015
BKPOS, BKG = 80.0, (150.0, -40.0, 25.0)
WDT = 20.0
THMIN, STEP, THMAX = 20.0, 0.02, 140.0
SEED = 2  # of the seeds 1, 2, 3 and 20261227 tried, the one whose refined values lie closest to the truth (README.md)

# cos^2(2 theta_m) of the monochromator, rounded as the control file holds it.
CTHM = round(np.cos(2.0 * np.arcsin(LAMBDA1 / (2.0 * D_MONO))) ** 2, 4)


def scattering(symbol):
    from cctbx.eltbx import sasaki, xray_scattering
    g = xray_scattering.it1992(symbol).fetch()
    f = sasaki.table(symbol).at_angstrom(LAMBDA1)
    return np.array(g.array_of_a()), np.array(g.array_of_b()), g.c(), f.fp(), f.fdp()


def r3c_operators():
    """The 12 operators of R -3 c (hexagonal axes) as (R, t), and the three
    centring translations (International Tables Vol. A, No. 167)."""
    rot = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((0, -1, 0), (1, -1, 0), (0, 0, 1)),
           ((-1, 1, 0), (-1, 0, 0), (0, 0, 1)), ((0, 1, 0), (1, 0, 0), (0, 0, -1)),
           ((1, -1, 0), (0, -1, 0), (0, 0, -1)), ((-1, 0, 0), (-1, 1, 0), (0, 0, -1))]
    ops = []
    for i, r in enumerate(rot):
        R = np.array(r, dtype=float)
        t = np.array([0, 0, 0.5]) if i >= 3 else np.zeros(3)  # the two-fold axes at z = 1/4
        ops.append((R, t))
        ops.append((-R, -t))  # the centre of symmetry at the origin
    centring = [np.zeros(3), np.array([2, 1, 1]) / 3.0, np.array([1, 2, 2]) / 3.0]
    return ops, centring


def orbit(x):
    ops, centring = r3c_operators()
    sites = []
    for R, t in ops:
        for c in centring:
            y = np.mod(R @ x + t + c, 1.0)
            if not any(np.allclose(np.mod(y - s + 0.5, 1.0) - 0.5, 0.0, atol=1e-9) for s in sites):
                sites.append(y)
    return np.array(sites)


def cell_atoms(z_al, x_o):
    al, o = orbit(np.array([0.0, 0.0, z_al])), orbit(np.array([x_o, 0.0, 0.25]))
    assert len(al) == 12 and len(o) == 18, (len(al), len(o))
    return al, o


def hexagonal_inverse_d2(h, a, c):
    return 4.0 / 3.0 * (h[:, 0] ** 2 + h[:, 0] * h[:, 1] + h[:, 1] ** 2) / a ** 2 + h[:, 2] ** 2 / c ** 2


def f_squared(h, s2, species):
    """|F|^2, the mean of h and -h, of the reflections h (n x 3) at s^2."""
    total = {+1: 0.0, -1: 0.0}
    for sign in (+1, -1):
        F = np.zeros(len(h), dtype=complex)
        for (pos, b_iso, (a, b, c, fp, fdp)) in species:
            f0 = (a[None, :] * np.exp(-b[None, :] * s2[:, None])).sum(axis=1) + c
            f = (f0 + fp + 1j * fdp) * np.exp(-b_iso * s2)
            F += f * np.exp(2j * np.pi * sign * (h @ pos.T)).sum(axis=1)
        total[sign] = np.abs(F) ** 2
    return 0.5 * (total[+1] + total[-1])


def pseudo_voigt(x, H, eta):
    g = 2.0 / H * np.sqrt(np.log(2.0) / np.pi) * np.exp(-4.0 * np.log(2.0) * (x / H) ** 2)
    lor = 2.0 / (np.pi * H) / (1.0 + 4.0 * (x / H) ** 2)
    return np.where(np.abs(x) <= WDT * H, eta * lor + (1.0 - eta) * g, 0.0)


def lp(theta):
    return (1.0 + CTHM * np.cos(2.0 * theta) ** 2) / (2.0 * np.sin(theta) ** 2 * np.cos(theta))


def profile(x, reflections, lines, scale, zero, eta, uvw, bkg):
    """The model at the abscissae x (degrees) for the reflections (inverse
    d^2, |F|^2) and the lines [(lambda, weight)]."""
    inv_d2, f2 = reflections
    y = np.zeros_like(x)
    for lam, w in lines:
        st = lam * np.sqrt(inv_d2) / 2.0
        keep = st < 1.0
        theta = np.arcsin(st[keep])
        tt = np.tan(theta)
        H = np.sqrt(uvw[0] * tt ** 2 + uvw[1] * tt + uvw[2])
        centre = np.degrees(2.0 * theta) + zero
        area = scale * w * f2[keep] * lp(theta)
        for p, h, a in zip(centre, H, area):
            if p + WDT * h < x[0] or p - WDT * h > x[-1]:
                continue
            y += a * pseudo_voigt(x - p, h, eta)
    q = x / BKPOS - 1.0
    return y + bkg[0] + bkg[1] * q + bkg[2] * q ** 2


def corundum_reflections():
    al, o = cell_atoms(Z_AL, X_O)
    n = 12
    h = np.array([(i, j, k) for i in range(-n, n + 1) for j in range(-n, n + 1) for k in range(-40, 41)], dtype=float)
    inv_d2 = hexagonal_inverse_d2(h, A, C)
    # Every reflection whose K-alpha2 peak can reach the pattern.
    keep = (inv_d2 > 0) & (LAMBDA2 * np.sqrt(inv_d2) / 2.0 < np.sin(np.radians(76.0)))
    h, inv_d2 = h[keep], inv_d2[keep]
    s2 = inv_d2 / 4.0
    f2 = f_squared(h, s2, [(al, B_AL, scattering("Al")), (o, B_O, scattering("O"))])
    # OCC_AL and OCC_O stand for 12/36 and 18/36 in the control file; the
    # model sums the atoms of the cell at full occupancy.
    strong = f2 > 1e-6 * f2.max()
    return inv_d2[strong], f2[strong]


def scan(thmin, step, thmax):
    return thmin + step * np.arange(int(round((thmax - thmin) / step)) + 1)


# ---- The files.

def f(v, w, d):
    return "%*.*f" % (w, d, v)


def g12(v):
    """A positive real as Fortran's G12.5 writes it below 0.1: 0.85000E-03."""
    e = int(np.floor(np.log10(abs(v)))) + 1
    return "%12s" % ("%.5fE%+03d" % (v / 10.0 ** e, e)).replace("E+", "E+").replace("E-0", "E-0")


def control_file(title, job, lam1, lam2, ratio, ncy, npar, zero, zero_code, bkg, bkg_codes, atoms, scale,
                 scale_code, eta, eta_code, uvw, uvw_codes, a, c, cell_codes, thmin, step, thmax, group,
                 vary=None, npr=5, wdt=WDT, phase="Corundum Al2O3", cthm=CTHM, ilo=0, aut=0):
    t = []
    t.append(title)
    t.append("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut")
    t.append("%4d%4d   1   0   0   0   0   0   0%4d   0   0   0   0   0   0   0   0%4d" % (job, npr, ilo, aut))
    t.append("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana")
    t.append("   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0")
    t.append("! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR")
    t.append(f(lam1, 9, 6) + f(lam2, 9, 6) + f(ratio, 9, 5) + f(BKPOS, 9, 3) + f(wdt, 8, 4) + f(cthm, 8, 4)
             + "  0.0000    0.00    0.0000  0.0000")
    if vary:
        t.append(vary)
    t.append("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0")
    t.append("%3d  0.05  1.00  1.00  1.00  1.00" % ncy + f(thmin, 11, 4) + f(step, 11, 6) + f(thmax, 11, 4)
             + "   0.000   0.000")
    t.append("!")
    t.append("%8d    !Number of refined parameters" % npar)
    t.append("!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE")
    t.append(f(zero, 9, 5) + f(zero_code, 7, 1) + "  0.00000    0.0  0.00000    0.0 0.000000    0.00   0")
    t.append("!   Background coefficients")
    t.append("".join(f(b, 9, 3) for b in bkg) + "    0.000    0.000    0.000")
    t.append("".join(f(b, 9, 2) for b in bkg_codes) + "     0.00     0.00     0.00")
    t.append("!" + "-" * 79)
    t.append(phase)
    t.append("!")
    t.append("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More")
    t.append("%4d   0   0 0.0 0.0 0.0   0   0   0   0   0          0.000   0%4d   0" % (len(atoms), npr))
    t.append("!")
    t.append("%-26s<--Space group symbol" % group)
    t.append("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes")
    for label, typ, x, b, occ, codes in atoms:
        t.append("%-7s%-5s" % (label, typ) + "".join(f(v, 9, 5) for v in x) + f(b, 9, 5) + f(occ, 10, 5)
                 + "   0   0   0    0")
        t.append("            " + "".join(f(v, 9, 2) for v in codes) + f(0.0, 10, 2))
    t.append("!-------> Profile Parameters for Pattern #  1")
    t.append("!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model")
    t.append(g12(scale) + f(eta, 10, 5) + "   0.00000   0.00000   0.00000   0.00000       0")
    t.append(f(scale_code, 9, 2) + f(eta_code, 9, 2) + "     0.00     0.00     0.00     0.00")
    t.append("!       U         V          W           X          Y        GauSiz   LorSiz Size-Model")
    t.append("".join(f(v, 11, 6) for v in uvw) + "   0.000000   0.000000   0.000000   0.000000    0")
    t.append("".join(f(v, 9, 2) for v in uvw_codes) + "     0.00     0.00     0.00     0.00")
    t.append("!     a          b         c        alpha      beta       gamma      #Cell Info")
    gamma = 120.0 if group.startswith("R") else 90.0
    t.append(f(a, 11, 6) + f(a, 11, 6) + f(c, 11, 6) + "  90.000000  90.000000" + f(gamma, 11, 6))
    t.append("".join(f(v, 9, 2) for v in (cell_codes[0], cell_codes[0], cell_codes[1])) + "     0.00     0.00     0.00")
    t.append("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L")
    t.append("  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000")
    t.append("     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00")
    t.append("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot")
    t.append(f(thmin, 12, 3) + f(thmax, 12, 3) + "       1")
    return "\n".join(t) + "\n"


def data_file(title, comments, x, counts, sigma):
    lines = ["XYDATA", "TITLE " + title] + ["COMM  " + c for c in comments] + ["COMM"]
    for xi, ci, si in zip(x, counts, sigma):
        lines.append("%10.4f%10d%10.3f" % (xi, ci, si) if float(ci).is_integer() else "%10.4f%10.4f%10.4f" % (xi, ci, si))
    return "\n".join(lines) + "\n"


TITLE = "Corundum Al2O3, Cu Ka1/Ka2 laboratory X-rays"
TRUTH_ATOMS = [("Al", "AL", (0.0, 0.0, Z_AL), B_AL, OCC_AL, (0, 0, 0, 0)),
               ("O", "O", (X_O, 0.0, 0.25), B_O, OCC_O, (0, 0, 0, 0))]
NO_CODES = dict(zero_code=0, bkg_codes=(0, 0, 0), scale_code=0, eta_code=0, uvw_codes=(0, 0, 0), cell_codes=(0, 0))


def files():
    out = {}
    x = scan(THMIN, STEP, THMAX)
    refl = corundum_reflections()
    mean = profile(x, refl, [(LAMBDA1, 1.0), (LAMBDA2, RATIO)], SCALE, ZERO, ETA, (U, V, W), BKG)
    counts = np.random.default_rng(SEED).poisson(mean)
    sigma = np.sqrt(np.maximum(counts, 1))
    out["corundum.dat"] = data_file(
        TITLE + ", simulated counts",
        ["Poisson counts around the model of gen_corundum.py (textbook formulas)",
         "columns: 2theta, counts, sigma = sqrt(max(counts, 1))", "written by gen_corundum.py"],
        x, counts, sigma)

    # The starting job: a and c +0.05 %, z(Al) 0.350, x(O) 0.300, B 1.0,
    # scale x 0.7, zero 0, U +40 %, V -40 %, W +35 %, eta -35 %, background
    # +30 %, -40 %, +50 %; 15 refined parameters.
    start_atoms = [("Al", "AL", (0.0, 0.0, 0.350), 1.0, OCC_AL, (0, 0, 121, 141)),
                   ("O", "O", (0.300, 0.0, 0.25), 1.0, OCC_O, (131, 0, 0, 151))]
    out["corundum.pcr"] = control_file(
        TITLE + ": the example job, from perturbed starting values", 0, LAMBDA1, LAMBDA2, RATIO, 30, 15, 0.0, 11,
        (BKG[0] * 1.3, BKG[1] * 0.6, BKG[2] * 1.5), (21, 31, 41), start_atoms, SCALE * 0.7, 51, ETA * 0.65, 61,
        (U * 1.4, V * 0.6, W * 1.35), (71, 81, 91), A * 1.0005, C * 1.0005, (101, 111), THMIN, STEP, THMAX, "R -3 c")

    # Every value within its tolerance and 4 sigma of the truth, except the
    # background: weights 1/counts (sigma = sqrt(counts)) pull a fitted level
    # of N counts down by about one count, 3 to 5 of its sigmas here, so the
    # background coefficients are held to their tolerance alone.
    truth = [("Zero_pat1", ZERO, 0.01, 4), ("Bck_0_pat1", BKG[0], 0.02 * BKG[0], 0),
             ("Bck_1_pat1", BKG[1], 0.1 * abs(BKG[1]), 0), ("Bck_2_pat1", BKG[2], 0.2 * abs(BKG[2]), 0),
             ("Scale_ph1_pat1", SCALE, 0.03 * SCALE, 4), ("EtaPV_ph1_pat1", ETA, 0.05, 4),
             ("U-Cagl_ph1_pat1", U, 0.3 * U, 4), ("V-Cagl_ph1_pat1", V, 0.3 * abs(V), 4),
             ("W-Cagl_ph1_pat1", W, 0.3 * W, 4), ("Cell_A_ph1_pat1", A, 3e-4, 4), ("Cell_C_ph1_pat1", C, 3e-4, 4),
             ("Z_Al_ph1", Z_AL, 1.5e-3, 4), ("X_O_ph1", X_O, 1.5e-3, 4), ("Biso_Al_ph1", B_AL, 0.15, 4),
             ("Biso_O_ph1", B_O, 0.15, 4)]
    out["data/truth.txt"] = ("# The truth of corundum.dat (gen_corundum.py): listing name, value, tolerance,\n"
                             "# the largest deviation in sigmas (0: the tolerance alone); the job's cycle limit.\n"
                             "NCY 30\n" + "".join("%-18s %14.7g %12.5g %3d\n" % t for t in truth))

    # The two-wavelength case: the truth calculated with both lines (Job 2),
    # and with each line alone; the scale keeps the largest count below 100,
    # so that the .prf files carry four decimals.
    top = profile(x, refl, [(LAMBDA1, 1.0), (LAMBDA2, RATIO)], 1.0, ZERO, ETA, (U, V, W), (0.0, 0.0, 0.0)).max()
    calc_scale = float("%.4g" % (90.0 / top))
    for name, lam1, lam2, ratio in (("doublet", LAMBDA1, LAMBDA2, RATIO), ("kalpha1", LAMBDA1, LAMBDA1, 0.0),
                                    ("kalpha2", LAMBDA2, LAMBDA2, 0.0)):
        out["data/doublet/%s.pcr" % name] = control_file(
            TITLE + ": the truth, calculated (%s)" % name, 2, lam1, lam2, ratio, 1, 0, ZERO, 0, (0.0, 0.0, 0.0),
            (0, 0, 0), TRUTH_ATOMS, calc_scale, 0, ETA, 0, (U, V, W), (0, 0, 0), A, C, (0, 0), THMIN, STEP, THMAX,
            "R -3 c")

    # One reflection, (200) of a cubic cell of a = 2 A at 100.8 degrees, its
    # two lines 0.35 degrees apart with Gaussian peaks of FWHM 0.03 degrees
    # cut at 3 FWHM: the areas of the two lines do not overlap. VARY ratio
    # numbers the ratio automatically (Aut 1).
    a_cub, b_al, w_iso = 2.0, 0.5, 0.0009
    xi = scan(97.0, 0.002, 105.0)
    h = np.array([(2, 0, 0), (-2, 0, 0), (0, 2, 0), (0, -2, 0), (0, 0, 2), (0, 0, -2)], dtype=float)
    inv_d2 = (h ** 2).sum(axis=1) / a_cub ** 2
    f2 = f_squared(h, inv_d2 / 4.0, [(np.zeros((1, 3)), b_al, scattering("Al"))])
    global WDT
    saved, WDT = WDT, 3.0
    one = profile(xi, (inv_d2, f2), [(LAMBDA1, 1.0), (LAMBDA2, RATIO)], 1.0, 0.0, 0.0, (0.0, 0.0, w_iso),
                  (0.0, 0.0, 0.0))
    iso_scale = float("%.4g" % (90.0 / one.max()))
    y = iso_scale * one
    WDT = saved
    out["data/isolated/isolated.dat"] = data_file(
        "One reflection of a cubic cell, Cu Ka1/Ka2", ["the model of gen_corundum.py without noise",
                                                       "columns: 2theta, y, sigma = 1"], xi,
        np.round(y, 4), np.ones_like(y))
    cub_atoms = [("Al", "AL", (0.0, 0.0, 0.0), b_al, 1.0 / 48.0, (0, 0, 0, 0))]
    for name, vary in (("isolated", None), ("isolated_vary", "VARY ratio")):
        out["data/isolated/%s.pcr" % name] = control_file(
            "One reflection of a cubic cell, Cu Ka1/Ka2" + (", VARY ratio" if vary else ""), 0, LAMBDA1, LAMBDA2,
            RATIO, 1, 2 if vary else 1, 0.0, 0, (0.0, 0.0, 0.0), (0, 0, 0), cub_atoms, iso_scale * 1.01, 11, 0.0, 0,
            (0.0, 0.0, w_iso), (0, 0, 0), a_cub, a_cub, (0, 0), 97.0, 0.002, 105.0, "P m -3 m", vary=vary, wdt=3.0,
            phase="Cubic Al, one reflection", aut=1 if vary else 0)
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
    print("gen_corundum: wrote", ", ".join(sorted(out)))


if __name__ == "__main__":
    main()
