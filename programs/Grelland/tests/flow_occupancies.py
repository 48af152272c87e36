#!/usr/bin/python3
"""Grelland used by hand (real input events) on the crystal calculator's
example rocksalt.cfl (Na on 4a and Cl on 4b of F m -3 m, Occ 1.0: full
sites, as the crystal calculator reads them):

    flow_occupancies.py GRELLAND FAKE_PLOTTER ROCKSALT_CFL PEAKS WORK   (under xvfb-run)

File -> Open and the file typed in the chooser fill the form with the
file's Occ 1.0000; "Pattern Calculation" computes the pattern and starts
the plotter on it: its 1 1 1 and 2 0 0 peaks are those of cctbx's full NaCl
within 1 % (PEAKS, the committed references), and the notes beside the
atoms say that Occ was read as the site's occupancy. File -> Exit ends the
program.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import grelland_hands as g  # noqa: E402
from grelland_hands import flow  # noqa: E402


def main():
    program, fake, cfl, peaks, work = sys.argv[1:]
    w = g.start(program, fake, [cfl], work)
    w = g.open_file(w, os.path.basename(cfl))
    g.show_atoms(w)
    flow.grab(os.path.join(work, "atoms.png"), w)
    for row, label in ((1, "Na"), (2, "Cl")):
        occ = g.atom_cell(w, work, row, g.OCC_X, "occ_" + label, "1.0000")
        if occ != "1.0000":
            flow.fail(f"the atom grid gives {label} the Occ '{occ}', not the file's 1.0000")
    tth, counts = g.calculate(w, work, "rocksalt")
    g.check_peaks(tth, counts, 20.0, g.reference_peaks(peaks, "NaCl_NUC_default"), "rocksalt")
    want = "Occ read as the site's occupancy: a full site is 1"
    text = g.notes(w, work, want)
    flow.grab(os.path.join(work, "notes.png"), w)
    if text.splitlines()[:1] != [want]:
        flow.fail(f"the notes beside the atoms read:\n{text}\nnot first the line\n{want}")
    g.exit_program(w)
    print("Grelland: rocksalt.cfl read as full sites, its peaks cctbx's full NaCl's")


if __name__ == "__main__":
    main()
