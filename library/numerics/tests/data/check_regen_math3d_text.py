#!/usr/bin/python3
"""Opt-in check: reruns the generators of the 3-D vector and text reference
data in a scratch folder and compares what they write with the committed
files. Exits 77 (skipped) when a module they need is missing.

operators.txt reads the shared cctbx reference spacegroups.json; the
recorded solver table solve_fixed_points.txt has no generator here (it was
written by the solver of the commit its header names) and is not checked.
"""
import filecmp
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
try:
    import cctbx  # noqa: F401
    import gemmi  # noqa: F401
    import numpy  # noqa: F401
    import scipy  # noqa: F401
    import sympy  # noqa: F401
    import uncertainties  # noqa: F401
except ImportError:
    sys.exit(77)
generators = {
    "gen_operators.py": ["operators.txt"],
    "gen_math3d.py": ["math3d.txt"],
    "gen_geometric_fits.py": ["geometric_fits.txt"],
    "gen_fraction_text.py": ["fraction_text.txt"],
    "gen_setting_texts.py": ["setting_texts.txt"],
    "gen_values_sigmas.py": ["values_sigmas.txt"],
    "gen_cif_fixture.py": ["keyword_fixture.cif", "keyword_fixture_expected.txt"],
}
ok = True
with tempfile.TemporaryDirectory() as tmp:
    for gen, outputs in generators.items():
        subprocess.run([sys.executable, os.path.join(here, gen)], cwd=tmp, check=True, stdout=subprocess.DEVNULL)
        for out in outputs:
            same = filecmp.cmp(os.path.join(tmp, out), os.path.join(here, out), shallow=False)
            print("%s: %s" % (out, "reproduced" if same else "differs from the committed file"))
            ok = ok and same
sys.exit(0 if ok else 1)
