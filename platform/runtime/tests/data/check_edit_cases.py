#!/usr/bin/python3
"""Opt-in check: builds gen_edit_cases.f90 with gfortran in a scratch folder,
runs it there and compares the table it writes with the committed
edit_cases.txt. Exits 77 (skipped) without gfortran."""
import sys

from fortran_regen import files_differing

bad = files_differing("gen_edit_cases.f90", ["edit_cases.txt"], ["-O0", "-ffree-line-length-none"])
print("edit_cases.txt differs" if bad else "edit_cases.txt reproduced")
sys.exit(1 if bad else 0)
