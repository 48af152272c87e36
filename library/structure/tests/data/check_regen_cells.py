#!/usr/bin/python3
"""Opt-in check: reruns gen_cells.py in a scratch folder and compares its
output with the committed cells.txt byte for byte. Exits 77 (skipped) when
cctbx, numpy or uncertainties is missing."""
import filecmp
import os
import subprocess
import sys
import tempfile

try:
    import cctbx.uctbx  # noqa: F401
    import numpy  # noqa: F401
    import uncertainties  # noqa: F401
except ImportError as e:
    print(f"skipped: {e}")
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
with tempfile.TemporaryDirectory() as tmp:
    subprocess.run([sys.executable, os.path.join(here, "gen_cells.py")], cwd=tmp, check=True)
    same = filecmp.cmp(os.path.join(tmp, "cells.txt"), os.path.join(here, "cells.txt"), shallow=False)
print("cells.txt: " + ("reproduced" if same else "differs from the committed file"))
sys.exit(0 if same else 1)
