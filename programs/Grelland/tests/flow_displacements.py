#!/usr/bin/python3
"""Grelland used by hand (real input events) on the converter's example
quartz.cif, whose O12 is anisotropic (_atom_site_adp_type Uani, its
U_iso_or_equiv 0.014 and an aniso loop):

    flow_displacements.py GRELLAND FAKE_PLOTTER QUARTZ_CIF PEAKS WORK   (under xvfb-run)

File -> Open and the CIF typed in the chooser fill the form: the atom
grid, copied cell by cell as a user copies it, gives O12 the Biso 1.1054
(8 pi^2 x 0.014) and Si1 0.5211 (8 pi^2 x 0.0066), and the notes beside the
atoms say how O12's was taken. "Pattern Calculation" computes the pattern
and starts the plotter on it: its 1 0 1 and 1 1 0 peaks (27 and 37 degrees)
are cctbx's within 1 % (PEAKS, the committed references). File -> Exit
ends the program.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import grelland_hands as g  # noqa: E402
from grelland_hands import flow  # noqa: E402


def main():
    program, fake, cif, peaks, work = sys.argv[1:]
    w = g.start(program, fake, [cif], work)
    w = g.open_file(w, os.path.basename(cif))
    g.show_atoms(w)
    flow.grab(os.path.join(work, "atoms.png"), w)
    for row, label, want in ((1, "Si1", "0.5211"), (2, "O12", "1.1054")):
        b = g.atom_cell(w, work, row, g.BISO_X, "biso_" + label, want)
        if b != want:
            flow.fail(f"the atom grid gives {label} the Biso '{b}', not {want}")
    want = "quartz.cif: O12 anisotropic: Biso 1.1054 = 8 pi^2 x U_iso_or_equiv 0.0140 (isotropic in the calculation)"
    text = g.notes(w, work, want)
    flow.grab(os.path.join(work, "notes.png"), w)
    if want not in text.splitlines():
        flow.fail(f"the notes beside the atoms read:\n{text}\nwithout the line\n{want}")
    tth, counts = g.calculate(w, work, "quartz")
    g.check_peaks(tth, counts, 20.0, g.reference_peaks(peaks, "quartz_NUC_default"), "quartz")
    g.exit_program(w)
    print("Grelland: quartz's O12 with Biso 1.1054 from its U_iso_or_equiv, its peaks cctbx's")


if __name__ == "__main__":
    main()
