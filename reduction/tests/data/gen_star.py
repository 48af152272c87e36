#!/usr/bin/python3
"""Reference stars of propagation vectors and the arms of reflections
(numpy; cctbx for the operators and the centring translations).

The star of k is the set of k.R over the rotations R of the group, two
vectors being the same arm when their difference G is a reciprocal-lattice
vector: integral, with G.t integral for every centring translation t.
The arms of a reflection h are every arm k_i of the star with h - k_i
integral; the reduction takes the first of them in its own arm order.

  star.expect   per case: "case symbol|k|arms", the centring translations
                (the first is 0 0 0), the arms, then one line per
                reflection "h h k l" followed by the numbers (1-based, in
                this file's order) of the arms it fits, or "-" for none

  gen_star.py          writes star.expect beside this script
  gen_star.py --check  compares it with the committed one
"""
import io
import os
import sys

import numpy as np
from cctbx import sgtbx

HERE = os.path.dirname(os.path.abspath(__file__))

# Hermann-Mauguin symbol as the reduction reads it, cctbx's symbol, k.
CASES = [
    ("P m -3 m", "P m -3 m", (0.5, 0.0, 0.0)),
    ("P m -3 m", "P m -3 m", (0.5, 0.5, 0.0)),
    ("P 4/m m m", "P 4/m m m", (0.2, 0.1, 0.5)),
    ("P 21/c", "P 1 21/c 1", (0.3, 0.0, 0.2)),
    ("P 4", "P 4", (0.25, 0.1, 0.3)),
    ("I 4/m m m", "I 4/m m m", (0.0, 0.0, 1.0)),
    ("F m -3 m", "F m -3 m", (0.5, 0.5, 0.5)),
    ("F m -3 m", "F m -3 m", (0.0, 0.0, 1.0)),
    ("C 2/m", "C 1 2/m 1", (0.5, 0.5, 0.0)),
]


def integral(v):
    return bool(np.all(np.abs(v - np.round(v)) < 1e-6))


def lattice_vector(d, centrings):
    return integral(d) and all(integral(np.array([np.dot(d, t)])) for t in centrings)


def star(k, group):
    centrings = [np.array(t.as_double()) for t in group.ltr()]
    arms = []
    for op in group.all_ops():
        r = np.array(op.r().as_double()).reshape(3, 3)
        v = np.asarray(k) @ r
        if not any(lattice_vector(v - a, centrings) for a in arms):
            arms.append(v)
    return arms


def num(x):
    s = "%.6f" % x
    return "0.000000" if s == "-0.000000" else s


def cases():
    rng = np.random.default_rng(28111)
    out = io.StringIO()
    for symbol, cctbx_symbol, k in CASES:
        group = sgtbx.space_group_info(cctbx_symbol).group()
        arms = star(k, group)
        out.write("case %s|%s|%d\n" % (symbol, " ".join(num(x) for x in k), len(arms)))
        for t in group.ltr():
            out.write("centring %s\n" % " ".join(num(x) for x in t.as_double()))
        for a in arms:
            out.write("arm %s\n" % " ".join(num(x) for x in a))
        hs = []
        for a in arms:
            for _ in range(3):
                hs.append(rng.integers(-6, 7, 3) + a)
        hs += [rng.integers(-6, 7, 3).astype(float) for _ in range(2)]
        hs.append(rng.integers(-6, 7, 3) + np.array([0.37, 0.0, 0.0]))
        for h in hs:
            fits = [i + 1 for i, a in enumerate(arms) if integral(h - a)]
            out.write("h %s %s\n" % (" ".join(num(x) for x in h), " ".join(map(str, fits)) if fits else "-"))
    return out.getvalue()


def main():
    check = "--check" in sys.argv
    text = cases()
    path = os.path.join(HERE, "star.expect")
    if check:
        with open(path) as f:
            if f.read() != text:
                print("differs: star.expect")
                return 1
        return 0
    with open(path, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
