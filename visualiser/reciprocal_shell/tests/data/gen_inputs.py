#!/usr/bin/python3
"""Writes the small inputs of the window tests: a P 21/c structure with a
reflection file (h k l Fo sigma, Fo a smooth function of the indices), and
a bisecting-geometry input with an angle file."""
import math
import os

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "p21c.cfl"), "w") as f:
    f.write("TITLE P 21/c test structure\nCELL 5.0 6.0 7.0 90.0 100.0 90.0\nSPGR P 1 21/c 1\n"
            "D_MIN 1.45\nHKLFIL p21c.hkl\n")
with open(os.path.join(here, "p21c.hkl"), "w") as f:
    for h in range(-2, 3):
        for k in range(0, 3):
            for l in range(-1, 3):
                if (h, k, l) == (0, 0, 0):
                    continue
                fo = 10.0 + 5.0 * math.cos(h + 2 * k) + l * l
                f.write("%4d%4d%4d%10.3f%8.3f\n" % (h, k, l, fo, 0.5))
with open(os.path.join(here, "bisecting.cfl"), "w") as f:
    f.write("TITLE bisecting angles\nCELL 5.0 6.0 7.0 90.0 90.0 90.0\nSPGR P 1\nWAVE 1.0\n"
            "DIFGEOM 0\nANGFIL bisecting.ang\n")
with open(os.path.join(here, "bisecting.ang"), "w") as f:
    for omega, chi, phi in [(10, 0, 0), (12, 30, 45), (15, 60, 90), (8, 90, 10)]:
        f.write("%8.2f%8.2f%8.2f\n" % (omega, chi, phi))
