#!/usr/bin/python3
"""Reruns gen_numor_retrieval.py into a scratch folder and compares every
file it writes with the committed one. Exit 0 when all agree, 1 when a file
differs, 77 (skipped) without numpy, cctbx or compress(1)."""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

try:
    import numpy  # noqa: F401
    import cctbx  # noqa: F401
except ImportError:
    sys.exit(77)
if shutil.which("compress") is None:
    print("check_regen.py: skipped: compress (Debian's ncompress) is not installed", file=sys.stderr)
    sys.exit(77)

with tempfile.TemporaryDirectory() as out:
    subprocess.run([sys.executable, os.path.join(HERE, "gen_numor_retrieval.py"), out], check=True)
    bad = 0
    for root, _, files in os.walk(out):
        for name in files:
            made = os.path.join(root, name)
            rel = os.path.relpath(made, out)
            if rel.startswith("__pycache__"):
                continue
            kept = os.path.join(HERE, rel)
            if not os.path.exists(kept) or not filecmp.cmp(made, kept, shallow=False):
                print("differs:", rel)
                bad += 1
    sys.exit(1 if bad else 0)
