#!/usr/bin/python3
"""Opt-in check: reruns the reference-data generators of the general
mathematics tests and the prime-table generator in a scratch folder and
compares their output with the committed files. Exits 77 (skipped) when
numpy, scipy, mpmath or sympy is missing."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from regen_check import HERE, require, rerun

module = os.path.dirname(os.path.dirname(HERE))
require("mpmath", "numpy", "scipy", "sympy")

generators = {
    "gen_linear_algebra.py": ["linear_algebra.txt"],
    "gen_eigen_svd.py": ["eigen_svd.txt"],
    "gen_linear_dependence.py": ["linear_dependence.txt"],
    "gen_special_functions.py": ["special_functions.txt"],
    "gen_splines.py": ["splines.txt"],
    "gen_misc.py": ["misc.txt"],
}
ok = rerun(generators)
table = subprocess.run([sys.executable, os.path.join(module, "tools", "gen_prime_table.py")],
                       check=True, capture_output=True, text=True).stdout
with open(os.path.join(module, "prime_table.cpp")) as f:
    same = f.read() == table
print("prime_table.cpp: " + ("reproduced" if same else "differs from the generator's output"))
sys.exit(0 if ok and same else 1)
