#!/usr/bin/python3
"""Opt-in check: reruns the reference-data generators of the least-squares
tests in a scratch folder and compares their output with the committed
files. Exits 77 (skipped) when numpy or scipy is missing."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from regen_check import require, rerun

require("numpy", "scipy")
ok = rerun({
    "gen_minpack_reference.py": ["minpack_reference.txt"],
    "gen_linear_pieces.py": ["linear_pieces.txt"],
})
sys.exit(0 if ok else 1)
