#!/usr/bin/python3
"""Random cases of the vector operations of the structure writers, by numpy.

Writes vector_operations.txt beside this script: per line a key and the
inputs then the expected vector; --check compares a fresh computation with
the committed file (exit 1 on a difference, 77 without numpy).
"""
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "vector_operations.txt")


def lines():
    rng = np.random.default_rng(20261219)
    out = []
    d = np.radians
    for _ in range(4):
        M, phi, th = rng.uniform(0.5, 5), rng.uniform(-180, 180), rng.uniform(0, 180)
        gamma = rng.uniform(60, 130)
        # Components along a and b (angle gamma) and c normal to them: solve
        # the projection (x, y) = A (va, vb) with a = (1, 0), b = (cos g, sin g).
        A = np.array([[1, np.cos(d(gamma))], [0, np.sin(d(gamma))]])
        va, vb = np.linalg.solve(A, M * np.sin(d(th)) * np.array([np.cos(d(phi)), np.sin(d(phi))]))
        out.append(("cell_axes", M, phi, th, gamma, va, vb, M * np.cos(d(th))))
    for _ in range(4):
        M, phi, th = rng.uniform(0.5, 5), rng.uniform(-180, 180), rng.uniform(0, 180)
        T = rng.uniform(-1, 1, (3, 3))
        s = rng.uniform(2, 9, 3)
        X = M * np.array([np.sin(d(th)) * np.cos(d(phi)), np.sin(d(th)) * np.sin(d(phi)), np.cos(d(th))])
        out.append(("crystal", M, phi, th, *T.flatten(), *s, *(s * (T @ X))))
    for _ in range(4):
        R = rng.integers(-1, 2, (3, 3)).astype(float)
        x, t = rng.uniform(-1, 1, 3), rng.uniform(-1, 1, 3)
        n = int(rng.integers(0, 3))
        out.append(("symmetry", *R.flatten(), *x, *t, n, *(R @ x + n * t)))
    for _ in range(4):
        T = rng.uniform(-1, 1, (3, 3))
        o, x = rng.uniform(-1, 1, 3), rng.uniform(-1, 1, 3)
        out.append(("relative", *T.flatten(), *o, *x, *(T.T @ (x - o))))
    return out


def text():
    return "".join(k + "".join(" %.9g" % v for v in vals) + "\n" for k, *vals in lines())


if __name__ == "__main__":
    t = text()
    if "--check" in sys.argv:
        sys.exit(0 if open(OUT).read() == t else 1)
    open(OUT, "w").write(t)
