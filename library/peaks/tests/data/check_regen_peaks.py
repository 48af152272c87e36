#!/usr/bin/python3
"""Opt-in check: reruns the reference-data generators of the peak-shape tests
(quadrature rules, erfc and E1, E1 over the time-of-flight arguments, constant-wavelength and time-of-flight
shapes, the Thompson-Cox-Hastings widths) in a scratch folder and compares their output with the committed
files. Exits 77 (skipped) when numpy, scipy or mpmath is missing."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from regen_check import require, rerun

require("mpmath", "numpy", "scipy")
generators = {
    "gen_gauss_legendre.py": ["gauss_legendre.txt"],
    "gen_erfc_e1.py": ["erfc_e1.txt"],
    "gen_e1_regions.py": ["e1_regions.txt"],
    "gen_cw_peaks.py": ["cw_peaks.txt"],
    "gen_tof_peaks.py": ["tof_peaks.txt"],
    "gen_tch_widths.py": ["tch_widths.txt"],
}
sys.exit(0 if rerun(generators) else 1)
