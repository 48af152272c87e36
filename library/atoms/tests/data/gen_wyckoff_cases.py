#!/usr/bin/python3
"""One representative position per Wyckoff orbit of a selection of settings
of shared/reference/spacegroups.json, free parameters drawn at random, with
the tabulated multiplicity and the number of lattice points. Writes
wyckoff_cases.txt beside this script; --check compares instead.

Line: Hall symbol | x y z | multiplicity | n_ltr
"""
import json
import os
import random
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "wyckoff_cases.txt")
sys.path.insert(0, os.path.join(here, "..", "..", "..", "spacegroups", "tests", "data"))
from shared_reference import reference_file  # noqa: E402

SELECTION = ["P -1", "P 1 21/c 1", "C 1 2/c 1", "P n n n :1", "P 4/n :1", "P 42/m n m",
             "I 41/a m d :2", "R 3 :H", "R -3 m :H", "R -3 m :R", "P 3 1 2", "P -6 2 m",
             "P 63/m m c", "P 6/m m m", "F m -3 m", "F d -3 m :1", "I a -3 d"]


def make():
    groups = {g["universal"]: g for g in json.load(open(reference_file("spacegroups.json")))}
    rng = random.Random(26)
    lines = ["# Hall symbol | x y z | multiplicity | n_ltr"]
    for name in SELECTION:
        g = groups[name]
        for w in g["wyckoff"]:
            x, y, z = (rng.uniform(0.05, 0.45) for _ in range(3))
            pos = [eval(t, {"x": x, "y": y, "z": z}) for t in w["xyz"].split(",")]
            lines.append("%s | %.7f %.7f %.7f | %d | %d" % (g["hall"], pos[0], pos[1], pos[2],
                                                           w["mult"], g["n_ltr"]))
    return "\n".join(lines) + "\n"


text = make()
if "--check" in sys.argv:
    sys.exit(0 if open(out).read() == text else 1)
open(out, "w").write(text)
