#!/usr/bin/python3
"""Opt-in check: builds gen_edit_cases.f90 with gfortran in a scratch folder,
runs it there and compares the table it writes with the committed
edit_cases.txt. Exits 77 (skipped) without gfortran."""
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
    exe = os.path.join(tmp, "gen_edit_cases")
    subprocess.run([gfortran, "-O0", "-ffree-line-length-none", "-J", tmp, "-o", exe,
                    os.path.join(here, "gen_edit_cases.f90")], check=True)
    subprocess.run([exe], cwd=tmp, check=True)
    same = filecmp.cmp(os.path.join(tmp, "edit_cases.txt"), os.path.join(here, "edit_cases.txt"),
                       shallow=False)
print("edit_cases.txt reproduced" if same else "edit_cases.txt differs")
sys.exit(0 if same else 1)
