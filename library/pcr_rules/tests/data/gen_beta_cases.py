#!/usr/bin/python3
"""Writes beta_cases.txt: at every Wyckoff position of the site reference
(library/refinement_codes/tests/data/site_constraints.txt, 530 settings, its
counts cross-checked with cctbx's site_symmetry when it was made), the
constraint marks and multipliers that the 28-row case table of the
displacement rule selects, evaluated here with numpy from the stabilizer
rotations of the reference, independently of the C++ routine. Besides the
representative of each position (image 0), the positions R x + t of its
orbit (the operators of ../shared/reference/spacegroups.json) whose
stabilizer R S R^-1 gives a pattern not met before at that position, so
that the signed and permuted cases are reached as well.

  <hall>|<letter>|<image>|<x> <y> <z>|<t1> .. <t6>|<marks>|<q1> .. <q6>|<invariant>

t1 .. t6 are nint(1000 T) of T = sum over the stabilizer of R B R^t with
the test tensor B = ((17,7,3),(7,13,5),(3,5,11)), in the order 11 22 33 12
13 23; marks and q the first matching row of the table ("abcdef" and all 1
when none matches). <invariant> is 1 when the relations of the marks are
those of the site: every tensor they allow is left fixed by every rotation
of the stabilizer, and they leave as many free components as the reference
counts (the dimension of the invariant symmetric tensors).

Usage: gen_beta_cases.py [--check | --perturb]
  --check    exit 1 when beta_cases.txt differs from what this makes;
  --perturb  the same check against a copy with one position's marks
             changed, which must fail (exit 0 when it does).
"""
import json
import sys
from fractions import Fraction
from pathlib import Path

try:
    import numpy as np
except ImportError:
    sys.exit(77)

HERE = Path(__file__).resolve().parent
OUT = HERE / "beta_cases.txt"
SITES = HERE.parents[2] / "refinement_codes/tests/data/site_constraints.txt"
sys.path.insert(0, str(HERE.joinpath("..", "..", "..", "spacegroups", "tests", "data")))
from shared_reference import reference_file  # noqa: E402
B = np.array([[17, 7, 3], [7, 13, 5], [3, 5, 11]], dtype=float)
PAIRS = [(0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2)]


def rotation(code):
    v = [{"-": -1, "0": 0, "1": 1}[c] for c in code]
    return np.array(v, dtype=float).reshape(3, 3)


def parse_op(text):
    """An operator text such as -y,x-y,z+1/3: integer rotation rows and the
    translation in fractions."""
    rot, tr = [], []
    for field in text.replace(" ", "").split(","):
        row, const, i, sign = [0, 0, 0], Fraction(0), 0, 1
        while i < len(field):
            c = field[i]
            if c in "+-":
                sign = 1 if c == "+" else -1
                i += 1
                continue
            j = i
            while j < len(field) and (field[j].isdigit() or field[j] == "/"):
                j += 1
            coef = Fraction(field[i:j]) if j > i else Fraction(1)
            if j < len(field) and field[j] in "xyz":
                row["xyz".index(field[j])] += int(sign * coef)
                j += 1
            else:
                const += sign * coef
            sign, i = 1, j
        rot.append(row)
        tr.append(const)
    return np.array(rot, dtype=float), tr


def nint(v):
    """Nearest integer, a half away from zero."""
    return int(np.sign(v) * np.floor(abs(v) + 0.5))


def half(t):
    """t / 2 in integer division truncating toward zero."""
    return int(t / 2)


# The table: per group, rows of (condition, marks, q1..q6), tested from top
# to bottom.
TABLE = {
    "123": [
        (lambda t: t[3] == t[4] == t[5] == 0, "aaa000", (1, 1, 1, 0, 0, 0)),
        (lambda t: t[3] == t[4] == t[5] != 0, "aaaddd", (1, 1, 1, 1, 1, 1)),
        (lambda t: t[4] == t[3] and t[5] == -t[3], "aaaddd", (1, 1, 1, 1, 1, -1)),
        (lambda t: t[4] == -t[3] and t[5] == -t[3], "aaaddd", (1, 1, 1, 1, -1, -1)),
        (lambda t: t[4] == -t[3] and t[5] == t[3], "aaaddd", (1, 1, 1, 1, -1, 1)),
    ],
    "12": [
        (lambda t: t[3] == t[4] == t[5] == 0, "aac000", (1, 1, 1, 0, 0, 0)),
        (lambda t: t[4] == t[5] != 0, "aacdee", (1, 1, 1, 1, 1, 1)),
        (lambda t: t[4] == t[5] == 0 and t[3] == half(t[0]), "aaca00", (1, 1, 1, 0.5, 0, 0)),
        (lambda t: t[4] == t[5] == 0, "aacd00", (1, 1, 1, 1, 0, 0)),
        (lambda t: t[5] == -t[4], "aacdee", (1, 1, 1, 1, 1, -1)),
    ],
    "13": [
        (lambda t: t[5] == t[3] != 0, "abaded", (1, 1, 1, 1, 1, 1)),
        (lambda t: t[3] == t[5] == 0 and t[4] != 0, "aba0e0", (1, 1, 1, 0, 1, 0)),
        (lambda t: t[3] == t[4] == t[5] == 0, "aba000", (1, 1, 1, 0, 0, 0)),
        (lambda t: t[5] == -t[3], "abaded", (1, 1, 1, 1, 1, -1)),
    ],
    "23": [
        (lambda t: t[4] == t[3] != 0, "abbddf", (1, 1, 1, 1, 1, 1)),
        (lambda t: t[3] == t[4] == 0 and t[5] != 0, "abb00f", (1, 1, 1, 0, 0, 1)),
        (lambda t: t[3] == t[4] == t[5] == 0, "abb000", (1, 1, 1, 0, 0, 0)),
        (lambda t: t[4] == -t[3], "abbddf", (1, 1, 1, 1, -1, 1)),
    ],
    "all": [
        (lambda t: t[3] == t[4] == t[5] == 0, "abc000", (1, 1, 1, 0, 0, 0)),
        (lambda t: t[3] == t[4] == 0 and t[5] != 0, "abc00f", (1, 1, 1, 0, 0, 1)),
        (lambda t: t[4] == t[5] == 0 and t[3] == half(t[0]), "abca00", (1, 1, 1, 0.5, 0, 0)),
        (lambda t: t[4] == t[5] == 0 and t[3] == half(t[1]), "abcb00", (1, 1, 1, 0.5, 0, 0)),
        (lambda t: t[4] == t[5] == 0, "abcd00", (1, 1, 1, 1, 0, 0)),
        (lambda t: t[3] == t[5] == 0, "abc0e0", (1, 1, 1, 0, 1, 0)),
        (lambda t: t[3] == half(t[0]) and t[4] == 0, "abca0f", (1, 1, 1, 0.5, 0, 1)),
        (lambda t: t[3] == half(t[1]) and t[5] == 0, "abcbe0", (1, 1, 1, 0.5, 1, 0)),
        (lambda t: t[3] == half(t[1]) and t[4] == half(t[5]), "abcbff", (1, 1, 1, 0.5, 0.5, 1)),
        (lambda t: t[3] == half(t[0]) and t[5] == half(t[4]), "abcaee", (1, 1, 1, 0.5, 1, 0.5)),
    ],
}


def group_of(t):
    if t[0] == t[1] == t[2]:
        return "123"
    if t[0] == t[1]:
        return "12"
    if t[0] == t[2]:
        return "13"
    if t[1] == t[2]:
        return "23"
    return "all"


def select(t):
    for condition, marks, q in TABLE[group_of(t)]:
        if condition(t):
            return marks, q
    return "abcdef", (1, 1, 1, 1, 1, 1)


def tensor(b):
    return np.array([[b[0], b[3], b[4]], [b[3], b[1], b[5]], [b[4], b[5], b[2]]])


def invariant(marks, q, rots, n_free):
    """The tensors of the marks (one basis tensor per independent component)
    are all fixed by the rotations, and there are n_free of them."""
    free = [k for k in range(6) if marks[k] == "abcdef"[k]]
    if len(free) != n_free:
        return False
    for p in free:
        b = [0.0] * 6
        for k in range(6):
            if marks[k] != "0" and "abcdef".index(marks[k]) == p:
                b[k] = q[k]
        t = tensor(b)
        for r in rots:
            if not np.allclose(r @ t @ r.T, t, atol=1e-12):
                return False
    return True


def case_line(hall, letter, image, x, rots, n_beta):
    total = B.copy()
    for r in rots:
        total += r @ B @ r.T
    t = [nint(1000.0 * total[i, j]) for i, j in PAIRS]
    marks, q = select(t)
    ok = invariant(marks, q, rots, n_beta)
    return t, "|".join([hall, letter, str(image), " ".join("%.6f" % float(v) for v in x), " ".join(str(v) for v in t),
                        marks, " ".join("%g" % v for v in q), "1" if ok else "0"])


def make_lines():
    ops = {g["hall"]: [parse_op(o) for o in g["ops"]] for g in json.loads(Path(reference_file("spacegroups.json")).read_text())}
    lines = []
    for line in SITES.read_text().splitlines():
        hall, letter, coords, _, n_beta, codes = line.split("|")
        x = [Fraction(v) for v in coords.split()]
        rots = [rotation(c) for c in codes.split(",") if c]
        t, text = case_line(hall, letter, 0, x, rots, int(n_beta))
        lines.append(text)
        seen = {tuple(t)}
        for k, (r, tr) in enumerate(ops[hall]):
            if not rots or k == 0:
                continue
            y = [sum(int(r[i, j]) * x[j] for j in range(3)) + tr[i] for i in range(3)]
            y = [v - (v.numerator // v.denominator) for v in y]
            ri = np.round(np.linalg.inv(r))
            image = [r @ s @ ri for s in rots]
            t, text = case_line(hall, letter, k + 1, y, image, int(n_beta))
            if tuple(t) not in seen:
                seen.add(tuple(t))
                lines.append(text)
    return lines


def main():
    text = "\n".join(make_lines()) + "\n"
    if "--check" in sys.argv[1:] or "--perturb" in sys.argv[1:]:
        committed = OUT.read_text()
        if "--perturb" in sys.argv[1:]:
            rows = committed.splitlines()
            f = rows[100].split("|")
            f[5] = f[5][::-1]
            rows[100] = "|".join(f)
            committed = "\n".join(rows) + "\n"
        differs = committed != text
        if differs:
            print("beta_cases.txt differs from what the generator makes", file=sys.stderr)
        if "--perturb" in sys.argv[1:]:
            return 0 if differs else 1
        return 1 if differs else 0
    OUT.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
