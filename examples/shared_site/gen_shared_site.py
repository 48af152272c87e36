#!/usr/bin/python3
"""Generator of the shared-site example: a constant-wavelength neutron powder
pattern of a nickel-substituted deuterated brucite, (Mg0.6 Ni0.3)(OD)2 in
P -3 m 1, whose metal site 1a holds two atoms, simulated from the textbook
formulas (not by the refinement program), with the job files that refine and
calculate it.

The job has every atom on its own line, as a structure converter writes it
from a CIF, and automatic numbering (Aut 1): the B code of Mg1 is 1.00 (a
multiplier with no number yet) and every code of Ni1, the second atom of the
site, 0.00. The program gives Ni1 the position and displacement codes of Mg1,
the atom before it on the same site: one B for the site, refined once. The
other refined codes carry their numbers, in the order both the program and
the editor number them.

The model, for every reflection h of the full sphere (no multiplicities):
  Y(2t) = bkg(2t) + S sum_h |F(h)|^2 LP(t_h) PV(2t - 2t_h - Zero)
  F(h)  = sum over the atoms of the cell n b exp(-B s^2) exp(2 pi i h.x),
          s = sin(theta)/lambda = 1/(2d), n the chemical occupancy, b the
          bound coherent scattering length (cctbx neutron_news_1992), |F|^2
          the mean of F(h) and F(-h); Mg and Ni of the site share one B
  LP    = 1/(2 sin^2 t cos t): the Lorentz factor of neutrons
  PV    = eta L + (1 - eta) G of unit area and FWHM H with
          H^2 = U tan^2 t + V tan t + W, cut at |x| > Wdt H;
  bkg   = B0 + B1 q + B2 q^2, q = 2t/Bkpos - 1.
Counts are Poisson deviates of the model from a fixed seed.

Writes, beside this script: mgnioh.pcr and mgnioh.dat (the job, from
perturbed starting values), data/truth.txt (the refined names with the truth
and a tolerance), and data/calc/mgnioh_calc.pcr with data/calc/model.txt (the
truth calculated by the program, Job 3, and the model without noise or
background at every point).
    /usr/bin/python3 gen_shared_site.py            # rewrites the files
    /usr/bin/python3 gen_shared_site.py --check    # compares with them (status 1 on a difference)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import pattern_model as pm  # noqa: E402  (exits 77 under --check without numpy, scipy or cctbx)
import numpy as np  # noqa: E402

# ---- The truth.
A, C = 3.1360, 4.6920                   # P -3 m 1
N_MG, N_NI = 0.6, 0.3                    # the metal site 1a: 0.1 of it empty
Z_O, Z_D = 0.2240, 0.4160                # O and D on 2d (1/3, 2/3, z)
B_SITE, B_O, B_D = 0.55, 0.75, 1.80      # B of the metal site (Mg1 and Ni1), of O and of D
GENERAL = 12                             # the general multiplicity of P -3 m 1
LAMBDA = 1.594
ZERO = 0.035
U, V, W, ETA = 0.120, -0.180, 0.110, 0.25
BKPOS, BKG = 80.0, (400.0, -60.0, 45.0)
WDT = 12.0
TMIN, STEP, TMAX = 10.0, 0.05, 150.0
PEAK = 2.0e4
SEED = 3


def lengths():
    from cctbx.eltbx import neutron
    return {s: neutron.neutron_news_1992_table(s).bound_coh_scatt_length().real / 10.0 for s in ("Mg", "Ni", "O", "D")}


def reflections(a, c, z_o, z_d, b_site, b_o, b_d, d_min, d_max):
    atoms = pm.cell_atoms("P -3 m 1", [("M", (0.0, 0.0, 0.0)), ("O", (1.0 / 3.0, 2.0 / 3.0, z_o)),
                                       ("D", (1.0 / 3.0, 2.0 / 3.0, z_d))])
    assert len(atoms["M"]) == 1 and len(atoms["O"]) == 2 and len(atoms["D"]) == 2
    b = lengths()
    h = pm.index_box(int(c / d_min) + 1)
    return pm.powder_lines(h, pm.inverse_d2(h, a, a, c, 90.0, 90.0, 120.0),
                           [(atoms["M"], b_site, N_MG * b["Mg"] + N_NI * b["Ni"]), (atoms["O"], b_o, b["O"]),
                            (atoms["D"], b_d, b["D"])], d_min, d_max)


# ---- The control file.

f = pm.fixed


def occupancy(n, multiplicity):
    return n * multiplicity / GENERAL


def atom_lines(label, typ, x, b, occ, codes):
    """An atom and its codes (x, y, z, B, occupancy)."""
    return [("%-6s %-4s  " % (label, typ)) + "".join(f(v, 9, 5) for v in x) + f(b, 9, 5) + f(occ, 10, 5)
            + "   0   0   0    0",
            "              " + "".join(f(k, 9, 2) for k in codes[:4]) + f(codes[4], 10, 2)]


def control_file(title, job, ncy, v, refine, comments=True):
    """The job; `refine` lists the refined values in the order of their
    numbers (codes 11.00, 21.00, ...), the B of the metal site given the code
    1.00 whatever its place (Aut 1 numbers it); every other code is 0.00."""
    numbered = [n for n in refine if n != "b_site"]
    k = (lambda name: 1.0 if name == "b_site" and name in refine
         else 10.0 * (numbered.index(name) + 1) + 1.0 if name in numbered else 0.0)
    t = [title]
    note = (lambda *lines: t.extend("! " + l for l in lines)) if comments else (lambda *lines: None)
    note("Constant-wavelength neutrons: Job %d, Npr 5 (pseudo-Voigt), Uni 0 (2theta in degrees); Aut 1: the" % job,
         "program numbers a refined code given as a multiplier alone (Mg1's B, 1.00).")
    t.append("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut")
    t.append("%4d   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1" % job)
    t.append("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana")
    t.append("   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0")
    t.extend(pm.single_line_head(LAMBDA, BKPOS, WDT, ncy, TMIN, STEP, TMAX, 0, v["zero"], k("zero")))
    t.extend(pm.background_lines(v["bkg"], lambda n: k(n), 9))
    t.extend(pm.phase_lines("Ni-substituted deuterated brucite (Mg0.6Ni0.3)(OD)2", 4, 5))
    note("Mg1 and Ni1 share the site 1a: Ni1's codes are 0.00 and the program gives it those of Mg1",
         "(one B for the site). Occupancies: the chemical ones times the site's share of the 12",
         "general positions.")
    t.extend(pm.space_group_lines("P -3 m 1"))
    t.extend(atom_lines("Mg1", "MG", (0.0, 0.0, 0.0), v["b_site"], occupancy(N_MG, 1), (0, 0, 0, k("b_site"), 0)))
    t.extend(atom_lines("Ni1", "NI", (0.0, 0.0, 0.0), v["b_site"], occupancy(N_NI, 1), (0, 0, 0, 0, 0)))
    t.extend(atom_lines("O1", "O", (1.0 / 3.0, 2.0 / 3.0, v["z_o"]), v["b_o"], occupancy(1.0, 2),
                        (0, 0, k("z_o"), k("b_o"), 0)))
    t.extend(atom_lines("D1", "D", (1.0 / 3.0, 2.0 / 3.0, v["z_d"]), v["b_d"], occupancy(1.0, 2),
                        (0, 0, k("z_d"), k("b_d"), 0)))
    t.append("!-------> Profile Parameters for Pattern #  1")
    t.extend(pm.pseudo_voigt_lines(v, k, 6, 120.0, TMIN, TMAX))
    return "\n".join(t) + "\n"


TITLE = "Ni-substituted deuterated brucite (Mg0.6Ni0.3)(OD)2, neutrons 1.594 A"
TRUTH = dict(zero=ZERO, bkg=BKG, b_site=B_SITE, b_o=B_O, b_d=B_D, z_o=Z_O, z_d=Z_D, a=A, c=C, uvw=(U, V, W), eta=ETA)


def files():
    out = {}
    x = pm.scan(TMIN, STEP, TMAX)
    # Every reflection whose peak reaches the range (the program generates
    # them too, up to 2theta max + Wdt FWHM).
    h_max = np.sqrt(U * np.tan(np.radians(80.0)) ** 2 + V * np.tan(np.radians(80.0)) + W)
    refl = reflections(A, C, Z_O, Z_D, B_SITE, B_O, B_D, pm.d_of_two_theta(LAMBDA, min(TMAX + WDT * h_max, 179.0)),
                       pm.d_of_two_theta(LAMBDA, TMIN))
    unit = pm.cw_profile(x, refl, LAMBDA, 1.0, ZERO, (U, V, W), ETA, WDT)
    scale, bragg, counts, sigma = pm.simulated_counts(unit, pm.background(x, BKPOS, BKG), PEAK, SEED)
    out["mgnioh.dat"] = pm.counts_data_file(TITLE, "gen_shared_site.py", "2theta (degrees)", x, counts, sigma)

    # The starting job: Zero 0, background +20 %, -30 %, +40 %, scale x 0.8,
    # eta 0.40, U, V, W x 1.3, a and c +0.05 %, z(O) 0.220, z(D) 0.410, every
    # B 1.0; 17 refined parameters, B of the metal site among them once.
    refine = ["a", "z_o", "z_d", "zero", "bkg0", "bkg1", "bkg2", "scale", "u", "v", "w", "c", "eta", "b_o", "b_d",
              "b_site"]
    start = dict(TRUTH, zero=0.0, bkg=(BKG[0] * 1.2, BKG[1] * 0.7, BKG[2] * 1.4), scale=scale * 0.8, eta=0.40,
                 uvw=(U * 1.3, V * 1.3, W * 1.3), a=A * 1.0005, c=C * 1.0005, z_o=0.220, z_d=0.410, b_site=1.0,
                 b_o=1.0, b_d=1.0)
    out["mgnioh.pcr"] = control_file(TITLE + ": the example job, from perturbed starting values", 1, 30, start,
                                     refine)
    tol = [("Zero_pat1", ZERO, 0.01), ("Bck_0_pat1", BKG[0], 0.03 * BKG[0]), ("Bck_1_pat1", BKG[1], 0.3 * abs(BKG[1])),
           ("Bck_2_pat1", BKG[2], 0.5 * BKG[2]), ("Scale_ph1_pat1", scale, 0.05 * scale),
           ("EtaPV_ph1_pat1", ETA, 0.05), ("U-Cagl_ph1_pat1", U, 0.3 * U), ("V-Cagl_ph1_pat1", V, 0.3 * abs(V)),
           ("W-Cagl_ph1_pat1", W, 0.2 * W), ("Cell_A_ph1_pat1", A, 1e-3), ("Cell_C_ph1_pat1", C, 1.5e-3),
           ("Z_O1_ph1", Z_O, 2e-3), ("Z_D1_ph1", Z_D, 2e-3), ("Biso_Mg1_ph1", B_SITE, 0.2),
           ("Biso_O1_ph1", B_O, 0.2), ("Biso_D1_ph1", B_D, 0.3)]
    out["data/truth.txt"] = pm.truth_file("gen_shared_site.py", pm.truth_rows(tol), 30)

    # The truth calculated by the program (Job 3), no background.
    out["data/calc/mgnioh_calc.pcr"] = control_file(
        TITLE + ": the truth, calculated", 3, 1, dict(TRUTH, bkg=(0.0, 0.0, 0.0), scale=scale), [], comments=False)
    out["data/calc/model.txt"] = pm.model_file("gen_shared_site.py: the Bragg part of the model, no noise, "
                                               "no background: 2theta, intensity", x, bragg)
    return out


if __name__ == "__main__":
    pm.write_or_check(HERE, files())
