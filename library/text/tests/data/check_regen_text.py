#!/usr/bin/python3
"""Opt-in check: reruns the generators of the text reference data (fraction,
setting, value-with-uncertainty texts and the keyword fixture) in a scratch
folder and compares what they write with the committed files. Exits 77
(skipped) when a module they need is missing."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from regen_check import require, rerun

require("gemmi", "numpy", "sympy", "uncertainties")
generators = {
    "gen_fraction_text.py": ["fraction_text.txt"],
    "gen_setting_texts.py": ["setting_texts.txt"],
    "gen_values_sigmas.py": ["values_sigmas.txt"],
    "gen_cif_fixture.py": ["keyword_fixture.cif", "keyword_fixture_expected.txt"],
}
sys.exit(0 if rerun(generators, quiet=True) else 1)
