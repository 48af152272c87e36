#!/usr/bin/python3
"""Writes laue_rotations.txt: the point operations of one setting of every
Laue class the microstructure models name, as integer rotations R of the
position operators (a reflection h goes to h R), with a cell of that class.

Source: the cctbx tables of shared/reference/spacegroups.json
(gen_spacegroups.py there), looked up in the folders above this one. Run with /usr/bin/python3 from this folder."""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "library", "spacegroups", "tests", "data"))
from shared_reference import reference_file  # noqa: E402

REF = os.environ.get("QV_REFERENCE") or reference_file("spacegroups.json")

# label, Hermann-Mauguin symbol of the setting, cell (a b c alpha beta gamma)
CLASSES = [
    ("-1", "P -1", (5.1, 6.2, 7.3, 81.0, 97.0, 103.0)),
    ("2/m_b", "P 1 2/m 1", (5.1, 6.2, 7.3, 90.0, 104.0, 90.0)),
    ("2/m_c", "P 1 1 2/m", (5.1, 6.2, 7.3, 90.0, 90.0, 111.0)),
    ("mmm", "P m m m", (5.1, 6.2, 7.3, 90.0, 90.0, 90.0)),
    ("4/m", "P 4/m", (5.1, 5.1, 7.3, 90.0, 90.0, 90.0)),
    ("4/mmm", "P 4/m m m", (5.1, 5.1, 7.3, 90.0, 90.0, 90.0)),
    ("-3R", "R -3 :H", (5.1, 5.1, 13.3, 90.0, 90.0, 120.0)),
    ("-3mR", "R -3 m :H", (5.1, 5.1, 13.3, 90.0, 90.0, 120.0)),
    ("-3", "P -3", (5.1, 5.1, 7.3, 90.0, 90.0, 120.0)),
    ("-3m1", "P -3 m 1", (5.1, 5.1, 7.3, 90.0, 90.0, 120.0)),
    ("-31m", "P -3 1 m", (5.1, 5.1, 7.3, 90.0, 90.0, 120.0)),
    ("6/m", "P 6/m", (5.1, 5.1, 7.3, 90.0, 90.0, 120.0)),
    ("6/mmm", "P 6/m m m", (5.1, 5.1, 7.3, 90.0, 90.0, 120.0)),
    ("m-3", "P m -3", (5.1, 5.1, 5.1, 90.0, 90.0, 90.0)),
    ("m-3m", "P m -3 m", (5.1, 5.1, 5.1, 90.0, 90.0, 90.0)),
]


def rotation(op):
    rows = []
    for part in op.split(","):
        row = [0, 0, 0]
        for sign, var in re.findall(r"([+-]?)([xyz])", part):
            row["xyz".index(var)] += -1 if sign == "-" else 1
        rows.append(row)
    return rows


def main():
    groups = json.load(open(REF))
    out = []
    for label, hm, cell in CLASSES:
        key = hm.split(" :")[0]
        ext = hm.split(" :")[1] if " :" in hm else ""
        g = [x for x in groups if x["hm"] == key and (not ext or x.get("ext") == ext)]
        if not g:
            raise SystemExit("no setting " + hm)
        rots = []
        for op in g[0]["ops"]:
            r = rotation(op)
            if r not in rots:
                rots.append(r)
        out.append("%s %s %d" % (label, " ".join("%g" % c for c in cell), len(rots)))
        for r in rots:
            out.append(" ".join(str(v) for row in r for v in row))
    with open(os.path.join(HERE, "laue_rotations.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
