#!/usr/bin/python3
"""Opt-in check: gen_message_int.f90, built with gfortran in a scratch folder,
still writes the committed message_int_cases.txt byte for byte. Exits 77
(skipped) without gfortran."""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = "message_int_cases.txt"

gfortran = shutil.which("gfortran")
if gfortran is None:
    sys.exit(77)
with tempfile.TemporaryDirectory() as tmp:
    exe = os.path.join(tmp, "gen_message_int")
    subprocess.run([gfortran, "-O0", "-J", tmp, "-o", exe, os.path.join(HERE, "gen_message_int.f90")],
                   check=True)
    subprocess.run([exe], cwd=tmp, check=True)
    same = filecmp.cmp(os.path.join(tmp, OUTPUT), os.path.join(HERE, OUTPUT), shallow=False)
print(OUTPUT + (" reproduced" if same else " differs"))
sys.exit(0 if same else 1)
