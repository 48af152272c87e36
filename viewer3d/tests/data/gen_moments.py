#!/usr/bin/python3
"""Writes five magnetic scene files (moments_*.kvs) and moments.txt: the
moment of every generated position and lattice translation of the default
box, worked out here from the physics of a modulated structure: the atom
that operator g = (R, t) and centring L make of the site r0 at R_j = g r0 + L
+ T carries m(R_j) = Re(M S_k exp(-2 pi i (k . (R_j - g r0) + f + phi))),
with M the magnetic part of g and f its phase, S_k = Rk + i Ik the Fourier
component of the site and phi the phase of the term (all in units of 2 pi,
components along unit vectors of a, b, c).

Run from viewer3d/tests/data: /usr/bin/python3 gen_moments.py [--check]
"""
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))

CENTRINGS = {"P": [(0, 0, 0)], "C": [(0, 0, 0), (0.5, 0.5, 0)], "I": [(0, 0, 0), (0.5, 0.5, 0.5)]}

# name, lattice, k, operators (xyz, uvw, phase), site, terms (Rk, Ik, phase)
FIXTURES = [
    ("ferro", "P", (0, 0, 0), [("x,y,z", "u,v,w", 0.0), ("-x,-y,-z", "u,v,w", 0.0)], (0.1, 0.2, 0.3),
     [((1, 0, 0), (0, 0, 0), 0.0)]),
    ("antiferro", "P", (0, 0, 0.5), [("x,y,z", "u,v,w", 0.0), ("-x,-y,z+1/2", "-u,-v,w", 0.0)], (0.0, 0.0, 0.25),
     [((0, 0, 2), (0, 0, 0), 0.0)]),
    ("c_centred", "C", (1, 0, 0),
     [("x,y,z", "u,v,w", 0.0), ("-x,y,-z", "-u,v,-w", 0.0), ("-x,-y,-z", "u,v,w", 0.0), ("x,-y,z", "-u,v,-w", 0.25)],
     (0.1, 0.2, 0.3), [((0, 3, 0), (0, 0, 0), 0.0)]),
    ("helix", "P", (0, 0, 0.2), [("x,y,z", "u,v,w", 0.0)], (0.5, 0.5, 0.0), [((2, 0, 0), (0, 2, 0), 0.0)]),
    ("term_phase", "I", (0.5, 0, 0), [("x,y,z", "u,v,w", 0.0), ("-x,-y,z", "-u,-v,w", 0.0)], (0.2, 0.3, 0.4),
     [((1, 1, 0), (0, 0, 0.5), 0.25), ((0, 0, 1), (0, 0, 0), 0.0)]),
]


def parse(text, letters):
    """Rotation and translation of a triplet such as -x,y+1/2,-z."""
    R = np.zeros((3, 3))
    t = np.zeros(3)
    for i, part in enumerate(text.split(",")):
        term = ""
        for c in part + "+":
            if c in "+-" and term:
                if term[-1] in letters:
                    R[i, letters.index(term[-1])] = -1 if term.startswith("-") else 1
                else:
                    num, _, den = term.lstrip("+").partition("/")
                    t[i] += float(num) / float(den or 1)
                term = ""
            term += c
    return R, t


def reduce(v):
    return np.mod(v + 10.0, 1.0)


lines = ["# fixture p T1 T2 T3 m1 m2 m3: the moment of generated position p (from 1) in cell T",
         "# Written by gen_moments.py; do not edit."]
for name, lattice, k, ops, r0, terms in FIXTURES:
    # The antiferromagnet is seen over three cells along c.
    box = (-0.15, 1.15, -0.15, 1.15, -0.15, 2.15 if name == "antiferro" else 1.15)
    scene = ["CELL 5 6 7 90 90 90", "SPACEG P 1", "BOX %g %g %g %g %g %g" % box, "{", "LATTICE %s" % lattice,
             "K %g %g %g" % k]
    for xyz, uvw, f in ops:
        scene += ["SYMM %s" % xyz, "MSYM %s,%g" % (uvw, f)]
    scene.append("MATOM Fe1 Fe %g %g %g SCALE 1.0" % r0)
    for (R, I, phi) in terms:
        scene.append("SKP 1 1 %g %g %g %g %g %g %g" % (tuple(R) + tuple(I) + (phi,)))
    scene.append("}")
    open(os.path.join(here, "moments_%s.kvs" % name), "w").write("\n".join(scene) + "\n")
    k = np.array(k, float)
    r0 = np.array(r0, float)
    p = 0
    for L in CENTRINGS[lattice]:
        for xyz, uvw, f in ops:
            p += 1
            R, t = parse(xyz, "xyz")
            M, _ = parse(uvw, "uvw")
            g_r0 = R @ r0 + t
            pos = reduce(g_r0 + np.array(L))
            lo, hi = np.array(box[0::2]), np.array(box[1::2])
            ranges = [range(int(a) - 1, int(b) + 2) for a, b in zip(lo, hi)]
            for T in np.array(np.meshgrid(*ranges, indexing="ij")).reshape(3, -1).T:
                Rj = pos + T
                if not np.all((Rj >= lo) & (Rj <= hi)):
                    continue
                m = np.zeros(3)
                for (Rk, Ik, phi) in terms:
                    S = np.array(Rk, float) + 1j * np.array(Ik, float)
                    m += np.real(M @ S * np.exp(-2j * np.pi * (k @ (Rj - g_r0) + f + phi)))
                lines.append("%s %d %d %d %d %.7f %.7f %.7f" % ((name, p) + tuple(T) + tuple(m)))
text = "\n".join(lines) + "\n"
target = os.path.join(here, "moments.txt")
if len(sys.argv) > 1 and sys.argv[1] == "--check":
    sys.exit(0 if open(target).read() == text else 1)
open(target, "w").write(text)
