#!/usr/bin/python3
"""Writes spacegroup_cases.txt from the shared reference spacegroups.json
(cctbx sgtbx): one line per setting for the space-group-line test of the
phase reader, and the reduced operator lists of a selection of settings for
the SYMM and matrix forms of the symmetry block.

  HALL|<hall>|<order>|<laue>|<ext>|<hm>|<number>
  HM|<hm>|<order>|<laue>|<ext>|<hm>|<number>       (the 230 first settings)
  OPS|<hm>|<lattice letter>|<cen>|<order>|<op1>;<op2>;...

The reduced list keeps one operator per centring coset and, for a group
centric at the origin (Cen 2), drops the operators that hold the inversion.

Usage: gen_spacegroup_cases.py [path/to/spacegroups.json] [--check]
"""
import json
import sys
from fractions import Fraction
from pathlib import Path

HERE = Path(__file__).resolve().parent
OUT = HERE / "spacegroup_cases.txt"
sys.path.insert(0, str(HERE.joinpath("..", "..", "..", "..", "library", "spacegroups", "tests", "data")))
from shared_reference import reference_file  # noqa: E402

# Every crystal system, centred lattices, origin-centric groups and
# hexagonal axes.
SELECTION = ["P 1", "P -1", "P 1 21/c 1", "C 1 2/m 1", "P b n m", "C m c m", "F d d d", "I b a m",
             "P 4/n", "I 41/a m d", "R -3", "R -3 m", "P 31 2 1", "P 63/m m c", "P -6 2 c",
             "F m -3 m", "I a -3 d", "P 21 3", "I 4 3 2"]


def parse_op(text):
    rows, trans = [], []
    for field in text.split(","):
        coef = {"x": 0, "y": 0, "z": 0}
        t = Fraction(0)
        term, sign = "", 1
        i = 0
        f = field.replace(" ", "")
        tokens = []
        cur = ""
        for ch in f:
            if ch in "+-" and cur:
                tokens.append(cur)
                cur = ch
            else:
                cur += ch
        if cur:
            tokens.append(cur)
        for tok in tokens:
            s = -1 if tok.startswith("-") else 1
            body = tok.lstrip("+-")
            if body and body[-1] in "xyz":
                k = body[:-1]
                coef[body[-1]] += s * (int(k) if k else 1)
            else:
                t += s * Fraction(body)
        rows.append((coef["x"], coef["y"], coef["z"]))
        trans.append(t % 1)
    return tuple(rows), tuple(trans)


def det(r):
    return (r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
            r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]))


def op_text(rot, trans):
    out = []
    for row, t in zip(rot, trans):
        s = ""
        for c, v in zip(row, "xyz"):
            if c == 0:
                continue
            s += ("-" if c < 0 else ("+" if s else "")) + (str(abs(c)) if abs(c) != 1 else "") + v
        if t != 0:
            s += "+" + str(t)
        out.append(s)
    return ",".join(out)


def reduced_ops(entry):
    ops = [parse_op(o) for o in entry["ops"]]
    centrings = [t for r, t in ops if r == ((1, 0, 0), (0, 1, 0), (0, 0, 1))]
    centric_at_origin = any(r == ((-1, 0, 0), (0, -1, 0), (0, 0, -1)) and all(x == 0 for x in t) for r, t in ops)
    kept = []
    for r, t in ops:
        if centric_at_origin and det(r) < 0:
            continue
        same = False
        for kr, kt in kept:
            if kr != r:
                continue
            for c in centrings:
                if tuple((a + b) % 1 for a, b in zip(kt, c)) == t:
                    same = True
        if not same:
            kept.append((r, t))
    return kept, (2 if centric_at_origin else 1)


def make_lines(data):
    lines = []
    seen = set()
    for e in data:
        lines.append("|".join(["HALL", e["hall"], str(e["order"]), e["laue"], e["ext"].strip("\x00"), e["hm"], str(e["number"])]))
    for e in data:
        if e["number"] in seen:
            continue
        seen.add(e["number"])
        lines.append("|".join(["HM", e["hm"], str(e["order"]), e["laue"], e["ext"].strip("\x00"), e["hm"], str(e["number"])]))
    for hm in SELECTION:
        e = next(x for x in data if x["hm"] == hm)
        kept, cen = reduced_ops(e)
        assert len(kept) * cen * e["n_ltr"] == e["order"], hm
        lines.append("|".join(["OPS", hm, hm[0], str(cen), str(e["order"]), ";".join(op_text(r, t) for r, t in kept)]))
    return "\n".join(lines) + "\n"


def main():
    args = [a for a in sys.argv[1:] if a != "--check"]
    source = Path(args[0] if args else reference_file("spacegroups.json"))
    data = json.loads(source.read_text())
    assert len(data) == 530
    text = make_lines(data)
    if "--check" in sys.argv:
        if OUT.read_text() != text:
            print("spacegroup_cases.txt differs from what the script writes")
            return 1
        return 0
    OUT.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
