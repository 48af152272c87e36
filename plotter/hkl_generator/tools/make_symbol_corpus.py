#!/usr/bin/python3
"""The corpus of the space-group step's fuzz target: 200 symbols, the
Hermann-Mauguin and Hall symbols of every fourth tabulated setting (cctbx),
and damaged copies of some (cut, doubled, bad translations, letters
exchanged, long runs). Writes fuzz/corpus/symbols/NNN.txt; exit 77 without
cctbx."""
import os
import random
import sys

try:
    from cctbx import sgtbx
except ImportError:
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "fuzz", "corpus", "symbols")
os.makedirs(out, exist_ok=True)
rng = random.Random(110)
good = []
for i, s in enumerate(sgtbx.space_group_symbol_iterator()):
    if i % 4 == 0:
        good.append(s.hermann_mauguin())
        good.append(s.hall().strip())
symbols = good[:120]
while len(symbols) < 200:
    s = rng.choice(good)
    k = rng.randrange(6)
    if k == 0:
        s = s[: rng.randrange(1, max(2, len(s)))]
    elif k == 1:
        s = s + " " + s
    elif k == 2:
        s = s + " (0 0 " + str(rng.randrange(2, 9)) + ")"
    elif k == 3:
        s = s.replace(" ", "")[::-1]
    elif k == 4:
        s = rng.choice("PQXZ") + s[1:] + ":" + str(rng.randrange(9))
    else:
        s = s[0] * rng.choice((30, 300))
    symbols.append(s)
for i, s in enumerate(symbols):
    with open(os.path.join(out, "%03d.txt" % i), "w") as f:
        f.write(s)
