#!/usr/bin/python3
"""Writes sgtbx_reference.txt: for each space-group symbol the Laue-class
position of the symmetry dialog's list (1 "-1" to 14 "m3m", with "-3 R" and
"-3m R" for rhombohedral axes), whether the inversion is at the origin, the
general multiplicity, the reduced operators (one for each coset of the
centring translations and the inversion) and the centring vectors, all from
cctbx's sgtbx. Run with /usr/bin/python3 (Debian's python3-cctbx); with --check it
compares instead of writing, and exits 1 on a difference.

Line format (blank-separated):
  symbol-with-underscores laue centre multiplicity n_reduced n_centring
  then n_reduced operators as 9 rotation integers and 3 translations in
  twelfths, then n_centring vectors as 3 translations in twelfths."""
import os
import sys

from cctbx import sgtbx

SYMBOLS = [
    "P 1", "P -1",
    "P 2", "P 21/c", "C 2/c", "C m",
    "P 2 2 2", "P m m m", "C m c m", "F d d d :2", "I m m a", "P n m a",
    "P 4", "I 41/a :2", "P 4/m",
    "P 4/m m m", "I 41/a m d :2", "P -4 2 m",
    "P -3", "R 3 :H", "R -3 :H",
    "R -3 :R", "R 3 :R",
    "P -3 m 1", "P 3 2 1",
    "P -3 1 m", "P 3 1 2",
    "R -3 m :R", "R 3 c :R", "R -3 c :H",
    "P 6", "P 63/m",
    "P 6/m m m", "P 63/m m c", "P -6 2 m",
    "P m -3", "I a -3", "P 2 3",
    "F m -3 m", "I a -3 d",
]
assert len(SYMBOLS) == 40

POSITIONS = {"-1": 1, "2/m": 2, "mmm": 3, "4/m": 4, "4/mmm": 5, "6/m": 11, "6/mmm": 12, "m-3": 13, "m-3m": 14}


def has_rotation(group, r):
    return any(list(op.r().num()) == r and op.r().den() == 1 for op in group.all_ops())


def laue_position(group):
    laue = group.build_derived_laue_group()
    name = str(sgtbx.space_group_info(group=laue).type().lookup_symbol())
    kind = group.laue_group_type()
    rhombohedral_axes = has_rotation(laue, [0, 0, 1, 1, 0, 0, 0, 1, 0])
    if kind == "-3":
        return 6 if rhombohedral_axes else 8
    if kind == "-3m":
        if rhombohedral_axes:
            return 7
        # -3m1: the two-fold axis along a, (x-y, -y, -z).
        return 9 if has_rotation(laue, [1, -1, 0, 0, -1, 0, 0, 0, -1]) else 10
    assert kind in POSITIONS, (name, kind)
    return POSITIONS[kind]


def twelfths(t):
    v = [round(12 * x) % 12 for x in t.as_double()]
    return v


def main():
    lines = []
    for symbol in SYMBOLS:
        info = sgtbx.space_group_info(symbol.replace(" :", ":"))
        g = info.group()
        ops = [g(0, 0, i) for i in range(g.n_smx())]
        row = [symbol.replace(" ", "_"), laue_position(g), 1 if g.is_origin_centric() else 0, g.order_z(), len(ops),
               g.n_ltr()]
        for op in ops:
            assert op.r().den() == 1
            row += list(op.r().num()) + twelfths(op.t())
        for t in g.ltr():
            row += [round(12 * x) % 12 for x in t.as_double()]
        lines.append(" ".join(str(x) for x in row))
    text = "\n".join(lines) + "\n"
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sgtbx_reference.txt")
    if "--check" in sys.argv[1:]:
        with open(path) as f:
            if f.read() != text:
                print("sgtbx_reference.txt differs from what the script makes")
                sys.exit(1)
        return
    with open(path, "w") as f:
        f.write(text)


main()
