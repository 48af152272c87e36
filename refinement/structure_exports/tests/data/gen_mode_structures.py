#!/usr/bin/python3
"""The complete structure of the symmetry-mode fixture of test_mode_structures
by numpy: for each atom the final position r = r0 + sum of Coeff V A over its
records, the sigmas sqrt(sum (Coeff V s)^2) over the refined amplitudes, the
displacement d = r - r0 and its length sqrt(d G d) with the metric of the
cell (a 5, b 6, c 7, beta 100 degrees).

Writes mode_structures.txt beside this script: per atom its label, x, y, z,
their sigmas, dx, dy, dz and Dist; --check compares a fresh computation with
the committed file (exit 1 on a difference, 77 without numpy).
"""
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "mode_structures.txt")

ATOMS = [("Ti1abc", [0.10, 0.20, 0.30]), ("O1", [0.40, 0.10, 0.25])]
# mode, atom, coefficient, vector (the representation plays no part here)
RECORDS = [(1, "Ti1abc", 1.0, [0.10, 0.0, 0.0]), (2, "Ti1abc", 0.5, [0.0, 0.20, 0.0]),
           (2, "O1", 1.0, [0.0, 0.0, 0.10]), (1, "O1", -1.0, [0.05, 0.05, 0.0])]
AMPLITUDES = {1: 0.3, 2: -0.2, 3: 0.0}
SIGMAS = {1: 0.013, 2: 0.023}  # mode 3 is not refined


def metric(a, b, c, al, be, ga):
    al, be, ga = np.radians([al, be, ga])
    return np.array([[a * a, a * b * np.cos(ga), a * c * np.cos(be)],
                     [a * b * np.cos(ga), b * b, b * c * np.cos(al)],
                     [a * c * np.cos(be), b * c * np.cos(al), c * c]])


def lines():
    G = metric(5.0, 6.0, 7.0, 90.0, 100.0, 90.0)
    out = []
    for label, x0 in ATOMS:
        x0 = np.array(x0)
        d = np.zeros(3)
        s2 = np.zeros(3)
        for m, atm, coeff, v in RECORDS:
            if atm != label:
                continue
            d += coeff * np.array(v) * AMPLITUDES[m]
            if m in SIGMAS:
                s2 += (coeff * np.array(v) * SIGMAS[m]) ** 2
        r = x0 + d
        dist = np.sqrt(d @ G @ d)
        out.append(label + " " + " ".join("%.8f" % v for v in list(r) + list(np.sqrt(s2)) + list(d) + [dist]))
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    text = lines()
    if "--check" in sys.argv:
        sys.exit(0 if open(OUT).read() == text else 1)
    open(OUT, "w").write(text)
