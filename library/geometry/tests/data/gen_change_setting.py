#!/usr/bin/python3
"""Reference atoms of a change of setting from cctbx: a P 1 21/c 1 structure
carried into the cell doubled along a (x_new = x_old / 2), the group's four
operators re-expressed in that cell (their form is unchanged, -P 2ybc).

The sites are expanded in P 1 with the old group, moved into the new cell
with both translations 0 and a_old, and grouped into orbits of the new
group. Writes change_setting_ref.txt beside this script; --check compares.
Per line: label, the number of orbits, their multiplicities in the order of
first appearance (images in old-group order, then the shifted copies).
"""
import os
import sys

try:
    from cctbx import sgtbx
except ImportError:
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "change_setting_ref.txt")

SITES = [("Fe1_1", (0.1, 0.2, 0.3)), ("O1", (0.0, 0.0, 0.0)), ("O2_x", (0.5, 0.0, 0.5)),
         ("S1", (0.37, 0.25, 0.61))]


def red(x):
    return tuple((v % 1.0 + 1.0) % 1.0 for v in x)


def same(x, y):
    return all(abs(((a - b) + 0.5) % 1.0 - 0.5) < 1e-4 for a, b in zip(x, y))


def images(group, x):
    res = []
    for op in group.all_ops():
        y = red(op * x)
        if not any(same(y, z) for z in res):
            res.append(y)
    return res


def make():
    g = sgtbx.space_group("-P 2ybc")
    lines = ["# label n_orbits mult..."]
    for label, x in SITES:
        old = images(g, x)
        new = [red((p[0] / 2, p[1], p[2])) for p in old]
        for p in old:
            y = red(((p[0] + 1) / 2, p[1], p[2]))
            if not any(abs(y[0] - q[0]) + abs(y[1] - q[1]) + abs(y[2] - q[2]) < 0.002 for q in new):
                new.append(y)
        orbit = [0] * len(new)
        mults = []
        for i, p in enumerate(new):
            if orbit[i]:
                continue
            k = len(mults) + 1
            orb = images(g, p)
            for j, q in enumerate(new):
                if not orbit[j] and any(same(q, z) for z in orb):
                    orbit[j] = k
            mults.append(len(orb))
        lines.append("%s %d %s" % (label, len(mults), " ".join(str(m) for m in mults)))
    return "\n".join(lines) + "\n"


text = make()
if "--check" in sys.argv:
    with open(out) as f:
        sys.exit(0 if f.read() == text else 1)
with open(out, "w") as f:
    f.write(text)
