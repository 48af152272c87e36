#!/usr/bin/python3
"""Makes rutile_profile.txt, the calculated profile of the shipped example
seen by the plot tests, from the rutile.prf that the example's run writes
(cmake --build build --target run_example), read by the independent reader
of the profile-file tests. Keeps 2theta 20 to 80 degrees.

  make_rutile_fixture.py <build>/examples/rutile/rutile.prf rutile_profile.txt
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.abspath(os.path.join(here, "..", "..", "..", ".."))
sys.path.insert(0, os.path.join(root, "refinement", "pattern_files", "tests", "data"))
from read_prf import read_layout3  # noqa: E402

LO, HI = 20.0, 80.0


def main(prf, out):
    with open(prf) as f:
        title = f.readline().rstrip("\n")
    p = read_layout3(prf)
    points = [r for r in p["points"] if LO <= r[0] <= HI]
    refl = [r for r in p["reflections"] if LO <= r[0] <= HI]
    with open(out, "w") as f:
        f.write("# The example job's calculated profile, 2theta %g to %g: made by make_rutile_fixture.py\n" % (LO, HI))
        f.write("title %s\n" % title)
        f.write("points %d\n" % len(points))
        for x, yo, yc, _, bk in points:
            f.write("%.4f %.1f %.1f %.1f\n" % (x, yo, yc, bk))
        f.write("reflections %d\n" % len(refl))
        for pos, mark, hkl, _ in refl:
            phase = 1 - mark // 6
            f.write("%.4f %d %s\n" % (pos, phase, hkl.strip()))
    print(out, len(points), "points", len(refl), "reflections")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
