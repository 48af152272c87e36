#!/usr/bin/python3
"""Reference of the Laue-class term tables, from cctbx point groups.

laue_invariants.txt: for each Laue class of the term tables, the number of
independent components of a symmetric second-rank and of a symmetric
fourth-rank tensor in hkl, that is the dimension of the space of quadratic
and of quartic forms in (h, k, l) left invariant by the rotations of the
class (the mean over the group of the trace of its action on the monomials
of that degree). The rotation parts come from sgtbx (a centrosymmetric
space group of the class in the setting of the class); h transforms as the
row vector h R.
With --check, compares with the committed file instead (exit 1 on a
difference, 77 when cctbx is missing).
"""
import itertools
import pathlib
import sys

try:
    import numpy as np
    from cctbx import sgtbx
except ImportError:
    sys.exit(77)

# Laue class number of the tables, its symbol, a space group of the class.
CLASSES = [
    (1, "-1", "P -1"),
    (2, "2/m b", "P 1 2/m 1"),
    (-2, "2/m c", "P 1 1 2/m"),
    (3, "mmm", "P m m m"),
    (4, "4/m", "P 4/m"),
    (5, "4/mmm", "P 4/m m m"),
    (6, "-3 R", "R -3 :R"),
    (7, "-3m R", "R -3 m :R"),
    (8, "-3 H", "P -3"),
    (9, "-3m1", "P -3 m 1"),
    (10, "-31m", "P -3 1 m"),
    (11, "6/m", "P 6/m"),
    (12, "6/mmm", "P 6/m m m"),
    (13, "m3", "P m -3"),
    (14, "m3m", "P m -3 m"),
]


def monomials(degree):
    return [e for e in itertools.product(range(degree + 1), repeat=3) if sum(e) == degree]


def action(r, degree):
    """Matrix of f(h) -> f(h R) on the monomials of the degree."""
    basis = monomials(degree)
    where = {e: i for i, e in enumerate(basis)}
    m = np.zeros((len(basis), len(basis)))
    for j, e in enumerate(basis):
        # (h R)_i = sum_k h_k R[k][i]; expand prod_i ((h R)_i)^e_i.
        poly = {(0, 0, 0): 1.0}
        for i in range(3):
            for _ in range(e[i]):
                nxt = {}
                for mono, c in poly.items():
                    for k in range(3):
                        if r[k][i] == 0:
                            continue
                        t = list(mono)
                        t[k] += 1
                        t = tuple(t)
                        nxt[t] = nxt.get(t, 0.0) + c * r[k][i]
                poly = nxt
        for mono, c in poly.items():
            m[where[mono], j] += c
    return m


def invariants(symbol, degree):
    group = sgtbx.space_group_info(symbol).group()
    rotations = []
    for op in group.all_ops():
        r = np.array(op.r().as_double()).reshape(3, 3)
        if not any(np.allclose(r, q) for q in rotations):
            rotations.append(r)
    mean = sum(np.trace(action(r, degree)) for r in rotations) / len(rotations)
    return int(round(mean)), len(rotations)


def table():
    lines = ["# class symbol rotations second_rank fourth_rank"]
    for number, name, symbol in CLASSES:
        two, order = invariants(symbol, 2)
        four, _ = invariants(symbol, 4)
        lines.append(f"{number} {name.replace(' ', '_')} {order} {two} {four}")
    return "\n".join(lines) + "\n"


def main():
    out = pathlib.Path(__file__).with_name("laue_invariants.txt")
    text = table()
    if "--check" in sys.argv[1:]:
        if out.read_text() != text:
            print("laue_invariants.txt differs from cctbx")
            return 1
        return 0
    out.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
