#!/usr/bin/python3
"""Opt-in check: reruns gen_reader_references.py, which writes the reference
files of the instrument and laboratory readers and runs xyconv on those
xylib reads, in a scratch folder and compares every file it writes with the
committed one. Exits 77 (skipped) when xyconv (Debian's libxy-bin) or numpy
is missing."""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from regen_check import HERE, require, rerun

require("numpy")
if shutil.which("xyconv") is None:
    print("check_regen_readers.py: skipped: xyconv (Debian's libxy-bin) is not installed", file=sys.stderr)
    sys.exit(77)
outputs = sorted(os.path.join("readers", f) for f in os.listdir(os.path.join(HERE, "readers")))
sys.exit(0 if rerun({"gen_reader_references.py": outputs}, quiet=True) else 1)
