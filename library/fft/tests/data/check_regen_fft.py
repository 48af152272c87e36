#!/usr/bin/python3
"""Opt-in check: reruns the numpy reference generator of the Fourier-transform
tests in a scratch folder and compares its output with the committed files.
Exits 77 (skipped) when numpy is missing."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from regen_check import require, rerun

require("numpy")
generators = {
    "gen_fft_reference.py": ["fft_input_pool.f32", "fft_reference.f32", "fft_reference.txt"],
    "gen_real_fft_reference.py": ["real_fft_reference.txt"],
}
sys.exit(0 if rerun(generators) else 1)
