#!/usr/bin/python3
"""f' and f'' of Cl and Zn at the K-alpha1 lines of Cr, Fe, Cu, Mo and Ag
(2.28988, 1.93631, 1.54059, 0.70932, 0.55942 A) from Sasaki (1989) through
cctbx.eltbx.sasaki, rounded to 0.001, each with the wavelength its job's
reflection file gives (the Mo job: 0.71073 A, the K-alpha mean that data
files of Mo tubes give): the rows of the table of
WholeJobsSetup.SingleCrystalXrayJobsTakeTheColumnOfTheirDataWavelength
(test_whole_jobs_setup.cpp), printed as they stand there; --check compares
them with the rows in that file. The test never needs cctbx."""
import os
import re
import sys

try:
    from cctbx.eltbx import sasaki
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
LINES = ["2.28988", "1.93631", "1.54059", "0.70932", "0.55942"]
JOBS = ["2.28988", "1.93631", "1.54059", "0.71073", "0.55942"]


def terms(element, line):
    v = sasaki.table(element).at_angstrom(float(line))
    assert v.is_valid_fp() and v.is_valid_fdp(), (element, line)
    return round(v.fp(), 3), round(v.fdp(), 3)


def rows():
    out = []
    for line, job in zip(LINES, JOBS):
        cl, zn = terms("Cl", line), terms("Zn", line)
        out.append("{%sf, %.3ff, %.3ff, %.3ff, %.3ff, \"\"}," % (job, cl[0], cl[1], zn[0], zn[1]))
    return out


def main():
    want = rows()
    if "--check" not in sys.argv:
        print("\n".join(want))
        return 0
    with open(os.path.join(HERE, "..", "test_whole_jobs_setup.cpp")) as f:
        text = f.read()
    have = [r for r in re.findall(r"\{[0-9.]+f, [-0-9.f, ]+\"\"\},", text)]
    if have != want:
        print("test rows:\n" + "\n".join(have) + "\ncctbx rows:\n" + "\n".join(want))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
