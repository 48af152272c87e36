#!/usr/bin/python3
"""The phases of the benchmark: 1, 4 and 16 QUAD atoms in a cubic cell of
7 A with the 4 operators of P 21/c, the 8 of P m m m and the 48 of P m -3 m,
and 200 reflections; written to bench_orbital_phases.txt."""
import os
import numpy as np
from cctbx import sgtbx

HERE = os.path.dirname(os.path.abspath(__file__))
rng = np.random.default_rng(13)
out = []
for sym in ("P 1 21/c 1", "P m m m", "P m -3 m"):
    ops = sgtbx.space_group_info(sym).group().all_ops()
    out.append("GROUP %s" % sym.replace(" ", "_"))
    for op in ops:
        r = op.r().as_double()
        t = op.t().as_double()
        out.append("OP " + " ".join("%d" % x for x in r) + " " + " ".join("%.6f" % x for x in t))
for i in range(16):
    out.append("ATOM %.5f %.5f %.5f" % tuple(rng.uniform(0, 1, 3)))
n = 0
while n < 200:
    h = rng.integers(-6, 7, size=3)
    if h.any() and np.sum(h * h) / 49.0 / 4 <= 0.36:
        out.append("REFL %d %d %d" % tuple(h))
        n += 1
open(os.path.join(HERE, "bench_orbital_phases.txt"), "w").write("\n".join(out) + "\n")
