#!/usr/bin/python3
"""Magnetic site-symmetry cases for the moment constraints.

Picks 200 of the 1651 magnetic space groups of shared/reference/magnetic.json
(spglib's operators; every 8th group from the first, then a few more so that
each of the four types is well represented), and per group a general position
and up to three special positions (points on the fixed set of an operator,
with stabilizers of different orders). For each site it writes the site's
stabilizer and the invariant subspace of the moment parts theta det(R) R of
its operators (numpy), which the tests compare the constraints with.

Output moment_cases.txt:
  group <uni> <bns> <nops>
  op r11 r12 r13 r21 ... r33 t1 t2 t3 tr        (nops lines)
  site x y z order dim
  basis b1 b2 b3                                 (dim lines, orthonormal)
"""
import json
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
# The reference folder beside the tree (../shared from the tree's top); a
# path may be given instead.
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "library", "spacegroups", "tests", "data"))
from shared_reference import reference_file  # noqa: E402
REF = sys.argv[1] if len(sys.argv) > 1 else reference_file("magnetic.json")
groups = json.load(open(REF))

picked = list(range(0, 1651, 8))[:200]
while len(picked) < 200:
    picked.append(len(picked) * 7 % 1651)
picked = sorted(set(picked))[:200]


def moment_matrix(op):
    r = np.array(op["r"], dtype=float)
    return (-1.0 if op["tr"] else 1.0) * np.linalg.det(r) * r


def stabilizer(ops, x):
    out = []
    for k, op in enumerate(ops):
        r = np.array(op["r"], dtype=float)
        y = r @ x + np.array(op["t"])
        d = y - x
        if np.all(np.abs(d - np.round(d)) < 1e-4):
            out.append(k)
    return out


def invariant_basis(ops, stab):
    a = np.vstack([moment_matrix(ops[k]) - np.eye(3) for k in stab])
    _, s, vt = np.linalg.svd(a)
    rank = int(np.sum(s > 1e-8))
    return vt[rank:]


rng = np.random.default_rng(20261227)
lines = []
for g in picked:
    e = groups[g]
    ops = e["ops"]
    lines.append("group %d %s %d" % (e["uni"], e["bns"], len(ops)))
    for op in ops:
        r = [v for row in op["r"] for v in row]
        lines.append("op " + " ".join(str(v) for v in r) + " " +
                     " ".join("%.10f" % v for v in op["t"]) + " %d" % op["tr"])
    sites = [np.array([0.1234, 0.3456, 0.5678])]
    orders = {len(stabilizer(ops, sites[0]))}
    for op in ops[1:]:
        r = np.array(op["r"], dtype=float)
        t = np.array(op["t"])
        m = r - np.eye(3)
        found = None
        for n in np.ndindex(3, 3, 3):
            rhs = -t + np.array(n) - 1
            x, *_ = np.linalg.lstsq(m, rhs, rcond=None)
            if np.allclose(m @ x, rhs, atol=1e-9):
                _, s, vt = np.linalg.svd(m)
                null = vt[int(np.sum(s > 1e-8)):]
                for v in null:
                    x = x + v * rng.uniform(0.05, 0.3)
                found = np.mod(np.round(x, 7), 1.0)
                break
        if found is None:
            continue
        stab = stabilizer(ops, found)
        if len(stab) in orders:
            continue
        orders.add(len(stab))
        sites.append(found)
        if len(sites) == 4:
            break
    for x in sites:
        stab = stabilizer(ops, x)
        basis = invariant_basis(ops, stab)
        lines.append("site %.7f %.7f %.7f %d %d" % (x[0], x[1], x[2], len(stab), len(basis)))
        for b in basis:
            lines.append("basis %.10f %.10f %.10f" % tuple(b))

open(os.path.join(HERE, "moment_cases.txt"), "w").write("\n".join(lines) + "\n")
print(len(picked), "groups")
