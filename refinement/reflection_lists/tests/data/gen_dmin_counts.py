#!/usr/bin/python3
"""Counts of unique reflections (Friedel pairs merged, systematic absences
out) that cctbx miller.build_set(anomalous_flag=False, d_min) gives, for the
simulation generator's tests. Writes dmin_counts.txt: symbol a b c alpha
beta gamma d_min count. With --check compares against the committed file."""
import sys
from pathlib import Path

try:
    from cctbx import crystal, miller
except ImportError:
    sys.exit(77)

out = Path(__file__).with_name("dmin_counts.txt")
cases = [("P 1 21/c 1", (5.0, 6.0, 7.0, 90, 100, 90), 1.23),
         ("I 41/a m d", (6.5, 6.5, 9.1, 90, 90, 90), 1.07),
         ("R -3 m", (4.9, 4.9, 13.5, 90, 90, 120), 0.93),
         ("F m -3 m", (8.1, 8.1, 8.1, 90, 90, 90), 0.77)]
lines = []
for sg, cellp, dmin in cases:
    sym = crystal.symmetry(unit_cell=cellp, space_group_symbol=sg)
    n = miller.build_set(sym, anomalous_flag=False, d_min=dmin).size()
    lines.append(f"{sg.replace(' ', '_')} " + " ".join(str(x) for x in cellp) + f" {dmin} {n}")
text = "\n".join(lines) + "\n"
if "--check" in sys.argv:
    sys.exit(0 if out.read_text() == text else 1)
out.write_text(text)
