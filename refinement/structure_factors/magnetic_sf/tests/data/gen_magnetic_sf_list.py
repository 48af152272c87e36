#!/usr/bin/python3
"""The expected magnetic structure-factor listing and .mstf file of a small
fixture, written independently of the program's edit formats.

The fixture (magnetic_sf_list_fixture.txt) is one phase with one
propagation vector in a monoclinic cell, and reflections that test the
gathering (a value below 0.001, a reflection of another phase), the sort and
merge of reflections at one position, and the exclusion of groups outside
the range or inside an excluded region. RF2 is summed here with numpy; d is
1/|Q| by the reciprocal metric; the interaction vectors of the .mstf file
are the projections of the structure-factor vector perpendicular to Q formed
in Cartesian axes.

Writes the fixture, expected_magnetic_sf_list.hkl and
expected_magnetic_sf_list.mstf beside this script; --check compares.
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
CELL = [5.0, 6.0, 7.0, 90.0, 100.0, 90.0]
K = [0.5, 0.0, 0.25]
NAME = "Magnetic test phase with a long name beyond thirty"
THMIN, THMAX, ZERO = 5.0, 120.0, 0.1
EXCL = [(60.0, 62.0)]
RUN, TEMP = 7, 1.5
# phase h k l n mult FF BSFA position MRx MRy MRz MIx MIy MIz
REFLS = [
    (1, 0, 0, 0, 1, 2, 10.0, 9.5, 20.0, 0.5, -0.25, 0.125, 0.0, 0.75, -0.5),
    (1, 1, 0, 0, 1, 2, 5.0, 5.25, 20.0005, 1.0, 0.5, 0.0, 0.0, 0.0, 0.0),
    (1, 0, 1, 0, 1, 4, 10.0, 10.125, 20.0008, 0.0, 1.0, 0.0, 0.25, 0.0, 0.0),
    (1, 1, 1, 0, 1, 2, 0.0005, 0.5, 30.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0),
    (2, 1, 0, 1, 1, 2, 8.0, 8.0, 40.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0),
    (1, 1, 1, 1, -1, 2, 3.0, 2.0, 61.0, -0.5, 0.5, 0.5, 0.125, -0.125, 0.0),
    (1, 2, 0, 1, 1, 2, 7.0, 6.0, 119.95, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0),
    (1, 0, 0, 2, 1, 2, 4.0, 4.375, 80.0, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5),
]


def cell_matrix(cell):
    a, b, c, al, be, ga = cell
    al, be, ga = np.radians([al, be, ga])
    cos_gs = (np.cos(al) * np.cos(be) - np.cos(ga)) / (np.sin(al) * np.sin(be))
    sin_gs = np.sqrt(1 - cos_gs ** 2)
    av = np.array([a * np.sin(be) * sin_gs, -a * np.sin(be) * cos_gs, a * np.cos(be)])
    bv = np.array([0.0, b * np.sin(al), b * np.cos(al)])
    cv = np.array([0.0, 0.0, c])
    return np.column_stack([av, bv, cv])


A = cell_matrix(CELL)
UNITS = A / np.linalg.norm(A, axis=0)
BSTAR = np.linalg.inv(A).T


def q_of(r):
    q = np.array(r[1:4], float)
    if r[4] != 0:
        q += np.sign(r[4]) * np.array(K)
    return q


def d_of(q):
    return 1.0 / np.linalg.norm(BSTAR @ q)


def excluded(pos):
    x = pos + ZERO
    return x >= THMAX or x <= THMIN or any(lo <= x <= hi for lo, hi in EXCL)


def listing():
    lines = ["! Phase No: %3d %-30s" % (1, NAME[:30])]
    L = []
    segs = []
    for i, r in enumerate(REFLS):
        if r[0] != 1 or not r[6] >= 0.001:
            continue
        if not L or abs(r[8] - REFLS[L[segs[-1][0]]][8]) > 0.001:
            segs.append([len(L), len(L)])
        L.append(i)
        segs[-1][1] = len(L)
    for a, b in segs:
        for i in range(a, b - 1):
            m = i
            for j in range(i + 1, b):
                if REFLS[L[j]][6] > REFLS[L[m]][6]:
                    m = j
            L[i], L[m] = L[m], L[i]
    groups = []
    m, sc, so = 1, 0.0, 0.0
    for i, ri in enumerate(L):
        r = REFLS[ri]
        if i + 1 < len(L):
            r2 = REFLS[L[i + 1]]
            if r2[8] - r[8] < 0.001 and 200 * abs(r[6] - r2[6]) / (r[6] + r2[6]) < 0.1:
                m, sc, so = m + 1, sc + r[6], so + r[7]
                continue
        groups.append((ri, sc + r[6], so + r[7], m * r[5]))
        m, sc, so = 1, 0.0, 0.0
    kept = [g for g in groups if not excluded(REFLS[g[0]][8])]
    obs = np.array([g[2] for g in kept])
    calc = np.array([g[1] for g in kept])
    rf2 = 100 * np.sum(np.abs(calc - obs)) / np.sum(obs)
    lines.append("%8d%8d%8.2f%s%6.2f" % (len(groups), RUN, TEMP, " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = ", rf2))
    lines.append(" Number of propagation vectors:%3d" % 1)
    lines.append("          Kx        Ky        Kz ")
    lines.append("%3d  %10.5f%10.5f%10.5f" % (1, K[0], K[1], K[2]))
    lines.append("   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing")
    for ri, c, o, mult in groups:
        r = REFLS[ri]
        q = q_of(r)
        flag = "Excluded from RF2" if excluded(r[8]) else " " * 17
        lines.append("%4d%4d%4d%4d%5d%14.3f%14.3f  %8.4f%8.4f%8.4f%12.5f   %s" % (
            r[1], r[2], r[3], r[4], mult, o, c, q[0], q[1], q[2], d_of(q), flag))
    return "\n".join(lines) + "\n"


def mstf():
    lines = ["   Magnetic structure factor and Magnetic Interaction vector from Quorvane  ",
             "   They are calculated per a volume corresponding to the conventional crystallographic cell", "",
             "                                                  Real-Magnetic Structure Factor      Imag-Magnetic "
             "Structure Factor       Real-Magnetic Interaction Vector    Imag-Magnetic Interaction Vector",
             "   h   k   l   n      Qx       Qy       Qz        MRx         MRy         MRz         MIx         MIy  "
             "       MIz           MpRx        MpRy        MpRz        MpIx        MpIy        MpIz        d-spacing"]
    for r in REFLS:
        if r[0] != 1:
            continue
        q = q_of(r)
        e = BSTAR @ q
        e /= np.linalg.norm(e)
        mr, mi = np.array(r[9:12]), np.array(r[12:15])
        out = []
        for M in (mr, mi):
            cart = UNITS @ M
            perp = cart - (cart @ e) * e
            out.append(np.linalg.solve(UNITS, perp))
        vals = list(q) + list(mr) + list(mi)
        lines.append("%4d%4d%4d%4d  " % (r[1], r[2], r[3], r[4]) + "".join("%9.4f" % v for v in q) +
                     "".join("%12.5f" % v for v in list(mr) + list(mi)) + "  " +
                     "".join("%12.5f" % v for v in list(out[0]) + list(out[1])) + "  " + "%12.5f" % d_of(q))
    return "\n".join(lines) + "\n"


def fixture():
    lines = ["cell " + " ".join("%g" % v for v in CELL), "k " + " ".join("%g" % v for v in K), "name " + NAME,
             "range %g %g %g" % (THMIN, THMAX, ZERO), "excluded %d " % len(EXCL) +
             " ".join("%g %g" % e for e in EXCL), "run %d %g" % (RUN, TEMP), "refls %d" % len(REFLS)]
    for r in REFLS:
        lines.append(" ".join("%.10g" % v for v in r))
    return "\n".join(lines) + "\n"


OUTPUTS = {"magnetic_sf_list_fixture.txt": fixture, "expected_magnetic_sf_list.hkl": listing,
           "expected_magnetic_sf_list.mstf": mstf}

if __name__ == "__main__":
    check = "--check" in sys.argv
    status = 0
    for name, make in OUTPUTS.items():
        path = os.path.join(HERE, name)
        text = make()
        if check:
            status |= 0 if open(path).read() == text else 1
        else:
            open(path, "w").write(text)
    sys.exit(status)
