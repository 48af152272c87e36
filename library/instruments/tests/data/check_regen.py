#!/usr/bin/python3
"""Opt-in check: the generators of the instrument module's tests still write
the committed files. gen_numors.py writes the numor, instrument and
calibration files and the fuzz corpora; gen_powder_numors.py the synthetic
powder numors of the adder (numpy); gen_geometry_reference.py the UB and
pixel references (it needs numpy and cctbx: exit 77 without them)."""
import filecmp
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))  # library/instruments
sys.path.insert(0, os.path.join(ROOT, "..", "core", "tests", "data"))
import regen_check  # noqa: E402

regen_check.require("numpy", "cctbx")

ok = True
with tempfile.TemporaryDirectory() as tmp:
    subprocess.run([sys.executable, os.path.join(HERE, "gen_numors.py"), tmp], check=True)
    subprocess.run([sys.executable, os.path.join(HERE, "gen_powder_numors.py"), tmp], check=True)
    for folder, _, files in os.walk(tmp):
        for name in sorted(files):
            made = os.path.join(folder, name)
            rel = os.path.relpath(made, tmp)
            committed = os.path.join(ROOT, rel)
            same = os.path.exists(committed) and filecmp.cmp(made, committed, shallow=False)
            if not same:
                print("%s: differs from the committed file" % rel)
            ok = ok and same
print("gen_numors.py, gen_powder_numors.py: %s" % ("every file reproduced" if ok else "differences found"))
ok = regen_check.rerun({"gen_geometry_reference.py": ["geometry_reference.txt"]}) and ok
sys.exit(0 if ok else 1)
