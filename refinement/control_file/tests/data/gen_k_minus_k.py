#!/usr/bin/python3
"""k equivalent to -k, by numpy: 2k integral and 2k.t integral for every
centring vector t of the lattice. Writes k_minus_k.txt: lattice, k, 0 or 1."""
import itertools
import numpy as np

centrings = {
    "P": [],
    "A": [(0, 0.5, 0.5)],
    "B": [(0.5, 0, 0.5)],
    "C": [(0.5, 0.5, 0)],
    "I": [(0.5, 0.5, 0.5)],
    "R": [(2 / 3, 1 / 3, 1 / 3), (1 / 3, 2 / 3, 2 / 3)],
    "F": [(0, 0.5, 0.5), (0.5, 0, 0.5), (0.5, 0.5, 0)],
}
values = [0.0, 0.5, 1.5, 1 / 3, -0.5]


def integral(x):
    return abs(x - np.round(x)) < 1e-4


with open("k_minus_k.txt", "w") as f:
    f.write("# lattice kx ky kz equivalent\n")
    for lat, ts in centrings.items():
        for k in itertools.product(values, repeat=3):
            h = 2 * np.array(k)
            ok = all(integral(x) for x in h) and all(integral(np.dot(h, t)) for t in ts)
            f.write("%s %.7f %.7f %.7f %d\n" % (lat, k[0], k[1], k[2], int(ok)))
