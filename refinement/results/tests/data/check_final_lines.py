"""Opt-in check that every line gen_final_lines.f90 writes with gfortran
appears, as a C++ string literal, in test_final_listings.cpp."""
import os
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
        exe = os.path.join(tmp, "gen_final_lines")
        subprocess.run([gfortran, "-o", exe, os.path.join(HERE, "gen_final_lines.f90")], check=True)
        lines = subprocess.run([exe], check=True, capture_output=True, text=True).stdout.split("\n")
    source = open(os.path.join(HERE, "..", "test_final_listings.cpp")).read()
    missing = [l for l in lines if l.strip() and '"' + l + '"' not in source]
    for l in missing:
        print("not in the test:", repr(l))
    sys.exit(1 if missing else 0)


if __name__ == "__main__":
    main()
