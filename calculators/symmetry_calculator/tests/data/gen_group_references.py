#!/usr/bin/python3
"""References of the symmetry calculator's tests, from the shared cctbx table
of the 530 tabulated settings (shared/reference/spacegroups.json, made by
shared/reference/gen_spacegroups.py with cctbx):

  settings.txt   one setting a line: Hall symbol | Hermann-Mauguin symbol |
                 number | crystal system | Laue class | point group | order |
                 centric (1/0) | the operators of the primitive part (the
                 coset representatives of the lattice translations) by ";"

Writes the file beside this script; --check compares instead and exits 1 on
a difference (77 when the shared table is missing).
"""
import json
import os
import sys
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "library", "spacegroups", "tests", "data"))
from shared_reference import reference_file  # noqa: E402


def parse(op):
    rows = []
    for part in op.split(","):
        coef = [0, 0, 0]
        const = Fraction(0)
        term = ""
        sign = 1
        s = part.replace(" ", "")
        i = 0
        num = ""
        while i <= len(s):
            c = s[i] if i < len(s) else "+"
            if c in "+-" and i > 0 or i == len(s):
                if num:
                    if num[-1] in "xyz":
                        k = "xyz".index(num[-1])
                        f = num[:-1].rstrip("*")
                        coef[k] += sign * (Fraction(f) if f else 1)
                    else:
                        const += sign * Fraction(num)
                num = ""
                sign = -1 if c == "-" else 1
            elif c in "+-":
                sign = -1 if c == "-" else 1
            else:
                num += c
            i += 1
        rows.append((tuple(coef), const % 1))
    return tuple(rows)


def main():
    data = json.load(open(reference_file("spacegroups.json")))
    lines = []
    for g in data:
        n_ltr = g["n_ltr"]
        seen = []
        ops = []
        # The lattice translations are the translations of the pure
        # translations in the list.
        parsed = [parse(o) for o in g["ops"]]
        ident = ((1, 0, 0), (0, 1, 0), (0, 0, 1))
        ltr = [tuple(r[1] for r in p) for p in parsed if tuple(r[0] for r in p) == ident]
        for o, p in zip(g["ops"], parsed):
            rot = tuple(r[0] for r in p)
            t = tuple(r[1] for r in p)
            key = None
            for v in ltr:
                cand = (rot, tuple((t[i] - v[i]) % 1 for i in range(3)))
                if cand in seen:
                    key = cand
                    break
            if key is None:
                seen.append((rot, t))
                ops.append(o.replace(" ", ""))
        assert len(ops) * n_ltr == g["order"], g["hall"]
        lines.append("|".join([g["hall"], g["hm"], str(g["number"]), g["crystal_system"], g["laue"],
                               g["point_group"], str(g["order"]), "1" if g["centric"] else "0", ";".join(ops)]))
    text = "\n".join(lines) + "\n"
    out = os.path.join(HERE, "settings.txt")
    if "--check" in sys.argv:
        if open(out).read() != text:
            print("settings.txt differs from the shared table")
            sys.exit(1)
        return
    open(out, "w").write(text)


main()
