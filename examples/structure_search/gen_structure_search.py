#!/usr/bin/python3
"""Writes the structure-search example: the X-ray |F| of an invented
Zn-S-O structure in P 21 21 21 (cctbx, it1992 form factors, no anomalous
terms), the job file with the atoms at wrong positions, and the truth.

    gen_structure_search.py           write zso.hkl, zso.cfl, zso_truth.txt
    gen_structure_search.py --check   compare with the committed files
"""
import io
import math
import os
import sys

from cctbx import crystal, miller, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
SITES = [("Zn1", "Zn", (0.12, 0.31, 0.07)), ("S1", "S", (0.41, 0.18, 0.33)), ("O1", "O", (0.27, 0.62, 0.21))]
U_ISO = 0.01
D_MIN = 1.0


def structure():
    cs = crystal.symmetry(unit_cell=(5.6, 7.3, 8.9, 90, 90, 90), space_group_symbol="P 21 21 21")
    scs = [xray.scatterer(label=l, site=x, u=U_ISO, scattering_type=t) for l, t, x in SITES]
    xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(scs))
    xs.scattering_type_registry(table="it1992")
    return xs


def files():
    xs = structure()
    f = xs.structure_factors(d_min=D_MIN, algorithm="direct").f_calc().sort(by_value="resolution")
    hkl = io.StringIO()
    n = 0
    for h, v in zip(f.indices(), f.amplitudes().data()):
        hkl.write("%4d%4d%4d%12.4f%10.4f\n" % (h[0], h[1], h[2], v, 0.02 * v + 0.01))
        n += 1
    assert n == 247, n
    biso = 8 * math.pi ** 2 * U_ISO
    wrong = {"Zn1": (0.5, 0.5, 0.5), "S1": (0.25, 0.75, 0.6), "O1": (0.8, 0.1, 0.9)}
    cfl = io.StringIO()
    cfl.write("TITLE  Structure search: Zn S O in P 21 21 21 from X-ray |F|\n")
    cfl.write("Cell   5.6000   7.3000   8.9000  90.000  90.000  90.000\n")
    cfl.write("Spgr   P 21 21 21\n")
    for l, t, _ in SITES:
        x = wrong[l]
        cfl.write("Atom  %-4s %-3s %8.4f %8.4f %8.4f %8.5f  1.0\n" % (l, t, x[0], x[1], x[2], biso))
    cfl.write("!\n")
    cfl.write("VARY xyz Zn1 0 1 0.1 1 S1 0 1 0.1 1 O1 0 1 0.1 1\n")
    cfl.write("!\n")
    cfl.write("opti fobs-fcal 1.0\n")
    cfl.write("radi xray\n")
    cfl.write("HKL-OBS zso.hkl\n")
    cfl.write("!\n")
    cfl.write("SIM_ANN\n")
    cfl.write("COSTNAM  Fobs-Fcal of ZnSO\n")
    cfl.write("TEMPARM  10.0 0.9 80\n")
    cfl.write("ALGOR_T  0 1 30 0 0.01\n")
    cfl.write("SEEDVAL  1\n")
    cfl.write("INITCON  RAN\n")
    truth = io.StringIO()
    truth.write("! label  x y z (fractional) of the true structure\n")
    for l, _, x in SITES:
        truth.write("%-4s %8.4f %8.4f %8.4f\n" % (l, x[0], x[1], x[2]))
    return {"zso.hkl": hkl.getvalue(), "zso.cfl": cfl.getvalue(), "zso_truth.txt": truth.getvalue()}


def main():
    out = files()
    if "--check" in sys.argv[1:]:
        bad = [n for n, t in out.items() if open(os.path.join(HERE, n)).read() != t]
        if bad:
            print("differ:", " ".join(bad))
            return 1
        print("reference files reproduced")
        return 0
    for n, t in out.items():
        with open(os.path.join(HERE, n), "w") as fh:
            fh.write(t)
    return 0


if __name__ == "__main__":
    sys.exit(main())
