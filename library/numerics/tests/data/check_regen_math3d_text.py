#!/usr/bin/python3
"""Opt-in check: reruns the generators of the 3-D vector and text reference
data in a scratch folder and compares what they write with the committed
files. Exits 77 (skipped) when a module they need is missing.

operators.txt reads the shared cctbx reference spacegroups.json; the
recorded solver table solve_fixed_points.txt has no generator here (it was
written by the solver of the commit its header names) and is not checked.
"""
import sys

from regen_check import require, rerun

require("cctbx", "gemmi", "numpy", "scipy", "sympy", "uncertainties")
generators = {
    "gen_operators.py": ["operators.txt"],
    "gen_math3d.py": ["math3d.txt"],
    "gen_geometric_fits.py": ["geometric_fits.txt"],
    "gen_fraction_text.py": ["fraction_text.txt"],
    "gen_setting_texts.py": ["setting_texts.txt"],
    "gen_values_sigmas.py": ["values_sigmas.txt"],
    "gen_cif_fixture.py": ["keyword_fixture.cif", "keyword_fixture_expected.txt"],
}
sys.exit(0 if rerun(generators, quiet=True) else 1)
