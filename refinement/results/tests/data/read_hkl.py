#!/usr/bin/python3
"""Reads a reflection file (.hkl) of Hkl 2 back by its columns: h, k, l,
multiplicity, sin(theta)/lambda, 2theta, FWHM, F2 and sigma(F2). With
--check it reads the committed reflections_2.hkl of the reflection-file
tests and compares F2 with the fixture's squared structure factors
FF = 100 + 7.5 r of reflections r = 1..61."""
import os
import sys


def read_hkl2(path):
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith((">", "!")) or line.strip().startswith("h"):
                continue
            fields = line.split()
            if len(fields) != 9:
                continue
            h, k, l, m = (int(v) for v in fields[:4])
            s, tth, fwhm, f2, sf2 = (float(v) for v in fields[4:])
            rows.append({"hkl": (h, k, l), "mult": m, "stl": s, "tth": tth, "fwhm": fwhm, "f2": f2, "sf2": sf2})
    return rows


def check():
    here = os.path.dirname(os.path.abspath(__file__))
    rows = read_hkl2(os.path.join(here, "reflections_2.hkl"))
    bad = 0
    if len(rows) != 61:
        print("rows:", len(rows))
        return 1
    for r, row in enumerate(rows, start=1):
        want = 100.0 + 7.5 * r
        if abs(row["f2"] - want) > 5e-4 or row["hkl"] != (r % 7, (r // 7) % 5, r % 3):
            print("reflection", r, row)
            bad += 1
    print("hkl file read back:", "ok" if bad == 0 else f"{bad} mismatches")
    return 1 if bad else 0


if __name__ == "__main__":
    if "--check" in sys.argv:
        sys.exit(check())
    for row in read_hkl2(sys.argv[1]):
        print(row)
