#!/usr/bin/python3
"""Opt-in check: reruns the generators of the spline, background and merge
reference data in a scratch folder and compares what they write with the
committed files. Exits 77 (skipped) when numpy or scipy is missing."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from regen_check import require, rerun

require("numpy", "scipy")
generators = {
    "gen_resampling.py": ["resample_250_lines.xy", "resample_150_lines.xy", "xydata_resampling.txt"],
    "gen_background.py": ["background_points.bgr", "background_interp.txt"],
    "gen_merge.py": ["merge_reference.txt"],
}
sys.exit(0 if rerun(generators, quiet=True) else 1)
