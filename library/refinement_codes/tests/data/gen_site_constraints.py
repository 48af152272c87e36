#!/usr/bin/python3
"""Writes site_constraints.txt from the shared reference spacegroups.json
(cctbx sgtbx): one line per Wyckoff position of each of the 530 settings,
with generic values put into the representative coordinates, for the test
of the position and displacement constraints.

  <hall>|<letter>|<x> <y> <z>|<free position parameters>|<free betas>|<rotations>

The stabilizer of the site is found exactly (in fractions) from the
operators of the JSON file; <rotations> lists its distinct rotations other
than the identity, each as nine characters row by row ('-' for -1, '0',
'1'), separated by commas. The two counts are the dimension of the space of
displacements left fixed by every rotation and the dimension of the
symmetric tensors with R beta R^t = beta, found with numpy and checked here
against cctbx's site_symmetry (site_constraints and adp_constraints).

Usage: gen_site_constraints.py [path/to/spacegroups.json] [--check]
"""
import json
import sys
from fractions import Fraction
from pathlib import Path

import numpy as np
from cctbx import sgtbx

HERE = Path(__file__).resolve().parent
OUT = HERE / "site_constraints.txt"
sys.path.insert(0, str(HERE.joinpath("..", "..", "..", "spacegroups", "tests", "data")))
from shared_reference import reference_file  # noqa: E402

# Generic values, exact in fractions: no Wyckoff position of any setting
# becomes more special with them.
GENERIC = {"x": Fraction(137, 1000), "y": Fraction(291, 1000), "z": Fraction(419, 1000)}


def parse_linear(field, values):
    """A field such as '-x+y+1/2' or '2x' as a Fraction, with the values
    given for x, y and z (in the operator case, the unit vectors)."""
    f = field.replace(" ", "").replace("*", "")
    total = Fraction(0)
    i, sign = 0, 1
    while i < len(f):
        c = f[i]
        if c in "+-":
            sign = 1 if c == "+" else -1
            i += 1
            continue
        j = i
        while j < len(f) and (f[j].isdigit() or f[j] in "/."):
            j += 1
        coef = Fraction(f[i:j]) if j > i else None
        if j < len(f) and f[j] in "xyz":
            total += sign * (coef if coef is not None else 1) * values[f[j]]
            j += 1
        else:
            if coef is None:
                raise ValueError("bad field " + field)
            total += sign * coef
        sign = 1
        i = j
    return total


def parse_op(text):
    fields = text.split(",")
    assert len(fields) == 3, text
    rot, tr = [], []
    for f in fields:
        row = []
        for v in "xyz":
            unit = {k: Fraction(1 if k == v else 0) for k in "xyz"}
            zero = {k: Fraction(0) for k in "xyz"}
            row.append(parse_linear(f, unit) - parse_linear(f, zero))
        rot.append([int(r) for r in row])
        tr.append(parse_linear(f, {k: Fraction(0) for k in "xyz"}))
    return rot, tr


def stabilizer(ops, site):
    rots = []
    for rot, tr in ops:
        image = [sum(rot[i][j] * site[j] for j in range(3)) + tr[i] for i in range(3)]
        if all((image[i] - site[i]).denominator == 1 for i in range(3)):
            if rot not in rots:
                rots.append(rot)
    return rots


def fixed_dimension(rots):
    rows = [np.array(r, dtype=float) - np.eye(3) for r in rots]
    if not rows:
        return 3
    return 3 - np.linalg.matrix_rank(np.vstack(rows), tol=1e-8)


PAIRS = [(0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2)]


def tensor_dimension(rots):
    rows = []
    for r in rots:
        R = np.array(r, dtype=float)
        m = np.zeros((6, 6))
        for col, (i, j) in enumerate(PAIRS):
            b = np.zeros((3, 3))
            b[i, j] = b[j, i] = 1.0
            d = R @ b @ R.T - b
            m[:, col] = [d[p, q] for p, q in PAIRS]
        rows.append(m)
    if not rows:
        return 6
    return 6 - np.linalg.matrix_rank(np.vstack(rows), tol=1e-8)


def cctbx_dimensions(hall, site):
    info = sgtbx.space_group_info(symbol="Hall: " + hall)
    cell = info.any_compatible_unit_cell(volume=1000)
    ss = sgtbx.site_symmetry(cell, info.group(), [float(v) for v in site], min_distance_sym_equiv=0.01,
                             assert_min_distance_sym_equiv=True)
    return ss.site_constraints().n_independent_params(), ss.adp_constraints().n_independent_params()


def encode(rot):
    return "".join({-1: "-", 0: "0", 1: "1"}[v] for row in rot for v in row)


def make_lines(groups):
    lines = []
    for g in groups:
        ops = [parse_op(t) for t in g["ops"]]
        assert len(ops) == g["order"], g["hall"]
        for w in g["wyckoff"]:
            site = [parse_linear(f, GENERIC) for f in w["xyz"].split(",")]
            rots = stabilizer(ops, site)
            identity = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
            assert identity in rots
            # Multiplicity times the stabilizer's order (with the lattice
            # translations) is the order of the group.
            npos, nbeta = fixed_dimension(rots), tensor_dimension(rots)
            cpos, cbeta = cctbx_dimensions(g["hall"], site)
            assert (npos, nbeta) == (cpos, cbeta), (g["hall"], w, npos, nbeta, cpos, cbeta)
            others = [encode(r) for r in rots if r != identity]
            coords = " ".join("%.6f" % float(v) for v in site)
            lines.append("|".join([g["hall"], w["letter"], coords, str(npos), str(nbeta), ",".join(others)]))
    return lines


def main():
    args = [a for a in sys.argv[1:] if a != "--check"]
    source = Path(args[0] if args else reference_file("spacegroups.json"))
    groups = json.loads(source.read_text())
    assert len(groups) == 530
    text = "\n".join(make_lines(groups)) + "\n"
    if "--check" in sys.argv[1:]:
        if OUT.read_text() != text:
            print("site_constraints.txt differs from what the generator makes", file=sys.stderr)
            return 1
        return 0
    OUT.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
