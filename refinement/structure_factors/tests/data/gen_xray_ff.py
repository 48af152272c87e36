#!/usr/bin/python3
"""f(s) of a few species from cctbx's it1992 table, s = 0 to 1.5 per 0.1 A^-1,
for the check of the X-ray coefficients the species take from the library
table. Writes xray_ff_it1992.txt here: species (table symbol) then 16 values."""
import os
from cctbx.eltbx import xray_scattering

species = [("fe+3", "Fe3+"), ("o", "O"), ("ga", "Ga"), ("as", "As"), ("na", "Na"), ("cl", "Cl"), ("mn", "Mn")]
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "xray_ff_it1992.txt"), "w") as f:
    for ours, label in species:
        g = xray_scattering.it1992(label).fetch()
        f.write(ours + " " + " ".join("%.6f" % g.at_stol(0.1 * i) for i in range(16)) + "\n")

# Twenty values of Fe3+ for the refit of its coefficients, s = 0 to 1.425 per
# 0.075 A^-1: xray_ff_fit.txt, one "s f" pair a line.
with open(os.path.join(here, "xray_ff_fit.txt"), "w") as f:
    g = xray_scattering.it1992("Fe3+").fetch()
    for i in range(20):
        f.write("%.3f %.6f\n" % (0.075 * i, g.at_stol(0.075 * i)))
