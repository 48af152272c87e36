#!/usr/bin/python3
"""The groups that the space-group dialog test types, in cctbx's spelling:
per group a line "group <symbol>|<number>|<order>", then one line per
operator, its rotation (9 integers by rows) and its translation reduced to
[0, 1) in twelfths, sorted.

  gen_group_reference.py          writes group_reference.txt
  gen_group_reference.py --check  compares with the committed file
"""
import os
import sys

from cctbx import sgtbx

SYMBOLS = ["P 42/m n m", "P 1 21/c 1", "F m -3 m", "R -3 c :H", "I 41/a m d :2"]
lines = []
for s in SYMBOLS:
    g = sgtbx.space_group_info(s).group()
    lines.append("group %s|%d|%d" % (s, g.type().number(), g.order_z()))
    ops = []
    for op in g.all_ops():
        r = [int(round(v)) for v in op.r().as_double()]
        t = [int(round(x * 12)) % 12 for x in op.t().as_double()]
        ops.append(" ".join(str(v) for v in list(r) + t))
    lines.extend(sorted(ops))
text = "".join(l + "\n" for l in lines)
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "group_reference.txt")
if "--check" in sys.argv:
    sys.exit(0 if open(out).read() == text else 1)
open(out, "w").write(text)
