#!/usr/bin/python3
"""A reader of the profile files Kelmora writes, as a plotting program reads
them: the title, the phase lines, NPOINTS and N lines of r, Gobs, sigma and
Gcalc in their columns (r in 3-11, the three G columns from 12, 24 and 36,
twelve wide; asterisks are a value that did not fit). Checked on
prf.golden."""
import os
import sys


def read_prf(path):
    with open(path) as f:
        lines = f.read().split("\n")
    title = lines[0][len("Title: Observed-Calculated PDF(r) for "):]
    phases = [l for l in lines if l.startswith("Pairs file for phase '")]
    k = next(i for i, l in enumerate(lines) if l.startswith("NPOINTS:"))
    n = int(lines[k][9:15])
    rows = []
    for l in lines[k + 3:k + 3 + n]:
        fields = [l[2:11], l[11:23], l[23:35], l[35:47]]
        rows.append([None if "*" in x else float(x) for x in fields])
    return title, phases, rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    title, phases, rows = read_prf(os.path.join(here, "prf.golden"))
    want = [[1.2345, 0.4, 0.01, 0.5], [1.2445, -0.3, 0.02, -0.25], [12.345, None, 0.03, None]]
    ok = title == "hem.gr" and len(phases) == 3 and rows == want
    if not ok:
        print(title, phases, rows)
    sys.exit(0 if ok else 1)


main()
