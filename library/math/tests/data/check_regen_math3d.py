#!/usr/bin/python3
"""Opt-in check: reruns the generators of the 3-D vector reference data and
of the operator table (which the text tests share) in a scratch folder and
compares what they write with the committed files. Exits 77 (skipped) when a module they need is missing.

operators.txt reads the shared cctbx reference spacegroups.json; the
recorded solver table solve_fixed_points.txt has no generator here (it was
written by the solver of the commit its header names) and is not checked.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from regen_check import require, rerun

require("cctbx", "numpy", "scipy")
generators = {
    "gen_operators.py": ["operators.txt"],
    "gen_math3d.py": ["math3d.txt"],
    "gen_geometric_fits.py": ["geometric_fits.txt"],
}
sys.exit(0 if rerun(generators, quiet=True) else 1)
