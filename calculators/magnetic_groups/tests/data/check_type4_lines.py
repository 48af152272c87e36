#!/usr/bin/python3
"""Checks option [8] of Tor_Pelu (type4_lines.txt, written by the test
Database.TypeFourTransformationsAsTheCheckedRecord with QV_TYPE4_LINES_OUT
set) against pymatgen's decoding of the database's source (group_keys.txt,
written by gen_group_keys.py): for every type-4 group the printed
"(origin; basis)" text, parsed with numpy, gives the matrix and origin of
the group's OG-BNS transformation as the sqlite blob holds it (the matrix
column by column, as the database file gives it: printed basis vector i is
row i of the matrix), the origin modulo whole cells, and every type-4 group
of the keys is listed once. It also counts the groups where pymatgen's own
text of the transformation is the transpose of that matrix.

  /usr/bin/python3 check_type4_lines.py

Exit 0 when all agree, 1 otherwise (each difference printed), 77 without
numpy."""
import os
import re
import sys
from fractions import Fraction

try:
    import numpy as np
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
TERM = re.compile(r"([+-]?)(\d*)([abc]?)(?:/(\d+))?")


def basis(text):
    """a,b,2c -> the 3x3 matrix whose rows are the new vectors in a, b, c."""
    rows = []
    for part in text.split(","):
        row = [Fraction(0)] * 3
        for m in TERM.finditer(part.strip()):
            if not m.group(0) or not m.group(3):
                continue
            v = Fraction(int(m.group(2))) if m.group(2) else Fraction(1)
            if m.group(4):
                v /= int(m.group(4))
            row["abc".index(m.group(3))] += -v if m.group(1) == "-" else v
        rows.append(row)
    return np.array(rows, dtype=object)


def origin(text):
    return np.array([Fraction(x.strip()) % 1 for x in text.split(",")], dtype=object)


def main():
    wanted = {}
    with open(os.path.join(HERE, "group_keys.txt")) as f:
        for line in f:
            if line.startswith("#"):
                continue
            w = line.split()
            if w[3] == "4":
                v = [int(x) for x in w[7].split(",")]
                m = np.array([[Fraction(v[3 * c + r]) for c in range(3)] for r in range(3)], dtype=object)
                o = np.array([Fraction(v[9 + i], v[12]) % 1 for i in range(3)], dtype=object)
                b, _ = w[6].split(";")
                wanted[w[2]] = (m, o, basis(b))
    bad = transposed = 0
    seen = set()
    with open(os.path.join(HERE, "type4_lines.txt")) as f:
        for line in f:
            bns = line[5:39].split()[0].split(":")[1]
            text = line[75:].strip()
            m = re.fullmatch(r"\((.*);(.*)\)", text)
            if m is None or bns not in wanted:
                print("unreadable or unknown:", line.rstrip())
                bad += 1
                continue
            b, o = basis(m.group(2)), origin(m.group(1))
            wb, wo, pb = wanted[bns]
            transposed += not (pb == wb).all() and (pb == wb.T).all()
            if not (b == wb).all() or not (o == wo).all():
                print("differs:", bns, text, "pymatgen:", wb.tolist(), wo.tolist())
                bad += 1
            seen.add(bns)
    missing = set(wanted) - seen
    for bns in sorted(missing):
        print("not listed:", bns)
    print("type-4 groups %d, listed %d, differences %d" % (len(wanted), len(seen), bad + len(missing)))
    print("groups where pymatgen's transformation text is the transpose of the blob's matrix: %d" % transposed)
    sys.exit(1 if bad or missing else 0)


if __name__ == "__main__":
    main()
