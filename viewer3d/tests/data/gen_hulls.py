#!/usr/bin/python3
"""Writes hulls.txt: qhull's convex hull (scipy.spatial.ConvexHull) of 200
random point sets of 4 to 300 points and of three solids, with the facets
after merging coplanar triangles, the volume, the area and the input numbers
(from 1) of the hull's vertices.

The random sets are made from integers by a linear congruential generator
that the test repeats exactly: state = (1103515245 state + 12345) mod 2^31;
a coordinate is the single-precision quotient (state mod 600001 - 300000) /
1e5 (angstrom). Odd sets keep only points whose integer coordinates lie in a
shell of radii 2.5e5 to 3e5, so that many of them are on the hull.

Run from viewer3d/tests/data: /usr/bin/python3 gen_hulls.py [--check]
"""
import os
import sys

try:
    import numpy as np
    from scipy.spatial import ConvexHull
except ImportError:
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))


class Lcg:
    def __init__(self, seed):
        self.s = seed

    def next(self):
        self.s = (1103515245 * self.s + 12345) % (1 << 31)
        return self.s % 600001 - 300000


def random_set(index):
    g = Lcg(1000 + index)
    n = 4 + (g.next() + 300000) % 297
    pts = []
    while len(pts) < n:
        p = (g.next(), g.next(), g.next())
        if index % 2 == 1:
            r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2]
            if not (2.5e5 ** 2 <= r2 <= 3e5 ** 2):
                continue
        pts.append(p)
    return np.array([[np.float32(c) / np.float32(1e5) for c in p] for p in pts], dtype=np.float32)


def facets(hull):
    keys = set()
    for eq in hull.equations:
        keys.add(tuple(np.round(eq, 7)))
    return len(keys)


def describe(name, pts):
    h = ConvexHull(pts.astype(np.float64))
    verts = sorted(int(v) + 1 for v in h.vertices)
    return "%s %d %d %.9e %.9e %s" % (name, len(pts), facets(h), h.volume, h.area, " ".join(map(str, verts)))


lines = ["# name points facets volume area hull-vertices; written by gen_hulls.py, do not edit"]
s = 1.5
lines.append(describe("octahedron", np.array([[s, 0, 0], [-s, 0, 0], [0, s, 0], [0, -s, 0], [0, 0, s], [0, 0, -s]],
                                             dtype=np.float32)))
cube = [[x, y, z] for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)]
lines.append(describe("cube", np.array(cube, dtype=np.float32)))
lines.append(describe("tetrahedron", np.array([[0, 0, 0], [2, 0, 0], [0, 1.5, 0], [0.3, 0.2, 1.7]], dtype=np.float32)))
for i in range(200):
    lines.append(describe("random%d" % i, random_set(i)))
text = "\n".join(lines) + "\n"
target = os.path.join(here, "hulls.txt")
if len(sys.argv) > 1 and sys.argv[1] == "--check":
    sys.exit(0 if open(target).read() == text else 1)
open(target, "w").write(text)
