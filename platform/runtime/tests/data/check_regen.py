#!/usr/bin/python3
"""Opt-in check: builds unformatted_records.f90 with gfortran in a scratch
folder, runs it there and compares the files it writes with the committed
ones. Exits 77 (skipped) without gfortran."""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
gfortran = shutil.which("gfortran")
if gfortran is None:
    sys.exit(77)
with tempfile.TemporaryDirectory() as tmp:
    exe = os.path.join(tmp, "unformatted_records")
    subprocess.run([gfortran, "-o", exe, os.path.join(here, "unformatted_records.f90")], check=True)
    subprocess.run([exe], cwd=tmp, check=True)
    bad = [f for f in ("unformatted_sequential.bin", "unformatted_stream.bin")
           if not filecmp.cmp(os.path.join(tmp, f), os.path.join(here, f), shallow=False)]
print("differs: " + " ".join(bad) if bad else "unformatted files reproduced")
sys.exit(1 if bad else 0)
