#!/usr/bin/python3
"""Writes restraint_fit_costs.txt: the cost lines of the restraint fit
report of the listing test, each cost the float32 sum (numpy) in list
order of the float32 terms ((target - calculated) / sigma)^2, computed as
delta*delta / (sigma*sigma), written as F12.5.

Usage: gen_restraint_fit.py [--check]
"""
import sys
from pathlib import Path

import numpy as np

HERE = Path(__file__).resolve().parent
OUT = HERE / "restraint_fit_costs.txt"

SECTIONS = [
    ("   Distance Restraints Cost = Sum{[(dobs-dcalc)/Sigma]^2} = ",
     [(1.5, 1.4873, 0.02), (2.1, 2.1, 0.01), (1.9, 0.0, 0.03)]),
    ("   Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} = ",
     [(109.5, 107.25, 1.0), (120.0, 121.3, 0.5)]),
    ("   Torsion Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} = ", [(60.0, 55.5, 2.0)]),
]


def text():
    lines = []
    for title, rows in SECTIONS:
        cost = np.float32(0)
        for target, calc, sigma in rows:
            t, c, s = np.float32(target), np.float32(calc), np.float32(sigma)
            delta = np.float32(t - c)
            cost = np.float32(cost + np.float32(np.float32(delta * delta) / np.float32(s * s)))
        lines.append(title + "%12.5f" % float(cost))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    out = text()
    if "--check" in sys.argv:
        sys.exit(0 if OUT.read_text() == out else 1)
    OUT.write_text(out)
