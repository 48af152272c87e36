#!/usr/bin/python3
"""Reference vertex sets of the isosurface test, found without any case
table: for the Gaussian exp(-r^2 / (2 (R/2)^2)) centred in the cell of an
N^3 grid (r in grid steps from grid point N/2, R = 0.3 N) at the level e^-2,
whose surface is the sphere of radius R, the grid edges whose two ends lie
on different sides of the level (one at or above it, one below).

Writes sphere_edges_N.u32 for N = 32, 64, 128: the sorted codes
i + N (j + N (k + N a)) (little-endian uint32) of the edges from the 0-based
grid point (i, j, k) along axis a (0 x, 1 y, 2 z), periodic. The midpoint of
an edge is ((i + 0.5 [a = 0]) / N, ...) in cell fractions.

With --skimage the script also prints the area and volume ratios of
scikit-image's marching cubes on the binarised map, whose vertices are the
same midpoints (an optional cross-check; it writes nothing then).

    /usr/bin/python3 gen_isosurface_reference.py [--check | --skimage]

--check compares with the committed files (exit 1 on a difference, 77
without numpy).
"""
import math
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = [32, 64, 128]


def sphere_map(n):
    r = 0.3 * n
    g = np.arange(n) - n // 2
    X, Y, Z = np.meshgrid(g, g, g, indexing="ij")
    r2 = (X * X + Y * Y + Z * Z).astype(np.float64)
    return np.exp(-r2 / (2.0 * (r / 2.0) ** 2)), r


def straddling_codes(n):
    m, _ = sphere_map(n)
    inside = m >= math.exp(-2.0)
    codes = []
    for a in range(3):
        other = np.roll(inside, -1, axis=a)
        i, j, k = np.nonzero(inside != other)
        codes.append(i + n * (j + n * (k + n * a)))
    return np.sort(np.concatenate(codes)).astype("<u4")


def skimage_ratios():
    try:
        from skimage import measure
    except ImportError:
        print("scikit-image is not installed")
        sys.exit(77)
    for n in SIZES:
        m, r = sphere_map(n)
        binary = (m >= math.exp(-2.0)).astype(np.float64)
        verts, faces, _, _ = measure.marching_cubes(binary, 0.5)
        tri = verts[faces]
        area = 0.5 * np.linalg.norm(np.cross(tri[:, 1] - tri[:, 0], tri[:, 2] - tri[:, 0]), axis=1).sum()
        volume = abs(np.einsum("ij,ij->i", tri[:, 0], np.cross(tri[:, 1], tri[:, 2])).sum()) / 6.0
        print("N = %3d: area / 4 pi R^2 = %.4f, volume / (4/3) pi R^3 = %.4f"
              % (n, area / (4 * math.pi * r * r), volume / (4 * math.pi * r ** 3 / 3)))


def main():
    if "--skimage" in sys.argv:
        skimage_ratios()
        return
    files = {"sphere_edges_%d.u32" % n: straddling_codes(n).tobytes() for n in SIZES}
    if "--check" in sys.argv:
        same = True
        for name, data in files.items():
            with open(os.path.join(HERE, name), "rb") as f:
                ok = f.read() == data
            print("%s: %s" % (name, "reproduced" if ok else "differs from the committed file"))
            same = same and ok
        sys.exit(0 if same else 1)
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
