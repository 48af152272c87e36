#!/usr/bin/python3
"""Recomputes Array_Memory_Total after one allocation pass of the run arrays,
from the catalogue's byte amounts as the arrays' table states them (typed in
here again, apart from the C++), for a few sets of dimensions, and the total
reached just before FHASEN is allocated.

    gen_array_totals.py            writes array_totals.txt beside this script
    gen_array_totals.py --check    exits 1 when the committed file differs

Line format: MaxPOINT MaxREFLX MaxPARAM MaxOVERL NPATT total, or
"before <name> MaxPOINT MaxREFLX MaxPARAM MaxOVERL NPATT total"."""
import os
import sys

FIXED = 98302148
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "array_totals.txt")


def catalogue(T, R, P, O, N):
    """(name, bytes added) in allocation order; extents clamped at 0."""
    T, R, P, O, N = (max(v, 0) for v in (T, R, P, O, N))
    rn = R * N
    rows = [("NAMPAR", 20 * P)]
    rows += [(n, 4 * P) for n in ("ILI", "NUMPAR", "JPOUT", "IANA", "SHF", "VLIM1", "VLIM2")]
    rows += [("VL_Ch", P)]
    rows += [(n, 4 * P) for n in ("DERIV", "VX", "DVX", "VALX", "SVALX")]
    rows += [("RJAC", 4 * P * P), ("TANN", 4 * O), ("TANN2", 4 * O), ("HSS", 4 * O),
             ("DERSTO", 4 * O * P), ("SOLUC", 40 * P), ("SPEC_REF", rn), ("IREFS", 4 * rn),
             ("extraSXinfo", 60 * rn), ("WGHT", 25 * N), ("MLT", 4 * rn), ("ICOD", 4 * rn),
             ("IHKL", 4 * rn), ("Code_ph", 80 * R)]
    rows += [(n, 4 * rn) for n in ("FF", "FHASEN", "HALFL", "HALFG", "GAM", "GGI", "CCI", "ALFI")]
    rows += [("Aux_Arr", 16 * R)]
    rows += [(n, 4 * rn) for n in ("BETI", "SL_I", "DL_I", "ASFA", "BSFA", "FOBS", "SIGM", "CORR")]
    rows += [("REFS", 24 * rn), ("Mhv", 12 * R), ("TXV", 4 * T * N), ("Y", 4 * T * N),
             ("VAR", 4 * T * max(N, 2))]
    rows += [(n, 4 * T * N) for n in ("YC", "BK", "KR", "IWW")]
    assert len(rows) == 54
    return rows


CASES = [
    (70000, 20000, 500, 2024, 1),
    (70000, 20000, 500, 2024, 2),
    (70000, 20000, 500, 2024, 3),
    (100000, 30000, 800, 3000, 1),
    (70000, 20000, 0, 2024, 1),
    (1, 1, 1, 1, 1),
    (1000000, 20000, 500, 2024, 80),  # beyond 4 bytes
    (2000000000, 20000, 500, 2024, 80),
]


def text():
    lines = []
    for c in CASES:
        total = FIXED + sum(b for _, b in catalogue(*c))
        lines.append(" ".join(str(v) for v in (*c, total)))
    c = CASES[0]
    rows = catalogue(*c)
    before = FIXED + sum(b for _, b in rows[:[n for n, _ in rows].index("FHASEN")])
    lines.append(" ".join(["before", "FHASEN", *(str(v) for v in c), str(before)]))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    got = text()
    assert got.splitlines()[0].endswith(" 111128961"), "the standard pass is 111128961"
    if "--check" in sys.argv[1:]:
        with open(OUT) as f:
            same = f.read() == got
        print("array_totals.txt " + ("reproduced" if same else "differs"))
        sys.exit(0 if same else 1)
    with open(OUT, "w") as f:
        f.write(got)
