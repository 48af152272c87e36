#!/usr/bin/python3
"""Writes the small observed-data fixtures of the tests, and for the X,Y,sigma
interpolation the values of scipy's natural cubic spline on a 0.05 grid
(xy_spline_expected.txt). Run from this directory; the tests never need
scipy."""
import numpy as np
from scipy.interpolate import CubicSpline


def lines_of(values, per_line, fmt):
    out = []
    for i in range(0, len(values), per_line):
        out.append("".join(fmt.format(v) for v in values[i:i + per_line]))
    return "\n".join(out) + "\n"


def write(name, text):
    with open(name, "w") as f:
        f.write(text)


# Code 0: 10/0.05/100 gives 1801 points, after two comment lines.
write("code0_1801.dat", "! step scan\n# second comment\n  10.0  0.05  100.0\n" +
      lines_of([100 + i for i in range(1801)], 10, " {:d}"))
# Code 0 with a BANK line: bank 2, 5 points; Thmin and Step from column 47.
bank = ("BANK" + "{:>5d}{:>8d}".format(2, 5)).ljust(46) + "1000.0 5.0\n"
write("code0_bank.dat", bank + " 10 20 30 40 50\n")
# 10/0.1/10.25: 4 points with code 0, 3 with code 8.
write("code0_small.dat", " 10 0.1 10.25  TSAMP 77.5\n 1 2 3 4\n")
write("code8_small.dat", "DMC title  TSAMP 12.5\nsecond title\n 10 0.1 10.25\n" +
      "".join("{:8.0f}".format(v) for v in (100, 400, 900)) + "\n" +
      "".join("{:8.0f}".format(v) for v in (10, 20, 30)) + "\n")
# Code 7: (i5,1x,f5.0,1x,a72) then (5(f7.2,1x,f8.1,1x,f5.1)).
write("code7.dat", "{:5d} {:5.0f} {}\n".format(2, 300, "code 7 title") +
      "{:7.2f} {:8.1f} {:5.1f}{:7.2f} {:8.1f} {:5.1f}\n".format(10.0, 100.0, 2.0, 10.1, 200.0, 2.0))
# Code 11: four heading lines, range, (5(f6.0,f10.0)) pairs of time and counts.
write("code11.dat", "variable time TSAMP 5.0\nh2\nh3\nh4\n 10 0.1 10.2\n" +
      "".join("{:6.0f}{:10.0f}".format(t, c) for t, c in ((1, 100), (2, 300), (1, 100))) + "\n")
# Ste 3 on 1000 points (1, 0.01, 10.99).
write("code0_1000.dat", " 1 0.01 10.99\n" + lines_of(list(range(1, 1001)), 10, " {:d}"))
# Two patterns naming one file read consecutive blocks.
write("code0_two.dat", " 10 1 12\n 1 2 3\n 20 1 21\n 7 8\n")

# X,Y,sigma files.
x = np.array([10.0, 10.3, 10.55, 11.0, 11.2, 11.6, 12.0])
y = np.array([120.0, 180.0, 400.0, 250.0, 90.0, 60.0, 140.0])
s = np.sqrt(y)
head = "XYDATA\nspline test\nINTER 1.0 1.0 1 0.05\nc3\nc4\nc5\n"
write("xy_spline.dat", head + "".join("{:.4f} {:.4f} {:.6f}\n".format(*r) for r in zip(x, y, s)))
grid = 10.0 + 0.05 * np.arange(int((12.0 - 10.0) / 0.05 + 1.05))
yi = np.maximum(1.0, CubicSpline(x, y, bc_type="natural")(grid))
vi = np.maximum(1.0, CubicSpline(x, s * s, bc_type="natural")(grid))
write("xy_spline_expected.txt", "".join("{:.6f} {:.8e} {:.8e}\n".format(*r) for r in zip(grid, yi, vi)))
data = "".join("{:.2f} {:.1f} {:.1f}\n".format(a, b, c) for a, b, c in ((10.0, 50, 5), (10.2, 60, 6), (10.5, 70, 7)))
write("xy_tsamp3.dat", "c1\nc2\nsample TSAMP 295.5\nc4\nc5\nc6\n" + data)
write("xy_tsamp1.dat", "TSAMP 295.5\nc2\nc3\nc4\nc5\nc6\n" + data)
write("xy_factors.dat", "XYDATA\nINTER 0 -2 0 0\nc3\nc4\nc5\nc6\n" + data)
write("xy_nosigma.dat", "c1\nc2\nc3\nc4\nc5\nc6\n10.0 50 0\n10.2 60 0\n10.5 70 0\n")
write("xy_zero.dat", "c1\nc2\nc3\nc4\nc5\nc6\n10.0 0 2\n10.2 60 6\n10.5 70 7\n")
write("xy_window.dat", "c1\nc2\nc3\nc4\nc5\nc6\n800 5 1\n1000 6 1\n5000 7 1\n20000 8 1\n25000 9 1\n")

# A resolution table of 401 rows, one more than the tables hold.
write("table_401.irf", "Too many rows\n401\n" + "".join("{:.2f} 0.1 0.01\n".format(10 + i * 0.1) for i in range(401)))
