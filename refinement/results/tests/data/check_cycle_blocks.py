"""Opt-in check that gen_cycle_blocks.f90, built with gfortran, still writes
the committed golden listings of test_cycle_results byte for byte."""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = [f"golden_{job}.{ext}" for job in ("cw", "tof") for ext in ("out", "sum", "rpa")]


def main():
    gfortran = shutil.which("gfortran")
    if gfortran is None:
        sys.exit(77)
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "gen_cycle_blocks")
        subprocess.run([gfortran, "-J", tmp, "-o", exe, os.path.join(HERE, "gen_cycle_blocks.f90")], check=True)
        subprocess.run([exe], cwd=tmp, check=True)
        bad = [f for f in FILES if not filecmp.cmp(os.path.join(tmp, f), os.path.join(HERE, f), shallow=False)]
    if bad:
        print("differ from gen_cycle_blocks.f90:", " ".join(bad))
        sys.exit(1)


if __name__ == "__main__":
    main()
