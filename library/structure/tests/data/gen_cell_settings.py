#!/usr/bin/python3
"""Reference cells of Change_Cell_Setting from numpy: G' = T G T^T with T the
matrix (rows: new vectors on the old ones) or, for code "it", its transpose.

Writes cell_settings_ref.txt beside this script; --check compares with the
committed file instead (exit 77 without numpy).
Per line: code | a b c al be ga | M11 M12 M13 M21 ... M33 | a' b' c' al' be' ga'.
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
out = os.path.join(here, "cell_settings_ref.txt")


def metric(p):
    a, b, c = p[:3]
    ca, cb, cg = (math.cos(math.radians(x)) for x in p[3:])
    return np.array([[a * a, a * b * cg, a * c * cb], [a * b * cg, b * b, b * c * ca], [a * c * cb, b * c * ca, c * c]])


def params(g):
    a, b, c = np.sqrt(np.diag(g))
    return [a, b, c, math.degrees(math.acos(g[1, 2] / (b * c))), math.degrees(math.acos(g[0, 2] / (a * c))),
            math.degrees(math.acos(g[0, 1] / (a * b)))]


def make():
    rng = random.Random(20261220)
    lines = ["# code | cell | matrix by rows | new cell"]
    while len(lines) < 25:
        p = [rng.uniform(3, 12) for _ in range(3)] + [rng.uniform(70, 115) for _ in range(3)]
        g = metric(p)
        if np.linalg.det(g) < 0.2 * (p[0] * p[1] * p[2]) ** 2:
            continue
        if len(lines) % 2:
            m = np.array([[rng.randint(-2, 2) for _ in range(3)] for _ in range(3)], dtype=float)
        else:
            m = np.array([[round(rng.uniform(-1.5, 1.5), 3) for _ in range(3)] for _ in range(3)])
        if abs(np.linalg.det(m)) < 0.3:
            continue
        code = rng.choice(["", "it"])
        t = m.T if code == "it" else m
        q = params(t @ g @ t.T)
        lines.append("%s | %s | %s | %s" % (code or "-", " ".join("%.7g" % x for x in p),
                                            " ".join("%.7g" % x for x in m.flatten()),
                                            " ".join("%.7g" % x for x in q)))
    return "\n".join(lines) + "\n"


text = make()
if "--check" in sys.argv:
    with open(out) as f:
        sys.exit(0 if f.read() == text else 1)
with open(out, "w") as f:
    f.write(text)
