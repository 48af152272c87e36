#!/usr/bin/python3
"""Opt-in check: builds unformatted_records.f90 with gfortran in a scratch
folder, runs it there and compares the files it writes with the committed
ones. Exits 77 (skipped) without gfortran."""
import sys

from fortran_regen import files_differing

bad = files_differing("unformatted_records.f90", ["unformatted_sequential.bin", "unformatted_stream.bin"])
print("differs: " + " ".join(bad) if bad else "unformatted files reproduced")
sys.exit(1 if bad else 0)
