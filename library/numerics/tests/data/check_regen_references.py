#!/usr/bin/python3
"""Opt-in check: reruns the reference-data generators of the general
mathematics tests and the prime-table generator in a scratch folder and
compares their output with the committed files. Exits 77 (skipped) when
numpy, scipy, mpmath or sympy is missing."""
import filecmp
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
module = os.path.dirname(os.path.dirname(here))
try:
    import mpmath  # noqa: F401
    import numpy  # noqa: F401
    import scipy  # noqa: F401
    import sympy  # noqa: F401
except ImportError:
    sys.exit(77)

generators = {
    "gen_linear_algebra.py": ["linear_algebra.txt"],
    "gen_eigen_svd.py": ["eigen_svd.txt"],
    "gen_linear_dependence.py": ["linear_dependence.txt"],
    "gen_special_functions.py": ["special_functions.txt"],
    "gen_splines.py": ["splines.txt"],
    "gen_misc.py": ["misc.txt"],
    "gen_gauss_legendre.py": ["gauss_legendre.txt"],
    "gen_erfc_e1.py": ["erfc_e1.txt"],
    "gen_cw_peaks.py": ["cw_peaks.txt"],
    "gen_tof_peaks.py": ["tof_peaks.txt"],
}
ok = True
with tempfile.TemporaryDirectory() as tmp:
    for script, outputs in generators.items():
        subprocess.run([sys.executable, os.path.join(here, script)], cwd=tmp, check=True)
        for out in outputs:
            same = filecmp.cmp(os.path.join(tmp, out), os.path.join(here, out), shallow=False)
            print(f"{out}: " + ("reproduced" if same else "differs from the committed file"))
            ok = ok and same
    table = subprocess.run([sys.executable, os.path.join(module, "tools", "gen_prime_table.py")],
                           check=True, capture_output=True, text=True).stdout
    with open(os.path.join(module, "prime_table.cpp")) as f:
        same = f.read() == table
    print("prime_table.cpp: " + ("reproduced" if same else "differs from the generator's output"))
    ok = ok and same
sys.exit(0 if ok else 1)
