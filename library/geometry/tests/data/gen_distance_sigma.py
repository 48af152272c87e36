#!/usr/bin/python3
"""Distances and their standard deviations by numerical propagation: numpy
differentiates the distance by central differences with respect to the six
cell parameters (angles in degrees) and the six coordinates, and adds the
independent contributions in quadrature. Writes distance_sigma_ref.txt
beside this script; --check compares instead.

Line: a b c al be ga | sa sb sc sal sbe sga | x0 | x1 | s0 | s1 | d sd
"""
import math
import os
import random
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "distance_sigma_ref.txt")


def orth(p):
    a, b, c = p[:3]
    al, be, ga = (math.radians(x) for x in p[3:6])
    o = (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)
    w = math.sqrt(math.sin(be) ** 2 - o * o)
    return np.array([[a, b * math.cos(ga), c * math.cos(be)],
                     [0, b * math.sin(ga), c * o],
                     [0, 0, c * w]])


def dist(v):
    return float(np.linalg.norm(orth(v[:6]) @ (np.array(v[9:12]) - np.array(v[6:9]))))


def make():
    rng = random.Random(112)
    lines = ["# cell | cell std | x0 | x1 | s0 | s1 | d sd"]
    while len(lines) < 31:
        cell = [rng.uniform(4, 12) for _ in range(3)] + [rng.uniform(70, 110) for _ in range(3)]
        try:
            orth(cell)
        except ValueError:
            continue
        cstd = [rng.uniform(0, 0.005) for _ in range(3)] + [rng.uniform(0, 0.05) for _ in range(3)]
        x0 = [rng.uniform(0, 1) for _ in range(3)]
        x1 = [x + rng.uniform(-0.3, 0.3) for x in x0]
        s0 = [rng.uniform(0, 0.002) for _ in range(3)]
        s1 = [rng.uniform(0, 0.002) for _ in range(3)]
        v = cell + x0 + x1
        sig = cstd + s0 + s1
        var = 0.0
        for i in range(12):
            h = 1e-6 * max(abs(v[i]), 1.0)
            vp, vm = list(v), list(v)
            vp[i] += h
            vm[i] -= h
            var += ((dist(vp) - dist(vm)) / (2 * h) * sig[i]) ** 2
        vals = cell + cstd + x0 + x1 + s0 + s1 + [dist(v), math.sqrt(var)]
        lines.append(" ".join("%.9g" % x for x in vals))
    return "\n".join(lines) + "\n"


text = make()
if "--check" in sys.argv:
    sys.exit(0 if open(out).read() == text else 1)
open(out, "w").write(text)
