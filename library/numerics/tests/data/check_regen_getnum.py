#!/usr/bin/python3
"""Opt-in check: reruns gen_getnum_words.py in a scratch folder and compares
its table with the committed one. Exits 77 (skipped) without numpy."""
import filecmp
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
try:
    import numpy  # noqa: F401
except ImportError:
    sys.exit(77)
with tempfile.TemporaryDirectory() as tmp:
    subprocess.run([sys.executable, os.path.join(here, "gen_getnum_words.py")], cwd=tmp, check=True)
    same = filecmp.cmp(os.path.join(tmp, "getnum_words.txt"),
                       os.path.join(here, "getnum_words.txt"), shallow=False)
print("getnum_words.txt: " + ("reproduced" if same else "differs from the committed table"))
sys.exit(0 if same else 1)
