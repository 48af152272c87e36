"""Opt-in check that the listing gen_molecule_listing.f90 writes with gfortran
is, line for line and in order, the listing test_phase_molecule.cpp expects
(its kExpectedListing lines)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    gfortran = shutil.which("gfortran")
    if gfortran is None:
        sys.exit(77)
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "gen_molecule_listing")
        subprocess.run([gfortran, "-o", exe, os.path.join(HERE, "gen_molecule_listing.f90")], check=True)
        lines = subprocess.run([exe], check=True, capture_output=True, text=True).stdout.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    source = open(os.path.join(HERE, "..", "test_phase_molecule.cpp")).read()
    block = source.split("kExpectedListing[] = {", 1)[1].split("};", 1)[0]
    expected = [bytes(s, "utf-8").decode("unicode_escape") for s in re.findall(r'"((?:[^"\\]|\\.)*)"', block)]
    if expected != lines:
        for i, (a, b) in enumerate(zip(lines, expected)):
            if a != b:
                print("line", i + 1, "gfortran:", repr(a), "test:", repr(b))
                break
        print(len(lines), "lines from gfortran,", len(expected), "in the test")
        sys.exit(1)
    sys.exit(0)


if __name__ == "__main__":
    main()
