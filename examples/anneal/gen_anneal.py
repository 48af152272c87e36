#!/usr/bin/python3
"""The annealing example job: an invented structure of three atoms (Fe1
heavy, O1 and O2 light) in P 21 21 21, its X-ray F^2 at Mo K-alpha to
d = 1 A by cctbx direct summation (it1992 coefficients, the f', f'' that the
program's anomalous-scattering table gives these species), times the scale
0.5, with sigma = 0.5 + 0.02 F^2 and no noise. Writes
  anneal.int        the data, as the intensity reader reads it
  anneal.pcr        the job: Cry 3, the nine coordinates limited to [0, 1]
                    with periodic boundaries, random starts, the scale in
                    closed form
  data/truth.txt    the true coordinates, the cell and the group
--check compares the files with the committed ones."""
import math
import os
import sys

import numpy as np

from cctbx import crystal, miller, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
LAMBDA = 0.71073
CELL = (7.8, 8.9, 9.6, 90.0, 90.0, 90.0)
GROUP = "P 21 21 21"
SCALE = 0.5
ATOMS = [("Fe1", "Fe", 0.1234, 0.2210, 0.3145, 0.60),
         ("O1", "O", 0.4120, 0.0730, 0.6610, 1.00),
         ("O2", "O", 0.7710, 0.5810, 0.1420, 1.10)]
ANOMALOUS = {"Fe": (0.2440, 0.5450), "O": (0.0030, 0.0040)}
SEED_RANDOM = 11


def structure():
    sym = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    scs = flex.xray_scatterer()
    for lab, el, x, y, z, b in ATOMS:
        sc = xray.scatterer(label=lab, site=(x, y, z), u=b / (8 * math.pi ** 2), scattering_type=el)
        sc.fp, sc.fdp = ANOMALOUS[el]
        scs.append(sc)
    xs = xray.structure(crystal_symmetry=sym, scatterers=scs)
    xs.scattering_type_registry(table="it1992")
    return xs


def data():
    xs = structure()
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=1.0)
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    hkl = [tuple(h) for h in fc.indices()]
    I = SCALE * np.abs(np.array(fc.data())) ** 2
    sigma = 0.5 + 0.02 * I
    return hkl, np.round(I, 3), np.round(sigma, 3)


def int_file(hkl, obs, sigma):
    lines = ["Annealing example: invented three-atom structure in P 21 21 21, Mo K-alpha",
             "(3i4,2f12.3,i4,3f8.4)", "!  Lambda  Itypdata  iPow", "  0.71073       0       0",
             "!   h   k   l        F2obs       sigma cod"]
    for h, o, s in zip(hkl, obs, sigma):
        lines.append("%4d%4d%4d%12.3f%12.3f%4d%8.4f%8.4f%8.4f" % (h[0], h[1], h[2], o, s, 1, 0, 0, 0))
    return "\n".join(lines) + "\n"


def pcr_file():
    L = []
    L.append("Annealing example: three atoms in P 21 21 21 from random starts, X-ray F2")
    L.append("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut")
    L.append("   0   0   1   0   0   0   0   0   0   0   0   0   0   9   3   0   0   0   0")
    L.append("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana")
    L.append("   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0")
    L.append("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0")
    L.append("  1  0.01  1.00  1.00  1.00  1.00    0.0000   0.050000    90.0000   0.000   0.000")
    L.append("!")
    L.append("       9    !Number of refined parameters")
    L.append("!-------------------------------------------------------------------------------")
    L.append("Invented three-atom structure")
    L.append("!")
    L.append("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More")
    L.append("   3   0   0 0.0 0.0 0.0   0   4   0   0   0          0.000   0   0   0")
    L.append("!")
    L.append("P 21 21 21                <--Space group symbol")
    L.append("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes")
    for i, (lab, el, x, y, z, b) in enumerate(ATOMS):
        L.append("%-6s %-4s   %8.5f %8.5f %8.5f %8.5f  %8.5f   0   0   0    0" % (lab, el.upper(), 0.5, 0.5, 0.5, b, 1.0))
        L.append("              %7.2f  %7.2f  %7.2f     0.00      0.00" % (10 * (3 * i + 1) + 1, 10 * (3 * i + 2) + 1,
                                                                      10 * (3 * i + 3) + 1))
    L.append("!-------> Scale, Extinction and  Cell Parameters for Pattern #  1")
    L.append("!  Scale Factors ")
    L.append("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6")
    L.append("  1.00000     0.00000     0.00000     0.00000     0.00000     0.00000")
    L.append("     0.00        0.00        0.00        0.00        0.00        0.00")
    L.append("!  Extinction Parameters ")
    L.append("! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model")
    L.append("  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0")
    L.append("    0.00       0.00       0.00       0.00       0.00       0.00       0.00")
    L.append("!     a          b         c        alpha      beta       gamma      #Cell Info")
    L.append("   %9.6f  %9.6f  %9.6f  %9.6f  %9.6f  %9.6f" % CELL)
    L.append("    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000")
    L.append("! x-Lambda/2  +          Not yet used parameters")
    L.append("     0.00000     0.00000     0.00000     0.00000     0.00000")
    L.append("        0.00        0.00        0.00        0.00        0.00")
    L.append("! Limits for selected parameters (+ steps & BoundCond for SA):")
    for i, a in enumerate(ATOMS):
        for j, c in enumerate("xyz"):
            L.append("%4d%12.4f%12.4f%12.4f%4d  %s" % (3 * i + j + 1, 0.0, 1.0, 0.1, 1, "%s_%s" % (a[0], c)))
    L.append("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random")
    L.append("%9.5f%9.4f%9.5f%9d%9d%9d%13d" % (10.0, 0.9, 0.002, 80, 0, 0, SEED_RANDOM))
    L.append("! NCyclM   Nsolu Num_Ref Nscalef  NAlgor")
    L.append("%8d%8d%8d%8d%8d" % (30, 5, 0, 1, 0))
    L.append("! ISwap     Var-Real/Imag")
    L.append("%8d%8d" % (0, 0))
    return "\n".join(L) + "\n"


def truth():
    out = ["# cell %s" % " ".join("%.4f" % v for v in CELL), "# group %s" % GROUP]
    for lab, el, x, y, z, b in ATOMS:
        out.append("%-4s %9.5f %9.5f %9.5f" % (lab, x, y, z))
    return "\n".join(out) + "\n"


def main():
    hkl, obs, sigma = data()
    files = {os.path.join(HERE, "anneal.int"): int_file(hkl, obs, sigma),
             os.path.join(HERE, "anneal.pcr"): pcr_file(),
             os.path.join(HERE, "data", "truth.txt"): truth()}
    bad = 0
    for path, text in files.items():
        if "--check" in sys.argv:
            with open(path) as f:
                if f.read() != text:
                    print(path, "differs from what the script gives now")
                    bad = 1
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
    print(len(hkl), "reflections")
    return bad


if __name__ == "__main__":
    sys.exit(main())
