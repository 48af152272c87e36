#!/usr/bin/python3
"""Reference lengths of the contour test: the total length of the contour
lines of each level of a sum of three Gaussians, by matplotlib's contour
generator (marching squares; a different scheme from the segments under
test, so only lengths are compared).

Writes contour_reference.f32 (little-endian float32): NX, NY, NL as floats,
then x(1..NX), y(1..NY), the grid d(i, j) with i fastest, the NL levels and
their NL lengths.

    /usr/bin/python3 gen_contour_reference.py [--check]

--check compares with the committed file (exit 1 on a difference, 77
without numpy or matplotlib).
"""
import os
import sys

try:
    import numpy as np
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
NX, NY = 81, 71
GAUSSIANS = [(1.0, -0.6, -0.3, 0.45), (0.7, 0.7, 0.4, 0.35), (0.5, 0.0, 0.9, 0.3)]  # height, x0, y0, sigma
LEVELS = [0.1, 0.25, 0.4, 0.55, 0.8]


def make():
    x = np.linspace(-1.8, 1.8, NX).astype(np.float32)
    y = np.linspace(-1.5, 1.7, NY).astype(np.float32)
    X, Y = np.meshgrid(x.astype(np.float64), y.astype(np.float64), indexing="ij")
    d = sum(h * np.exp(-((X - x0) ** 2 + (Y - y0) ** 2) / (2 * s * s)) for h, x0, y0, s in GAUSSIANS)
    d32 = d.astype(np.float32)
    levels = np.array(LEVELS, dtype=np.float32)
    # matplotlib takes Z[row = y, column = x].
    cs = plt.contour(x.astype(np.float64), y.astype(np.float64), d32.astype(np.float64).T,
                     levels=levels.astype(np.float64))
    lengths = []
    for segs in cs.allsegs:
        lengths.append(sum(float(np.sum(np.hypot(*np.diff(s, axis=0).T))) for s in segs))
    plt.close("all")
    data = np.concatenate([[NX, NY, len(LEVELS)], x, y, d32.T.ravel(), levels, lengths])
    return np.asarray(data, dtype="<f4").tobytes()


def main():
    data = make()
    path = os.path.join(HERE, "contour_reference.f32")
    if "--check" in sys.argv:
        with open(path, "rb") as f:
            ok = f.read() == data
        print("contour_reference.f32: %s" % ("reproduced" if ok else "differs from the committed file"))
        sys.exit(0 if ok else 1)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
