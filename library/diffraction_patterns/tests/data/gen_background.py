#!/usr/bin/python3
"""Writes the background-points file of the interpolation test and what
numpy.interp gives between its points on the test's pattern: 81 points from
10 to 30 at step 0.25, the background points (with comment and blank lines
among them) at 11.3, 14.0, 16.5, 19.7, 25.1 and 28.0.

    /usr/bin/python3 gen_background.py        (writes into the working folder)"""
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
import refdata  # noqa: E402

POINTS = [(11.3, 120.0), (14.0, 150.5), (16.5, 90.0), (19.7, 101.25), (25.1, 80.0), (28.0, 95.0)]


def main():
    with open("background_points.bgr", "w") as out:
        out.write("! Position      Background_value\n")
        for k, (p, v) in enumerate(POINTS):
            out.write("%12.5f %14.4f\n" % (p, v))
            if k == 2:
                out.write("# a comment between the points\n\n")
    # The pattern's abscissae as the test forms them, in single precision.
    x = np.array([np.float32(np.float32(10.0) + np.float32(0.25) * np.float32(i)) for i in range(81)], dtype=np.float64)
    pos = np.array([np.float32("%.5f" % p) for p, _ in POINTS], dtype=np.float64)
    val = np.array([np.float32("%.4f" % v) for _, v in POINTS], dtype=np.float64)
    w = refdata.Writer("background_interp.txt", "gen_background.py", "numpy.interp through the background points")
    w.block("x", x)
    w.block("back", np.interp(x, pos, val))
    w.close()


if __name__ == "__main__":
    main()
