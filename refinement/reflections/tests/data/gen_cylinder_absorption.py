#!/usr/bin/python3
"""Writes cylinder_absorption.txt: the transmission factor of a cylinder of
radius R in an equatorial beam, A = (1/(pi R^2)) * integral over the cross
section of exp(-mu (l_in + l_out)), by midpoint quadrature on a fine grid
(numpy), for muR and 2theta on a small table. Lines: muR, 2theta, A."""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def transmission(muR, tth_deg, n=3000):
    g = (np.arange(n) + 0.5) / n * 2.0 - 1.0
    x, y = np.meshgrid(g, g)
    inside = x * x + y * y < 1.0
    x, y = x[inside], y[inside]
    l_in = x + np.sqrt(1.0 - y * y)  # beam along +x, entering at x = -sqrt(1 - y^2)
    t = np.radians(tth_deg)
    dx, dy = np.cos(t), np.sin(t)
    pd = x * dx + y * dy
    l_out = -pd + np.sqrt(pd * pd - (x * x + y * y - 1.0))
    return float(np.mean(np.exp(-muR * (l_in + l_out))))


def main():
    lines = []
    for muR in (0.1, 0.3, 0.5):
        for tth in (10.0, 40.0, 80.0, 120.0, 160.0):
            lines.append("%.2f %.1f %.7f" % (muR, tth, transmission(muR, tth)))
    with open(os.path.join(HERE, "cylinder_absorption.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
