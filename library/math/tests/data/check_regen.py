#!/usr/bin/python3
"""Opt-in check: reruns gen_degree_functions.py in a scratch folder and
compares its table with the committed one. Exits 77 (skipped) without numpy
or mpmath."""
import sys

import os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from regen_check import require, rerun

require("mpmath", "numpy")
sys.exit(0 if rerun({"gen_degree_functions.py": ["degree_functions.txt"]}) else 1)
