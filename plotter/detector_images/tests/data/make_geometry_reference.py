"""The scattering angle of every pixel of the flat detectors against
python3-pyfai: geometry_reference.txt holds pyFAI's twoThetaArray (degrees)
of the type-2 detectors of the mode (488 mm; 32 x 32 pixels of 2 mm and
128 x 128 of 1 mm, every third pixel), the point of normal incidence at the detector centre,
for the detector at gamma = 0 and turned by gamma = 30 degrees (pyFAI's
rot1), and the numpy formula of the type-3 detector (Y74: 760 mm, 640 x 256
pixels of 2.5 x 1.56 mm, every eighth; 2theta from cos 2theta = cos g cos n).

Rows are the vertical pixel index p1 (pyFAI's dim1), columns the horizontal
p2 (dim2). The mode's X = (ca - (p2 - 1)) s2 grows to the left while pyFAI's
dim2 grows to the right, and the mode's gamma turns the detector towards
+X: column p2 of the mode is pyFAI's column N2 - p2 + 1, and gamma is rot1.

Run with /usr/bin/python3 (numpy, pyFAI); `--check` compares instead of
writing.
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "geometry_reference.txt")


def pyfai_two_theta(dist_mm, pixel_mm, n1, n2, gamma, wave):
    from pyFAI.geometry import Geometry
    g = Geometry(dist=dist_mm * 1e-3, poni1=n1 * pixel_mm * 1e-3 / 2, poni2=n2 * pixel_mm * 1e-3 / 2,
                 pixel1=pixel_mm * 1e-3, pixel2=pixel_mm * 1e-3, rot1=np.radians(gamma), wavelength=wave * 1e-10)
    tth = np.degrees(g.twoThetaArray((n1, n2)))  # [p1 - 1, pyFAI column]
    return tth[:, ::-1]  # the mode's columns p2


def type3_two_theta(dist, s2, s1, n1, n2, gamma):
    p1 = np.arange(1, n1 + 1)[:, None]
    p2 = np.arange(1, n2 + 1)[None, :]
    X = ((n2 - 1) / 2.0 - (p2 - 1)) * s2
    Z = ((n1 - 1) / 2.0 - (p1 - 1)) * s1
    g = np.radians(gamma + X / dist * 57.29577951308232)
    n = np.arctan2(Z, dist)
    return np.degrees(np.arccos(np.cos(g) * np.cos(n)))


def main():
    # type, distance, s2, s1, N1, N2, gamma, stride, 2theta
    cases = []
    for pixel, n, stride in ((2.0, 32, 1), (1.0, 128, 3)):
        for gamma in (0.0, 30.0):
            cases.append((2, 488.0, pixel, pixel, n, n, gamma, stride, pyfai_two_theta(488.0, pixel, n, n, gamma, 1.5)))
    for gamma in (0.0, 30.0):
        cases.append((3, 760.0, 2.5, 1.56, 256, 640, gamma, 8, type3_two_theta(760.0, 2.5, 1.56, 256, 640, gamma)))
    lines = ["# case: type D s2 s1 N1 N2 gamma stride; then 2theta (degrees) of pixels p1, p2 = 1, 1 + stride, ...,",
             "# p2 fastest, one row of p1 a line"]
    for t, d, s2, s1, n1, n2, gamma, stride, a in cases:
        lines.append("case %d %g %g %g %d %d %g %d" % (t, d, s2, s1, n1, n2, gamma, stride))
        lines += [" ".join("%.9f" % v for v in row[::stride]) for row in a[::stride]]
    text = "\n".join(lines) + "\n"
    if "--check" in sys.argv:
        with open(OUT) as f:
            return 0 if f.read() == text else 1
    with open(OUT, "w", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
