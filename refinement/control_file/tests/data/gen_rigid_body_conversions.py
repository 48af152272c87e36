#!/usr/bin/python3
"""Writes rigid_body_conversions.txt: the internal-coordinate conversions of
rigid-body groups (KIND -21 ... -1) computed with numpy, for the reader's
test. Spherical (r, theta from z, phi from x), cylindrical (rho, phi, z),
Cartesian (x, y, z); angles in degrees (D) or radians (R).

  <KIND> <D|R> <three inputs> <three outputs>

Usage: gen_rigid_body_conversions.py [--check]
"""
import sys
from pathlib import Path

try:
    import numpy as np
except ImportError:  # the regen check counts this as skipped
    sys.exit(77)

OUT = Path(__file__).resolve().parent / "rigid_body_conversions.txt"


def sph_to_cart(r, t, p):
    return np.array([r * np.sin(t) * np.cos(p), r * np.sin(t) * np.sin(p), r * np.cos(t)])


def cyl_to_cart(rho, p, z):
    return np.array([rho * np.cos(p), rho * np.sin(p), z])


def cart_to_sph(v):
    r = np.linalg.norm(v)
    return np.array([r, np.arccos(v[2] / r), np.arctan2(v[1], v[0])])


def cart_to_cyl(v):
    return np.array([np.hypot(v[0], v[1]), np.arctan2(v[1], v[0]), v[2]])


# (KIND, input kind) -> conversion on radians; angle positions of input and output.
CONVERSIONS = {
    -21: (lambda s: cyl_to_cart(*s), [1], []),
    -20: (lambda s: cart_to_sph(cyl_to_cart(*s)), [1], [1, 2]),
    -12: (lambda s: cart_to_cyl(s), [], [1]),
    -10: (lambda s: cart_to_sph(s), [], [1, 2]),
    -2: (lambda s: cart_to_cyl(sph_to_cart(*s)), [1, 2], [1]),
    -1: (lambda s: sph_to_cart(*s), [1, 2], []),
}

INPUTS = {
    -21: [(1.5, 30.0, 0.4), (2.0, 135.0, -1.0), (0.8, -60.0, 2.5)],
    -20: [(1.5, 30.0, 0.4), (2.0, 135.0, -1.0), (0.8, -60.0, 2.5)],
    -12: [(1.0, 1.0, 0.5), (-0.7, 0.2, -1.1), (0.3, -1.4, 0.9)],
    -10: [(1.0, 1.0, 0.5), (-0.7, 0.2, -1.1), (0.3, -1.4, 0.9)],
    -2: [(1.5, 60.0, 30.0), (2.0, 120.0, -45.0), (1.2, 30.0, 170.0)],
    -1: [(1.5, 60.0, 30.0), (2.0, 120.0, -45.0), (2.0, 90.0, 0.0)],
}


def make_lines():
    lines = []
    for kind, (f, ain, aout) in CONVERSIONS.items():
        for unit in "DR":
            for s in INPUTS[kind]:
                s_in = np.array(s, dtype=float)
                rad = s_in.copy()
                for i in ain:
                    rad[i] = np.radians(s_in[i])
                out = f(rad)
                shown_in = rad if unit == "R" else s_in
                if unit == "D":
                    for i in aout:
                        out[i] = np.degrees(out[i])
                lines.append("%d %s %s %s" % (kind, unit, " ".join("%.9g" % x for x in shown_in),
                                              " ".join("%.9g" % x for x in out)))
    return "\n".join(lines) + "\n"


def main():
    text = make_lines()
    if "--check" in sys.argv:
        return 0 if OUT.read_text() == text else 1
    OUT.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
