#!/usr/bin/python3
"""Generator of the two jobs of the cycle benchmark (bench_cycle_jobs.cpp):
rutile, TiO2, described in P -1 so that its reflections, atoms and cell
give the arithmetic of a mid-sized refinement.

  cycneutron: the rutile example's neutron pattern (lambda 1.5 A) on
    3,000 points from 10 to 120 degrees, the cell slightly triclinic
    (a != b, angles off 90 by 0.1 to 0.2 degrees, so that no two
    reflections fall on one position), four atoms of the P -1 cell with
    anisotropic betas: 221 reflections and 50 refined parameters.
  cycxray: Cu Ka1/Ka2 (ratio 0.5) on 6,000 points from 10 to 126
    degrees, the same cell doubled along c (the atoms moved a little off
    the half translation), seven atoms with isotropic B: 836
    reflections of both wavelengths and 34 refined parameters.

The codes have no underscore: the programs read a code with one as a
numbered series of a sequential run.

The patterns come from the textbook formulas, reflection by reflection
over the full sphere (numpy): Y = bkg + S sum |F|^2 LP PV, F from the bound
coherent lengths (cctbx neutron_news_1992) or the X-ray form factors
(cctbx wk1995) with exp(-B s^2), LP = 1/(2 sin^2 t cos t) for neutrons and
(1 + cos^2 2t)/(2 sin^2 t cos t) for X-rays, a pseudo-Voigt of unit area
with H^2 = U tan^2 t + V tan t + W cut at Wdt H, a quadratic background;
Poisson counts from a fixed seed. The control files start from the truth
moved by a few per cent (scale x 0.9, U, V, W, eta), with Aut 1 numbering
every code 1.0, and Eps 0.001 so that the cycles run to NCY (8).

    /usr/bin/python3 gen_cycle_jobs.py            # rewrites the four files
    /usr/bin/python3 gen_cycle_jobs.py --check    # compares with them (status 1 on a difference)
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DEG = np.pi / 180.0


def f(v, w, d):
    return "%*.*f" % (w, d, v)


# The cell of the neutron job and the atoms of its P -1 cell: label, type,
# x, occupancy (1/2 on an inversion centre), betas (b11 b22 b33 b12 b13 b23).
CELL_N = (4.5937, 4.6012, 2.9587, 90.21, 89.87, 90.13)
ATOMS_N = [("Ti1", "TI", (0.0, 0.0, 0.0), 0.5, (0.0060, 0.0061, 0.0100, -0.0008, 0.0002, 0.0001)),
           ("Ti2", "TI", (0.5, 0.5, 0.5), 0.5, (0.0059, 0.0062, 0.0098, 0.0007, -0.0001, 0.0002)),
           ("O1", "O", (0.3048, 0.3051, 0.0012), 1.0, (0.0065, 0.0066, 0.0113, -0.0023, 0.0003, -0.0002)),
           ("O2", "O", (0.8046, 0.1950, 0.4991), 1.0, (0.0064, 0.0067, 0.0111, 0.0022, -0.0002, 0.0003))]
# The X-ray job: the cell doubled along c; label, type, x, occupancy, B.
CELL_X = (4.5937, 4.6012, 5.9174, 90.21, 89.87, 90.13)
ATOMS_X = [("Ti1", "TI", (0.0, 0.0, 0.0), 0.5, 0.45), ("Ti2", "TI", (0.0, 0.0, 0.5), 0.5, 0.47),
           ("Ti3", "TI", (0.5030, 0.4980, 0.2510), 1.0, 0.46),
           ("O1", "O", (0.3048, 0.3051, 0.0030), 1.0, 0.60), ("O2", "O", (0.3020, 0.3070, 0.4990), 1.0, 0.62),
           ("O3", "O", (0.8046, 0.1950, 0.2520), 1.0, 0.61), ("O4", "O", (0.1930, 0.8070, 0.2480), 1.0, 0.63)]

JOBS = {
    "cycneutron": dict(title="Rutile TiO2 in P -1, neutrons 1.5 A: the cycle benchmark's neutron job",
                          lambdas=(1.5, 1.5, 0.0), xray=False, thmin=10.0, step=110.0 / 2999, npts=3000,
                          cell=CELL_N, atoms=ATOMS_N, aniso=True, scale=43.0, eta=0.5, uvw=(0.08, -0.15, 0.10),
                          zero=0.02, bkpos=60.0, bkg=(200.0, -30.0, 10.0), wdt=10.0, seed=3),
    "cycxray": dict(title="Rutile TiO2 in P -1 (c doubled), Cu Ka1/Ka2: the cycle benchmark's X-ray job",
                       lambdas=(1.54056, 1.54439, 0.5), xray=True, thmin=10.0, step=116.0 / 5999, npts=6000,
                       cell=CELL_X, atoms=ATOMS_X, aniso=False, scale=0.02, eta=0.4, uvw=(0.02, -0.02, 0.01),
                       zero=0.01, bkpos=70.0, bkg=(150.0, -20.0, 8.0), wdt=12.0, seed=4),
}


def metric(cell):
    a, b, c, al, be, ga = cell
    ca, cb, cg = np.cos(np.radians([al, be, ga]))
    g = np.array([[a * a, a * b * cg, a * c * cb], [a * b * cg, b * b, b * c * ca], [a * c * cb, b * c * ca, c * c]])
    return np.linalg.inv(g)


def scattering(job, typ, stol):
    if job["xray"]:
        from cctbx.eltbx import xray_scattering
        t = xray_scattering.wk1995({"TI": "Ti", "O": "O"}[typ]).fetch()
        return np.array([t.at_stol(s) for s in stol])
    from cctbx.eltbx import neutron
    b = neutron.neutron_news_1992_table({"TI": "Ti", "O": "O"}[typ]).bound_coh_scatt_length().real / 10.0
    return np.full(len(stol), b)


def reflections(job):
    """Every h of the full sphere below 2theta max (Friedel pairs both), its
    1/d^2 and |F|^2."""
    lam_max = max(job["lambdas"][:2])
    tmax = job["thmin"] + job["step"] * (job["npts"] - 1) + 5.0
    smax = 2.0 * np.sin(np.radians(tmax / 2.0)) / min(job["lambdas"][:2])
    gs = metric(job["cell"])
    n = [int(np.ceil(smax * job["cell"][i] * 1.05)) + 1 for i in range(3)]
    h = np.array([(i, j, k) for i in range(-n[0], n[0] + 1) for j in range(-n[1], n[1] + 1)
                  for k in range(-n[2], n[2] + 1)], dtype=float)
    inv_d2 = np.einsum("ni,ij,nj->n", h, gs, h)
    keep = (inv_d2 > 0) & (np.sqrt(inv_d2) < smax)
    h, inv_d2 = h[keep], inv_d2[keep]
    stol = np.sqrt(inv_d2) / 2.0
    F = np.zeros(len(h), dtype=complex)
    for label, typ, x, occ, disp in job["atoms"]:
        fj = scattering(job, typ, stol)
        # An atom on an inversion centre (occupancy 1/2) is one atom of the
        # cell, any other two (x and -x).
        for sign in ((1.0,) if occ < 1.0 else (1.0, -1.0)):
            xs = sign * np.array(x)
            if job["aniso"]:
                b11, b22, b33, b12, b13, b23 = disp
                beta = np.array([[b11, b12, b13], [b12, b22, b23], [b13, b23, b33]])
                t = np.exp(-np.einsum("ni,ij,nj->n", h, beta, h))
            else:
                t = np.exp(-disp * stol ** 2)
            F += fj * t * np.exp(2j * np.pi * (h @ xs))
    return inv_d2, np.abs(F) ** 2


def model(job, x):
    inv_d2, f2 = reflections(job)
    l1, l2, ratio = job["lambdas"]
    U, V, W = job["uvw"]
    y = np.zeros_like(x)
    for lam, weight in ((l1, 1.0), (l2, ratio)):
        if weight == 0.0:
            continue
        s = lam * np.sqrt(inv_d2) / 2.0
        ok = s < 1.0
        theta = np.arcsin(s[ok])
        f2k = f2[ok]
        tt = np.tan(theta)
        H = np.sqrt(U * tt ** 2 + V * tt + W)
        lp = 1.0 / (2.0 * np.sin(theta) ** 2 * np.cos(theta))
        if job["xray"]:
            lp *= 1.0 + np.cos(2.0 * theta) ** 2
        for p, h, a in zip(np.degrees(2.0 * theta) + job["zero"], H, weight * job["scale"] * f2k * lp):
            lo, hi = np.searchsorted(x, [p - job["wdt"] * h, p + job["wdt"] * h])
            if lo >= hi:
                continue
            d = x[lo:hi] - p
            g = 2.0 / h * np.sqrt(np.log(2.0) / np.pi) * np.exp(-4.0 * np.log(2.0) * (d / h) ** 2)
            lor = 2.0 / (np.pi * h) / (1.0 + 4.0 * (d / h) ** 2)
            y[lo:hi] += a * (job["eta"] * lor + (1.0 - job["eta"]) * g)
    q = x / job["bkpos"] - 1.0
    b = job["bkg"]
    return y + b[0] + b[1] * q + b[2] * q ** 2


def control_file(job):
    l1, l2, ratio = job["lambdas"]
    thmax = job["thmin"] + job["step"] * (job["npts"] - 1)
    U, V, W = job["uvw"]
    t = [job["title"],
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
         ("   0" if job["xray"] else "   1") + "   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1",
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
         "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0",
         "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR",
         f(l1, 9, 6) + f(l2, 9, 6) + f(ratio, 9, 5) + f(job["bkpos"], 9, 3) + f(job["wdt"], 8, 4)
         + "  0.0000  0.0000    0.00    0.0000  0.0000",
         "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0",
         "  8 0.001  1.00  1.00  1.00  1.00" + f(job["thmin"], 11, 4) + f(job["step"], 11, 6) + f(thmax, 11, 4)
         + "   0.000   0.000",
         "!",
         "       0    !Number of refined parameters",
         "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE",
         "  0.00000    1.0  0.00000    %s  0.00000    0.0 0.000000    0.00   0" % ("0.0" if job["xray"] else "1.0"),
         "!   Background coefficients",
         "".join(f(b, 9, 3) for b in job["bkg"]) + "    0.000    0.000    0.000",
         ("     0.00     0.00     0.00     0.00     0.00     0.00" if job["xray"] else
          "     1.00     1.00     1.00     1.00     1.00     1.00"),
         "!" + "-" * 79,
         "Rutile TiO2 in P -1",
         "!",
         "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
         "%4d   0   0 0.0 0.0 0.0   0   0   0   0   0          0.000   0   5   0" % len(job["atoms"]),
         "!",
         "P -1                      <--Space group symbol",
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes"]
    if job["aniso"]:
        t.append("!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes")
    for label, typ, x, occ, disp in job["atoms"]:
        centre = occ < 1.0
        xcode = (0, 0, 0) if centre else (1, 1, 1)
        if job["aniso"]:
            t.append("%-7s%-5s" % (label, typ) + "".join(f(v, 9, 5) for v in x) + f(0.0, 9, 5) + f(occ, 10, 5)
                     + "   0   0   2    0")
            t.append("            " + "".join(f(v, 9, 2) for v in xcode) + f(0.0, 9, 2) + f(0.0, 10, 2))
            t.append("    " + "".join(f(v * 1.1, 9, 5) for v in disp[:5]) + f(disp[5] * 1.1, 10, 5))
            t.append("    " + "".join(f(1, 9, 2) for v in range(5)) + f(1, 10, 2))
        else:
            t.append("%-7s%-5s" % (label, typ) + "".join(f(v, 9, 5) for v in x) + f(disp * 1.2, 9, 5)
                     + f(occ, 10, 5) + "   0   0   0    0")
            t.append("            " + "".join(f(v, 9, 2) for v in xcode) + f(1.0, 9, 2) + f(0.0, 10, 2))
    cell = job["cell"]
    t += ["!-------> Profile Parameters for Pattern #  1",
          "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
          f(job["scale"] * 0.9, 9, 5 if job["xray"] else 4) + f(job["eta"] * 0.9, 9, 4)
          + "   0.0000   0.0000   0.0000   0.0000       0",
          "     1.00     1.00     0.00     0.00     0.00     0.00",
          "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model",
          f(U * 1.1, 9, 4) + f(V * 0.9, 9, 4) + f(W * 1.1, 9, 4) + "   0.0000   0.0000   0.0000   0.0000    0",
          ("     1.00     1.00     1.00     0.00     0.00     0.00     0.00" if job["xray"] else
           "     1.00     1.00     1.00     1.00     0.00     0.00     0.00"),
          "!     a          b         c        alpha      beta       gamma      #Cell Info",
          "".join(f(v * 1.0002, 11, 6) for v in cell[:3]) + "".join(f(v, 11, 6) for v in cell[3:]),
          "     1.00     1.00     1.00     1.00     1.00     1.00",
          "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L",
          "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
          "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
          "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot",
          f(job["thmin"], 12, 3) + f(thmax, 12, 3) + "       1"]
    return "\n".join(t) + "\n"


def data_file(name, job):
    x = job["thmin"] + job["step"] * np.arange(job["npts"])
    counts = np.random.default_rng(job["seed"]).poisson(model(job, x))
    lines = ["XYDATA", "TITLE " + job["title"] + ", simulated counts",
             "COMM  Poisson counts around the model of gen_cycle_jobs.py (textbook formulas)",
             "COMM  columns: 2theta, counts, sigma = sqrt(max(counts, 1))", "COMM"]
    lines += ["%10.4f%10d%10.3f" % (xi, c, np.sqrt(max(c, 1))) for xi, c in zip(x, counts)]
    return "\n".join(lines) + "\n"


def files():
    out = {}
    for name, job in JOBS.items():
        out[name + ".pcr"] = control_file(job)
        out[name + ".dat"] = data_file(name, job)
    return out


def main():
    check = "--check" in sys.argv[1:]
    bad = False
    for name, text in files().items():
        path = os.path.join(HERE, name)
        if check:
            with open(path) as fh:
                if fh.read() != text:
                    print("differs:", path)
                    bad = True
        else:
            with open(path + ".tmp", "w") as fh:
                fh.write(text)
            os.replace(path + ".tmp", path)
            print("wrote", path)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
