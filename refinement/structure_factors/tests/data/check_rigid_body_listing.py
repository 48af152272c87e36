"""Opt-in check that the listings gen_rigid_body_listing.f90 writes with
gfortran are, line for line and in order, the kExpectedOut and kExpectedSum
lines of test_rigid_body_listings.cpp, and that the numpy eigen pairs of L
there are those of gen_tls_eigen.py."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def literals(source, name):
    block = source.split(name + "[] = {", 1)[1].split("};", 1)[0]
    return [bytes(s, "utf-8").decode("unicode_escape") for s in re.findall(r'"((?:[^"\\]|\\.)*)"', block)]


def main():
    gfortran = shutil.which("gfortran")
    if gfortran is None:
        sys.exit(77)
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "gen_rigid_body_listing")
        subprocess.run([gfortran, "-o", exe, os.path.join(HERE, "gen_rigid_body_listing.f90")], check=True)
        lines = subprocess.run([exe], check=True, capture_output=True, text=True).stdout.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    cut = lines.index("SUM")
    source = open(os.path.join(HERE, "..", "test_rigid_body_listings.cpp")).read()
    ok = True
    for name, want in (("kExpectedOut", lines[:cut]), ("kExpectedSum", lines[cut + 1:])):
        got = literals(source, name)
        if got != want:
            ok = False
            print(name, "differs:", len(want), "lines from gfortran,", len(got), "in the test")
            for a, b in zip(want, got):
                if a != b:
                    print("  gfortran:", repr(a), "test:", repr(b))
                    break
    try:
        import numpy  # noqa: F401  (gen_tls_eigen.py needs it)
    except ImportError:
        sys.exit(77 if ok else 1)  # the listings already differ
    eigen = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "gen_tls_eigen.py")], check=True,
                           capture_output=True, text=True).stdout.strip()
    if eigen not in source:
        ok = False
        print("the numpy eigen pairs differ:", eigen)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
