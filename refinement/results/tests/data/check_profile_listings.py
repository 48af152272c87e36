"""Opt-in check that gen_profile_listings.f90, built with gfortran, still
writes the committed expected listings of test_profile_listings byte for
byte (profile_listings/)."""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "profile_listings")


def main():
    gfortran = shutil.which("gfortran")
    if gfortran is None:
        sys.exit(77)
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "gen_profile_listings")
        subprocess.run([gfortran, "-ffree-line-length-none", "-J", tmp, "-o", exe,
                        os.path.join(HERE, "gen_profile_listings.f90")], check=True)
        subprocess.run([exe], cwd=tmp, check=True)
        made = sorted(f for f in os.listdir(tmp) if f.startswith("profile_"))
        kept = sorted(os.listdir(DATA))
        bad = [f for f in made if f not in kept or
               not filecmp.cmp(os.path.join(tmp, f), os.path.join(DATA, f), shallow=False)]
        bad += [f for f in kept if f not in made]
    if bad:
        print("differ from gen_profile_listings.f90:", " ".join(bad))
        sys.exit(1)


if __name__ == "__main__":
    main()
