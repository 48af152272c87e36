#!/usr/bin/python3
"""Opt-in check: reruns gen_degree_functions.py in a scratch folder and
compares its table with the committed one. Exits 77 (skipped) without numpy
or mpmath."""
import sys

from regen_check import require, rerun

require("mpmath", "numpy")
sys.exit(0 if rerun({"gen_degree_functions.py": ["degree_functions.txt"]}) else 1)
