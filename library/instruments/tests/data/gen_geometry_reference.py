#!/usr/bin/python3
"""Writes geometry_reference.txt, the reference values of the UB and
detector-geometry tests, in the block format of library/core/tests/data/refdata.py:

  ub_C_O, direct_C_O, reciprocal_C_O   for five cells C (cctbx's unit_cell and
      its reciprocal()) and two orientations O: UB = U B, B the transpose of
      cctbx's fractionalization matrix (its columns are a*, b*, c*);
  bisect_hkl, bisect_angles, bisect_z, bisect_wave   fifty reflections of
      ub_1_1 in bisecting geometry: z = UB h, gamma = 2 theta, omega = theta,
      chi and phi from z;
  pixel_T_G   z1 of pixels (1, 1) and (256, 640) for detector type T and
      geometry G (1: the Y74 defaults, 2: with offsets), with the angles and
      wavelength of block pixel_setting, by the six steps of the pixel
      conversion evaluated with numpy.

The formulas are written from the geometry's description (the rotations and
the steps in library/instruments/detector_geometry.h), not from the C++.
Pixel offsets from the detector centre count from 0: u = p2 - 1, v = p1 - 1.

  /usr/bin/python3 gen_geometry_reference.py   (writes into the working folder)
"""
import math
import os
import sys

import numpy as np
from cctbx import uctbx

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "core", "tests", "data"))
import refdata  # noqa: E402

CELLS = [
    (5.1, 6.2, 7.3, 81.5, 96.2, 103.7),   # triclinic
    (8.5, 5.4, 9.9, 90.0, 107.3, 90.0),   # monoclinic
    (4.9, 7.7, 11.2, 90.0, 90.0, 90.0),   # orthorhombic
    (4.76, 4.76, 12.99, 90.0, 90.0, 120.0),  # hexagonal
    (5.431, 5.431, 5.431, 90.0, 90.0, 90.0),  # cubic
]


def axis_rotation(axis, deg):
    a = np.asarray(axis, float)
    a /= np.linalg.norm(a)
    t = math.radians(deg)
    k = np.array([[0, -a[2], a[1]], [a[2], 0, -a[0]], [-a[1], a[0], 0]])
    return np.eye(3) + math.sin(t) * k + (1 - math.cos(t)) * k @ k


ORIENTATIONS = [axis_rotation((1, 2, 3), 37.0), axis_rotation((-2, 1, 0.5), 121.0)]


def rz(deg):  # the omega and phi rotations: (z1 c - z2 s, z1 s + z2 c, z3)
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def rchi(deg):  # (z1 c - z3 s, z2, z1 s + z3 c)
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return np.array([[c, 0, -s], [0, 1, 0], [s, 0, c]])


def pixel_z1(p1, p2, angles, geom, wave):
    """The six steps, literally, for one pixel."""
    gamma, omega, chi, phi = angles
    d, s1, s2, n1, n2, ox, oy, oz, typ = geom
    ca, cb = (n2 - 1) / 2.0, (n1 - 1) / 2.0
    u, v = p2 - 1, p1 - 1
    x = (ca - u) * s2 + ox
    if typ == 1:
        t = (cb - v) * s1 / d
        y = d * math.cos(t) + oy
        z = d * math.sin(t) + oz
        r = math.hypot(x, y)
        g = gamma + math.degrees(math.atan2(x, y))
        n = math.degrees(math.atan2(z, r))
    elif typ == 2:
        z = -s1 * (cb - v) + oz
        y = d + oy
        r = math.hypot(x, y)
        g = gamma + math.degrees(math.atan2(x, y))
        n = math.degrees(math.atan2(z, r))
    else:
        z = (cb - v) * s1 + oz
        y = d + oy
        g = gamma + (x / y) * 57.29577951308232
        n = math.degrees(math.atan2(z, y))
    g, n = math.radians(g), math.radians(n)
    zz = np.array([math.sin(g) * math.cos(n), math.cos(g) * math.cos(n) - 1, math.sin(n)]) / wave
    return rz(phi) @ rchi(chi) @ rz(omega) @ zz


def main():
    w = refdata.Writer("geometry_reference.txt", "gen_geometry_reference.py", "UB cells, bisecting angles, pixels")
    ubs = {}
    for c, params in enumerate(CELLS, start=1):
        uc = uctbx.unit_cell(params)
        b = np.array(uc.fractionalization_matrix()).reshape(3, 3).T
        for o, u in enumerate(ORIENTATIONS, start=1):
            ub = u @ b
            ubs[(c, o)] = ub
            w.block("ub_%d_%d" % (c, o), ub)
            w.block("direct_%d_%d" % (c, o), np.array(uc.parameters()))
            w.block("reciprocal_%d_%d" % (c, o), np.array(uc.reciprocal().parameters()))

    # Bisecting geometry: after omega = theta the vector lies along x with
    # length |z|; chi lifts it out of the plane and phi turns it about z.
    wave = 1.0
    ub = ubs[(1, 1)]
    hkl, angles, zs = [], [], []
    for h in range(-3, 4):
        for k in range(-3, 4):
            for l in range(-3, 4):
                if (h, k, l) == (0, 0, 0) or len(hkl) == 50 or (h + 2 * k + 3 * l) % 3 != 0:
                    continue
                z = ub @ np.array([h, k, l], float)
                length = np.linalg.norm(z)
                s = wave * length / 2
                if s >= 0.95:
                    continue
                theta = math.degrees(math.asin(s))
                chi = math.degrees(math.asin(z[2] / length))
                phi = math.degrees(math.atan2(z[1], z[0]))
                hkl.append((h, k, l))
                angles.append((2 * theta, theta, chi, phi))
                zs.append(z)
    assert len(hkl) == 50
    w.block("bisect_wave", np.array(wave))
    w.block("bisect_hkl", np.array(hkl, float))
    w.block("bisect_angles", np.array(angles))
    w.block("bisect_z", np.array(zs))

    setting = (35.5, 12.25, -40.5, 123.75)
    pwave = 1.18
    w.block("pixel_setting", np.array(list(setting) + [pwave]))
    geoms = {1: (764.0, 1.5625, 2.5, 256, 640, 0.0, 0.0, 0.0), 2: (764.0, 1.5625, 2.5, 256, 640, 1.5, -2.0, 0.25)}
    for typ in (1, 2, 3):
        for gi, g in geoms.items():
            rows = [pixel_z1(p1, p2, setting, g + (typ,), pwave) for p1, p2 in ((1, 1), (256, 640))]
            w.block("pixel_%d_%d" % (typ, gi), np.array(rows))
    w.close()


if __name__ == "__main__":
    main()
