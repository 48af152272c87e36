#!/usr/bin/python3
"""The operators of the magnetic space group BNS 136.499 from spglib's
database: per line the rotation (row by row), the translation and the time
reversal (+1 or -1). Writes msg_136_499.txt beside this script; --check
compares a fresh computation with the committed file (exit 1 on a
difference, 77 without spglib).
"""
import os
import sys

try:
    import spglib
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "msg_136_499.txt")


def uni_of(bns):
    for uni in range(1, 1652):
        t = spglib.get_magnetic_spacegroup_type(uni)
        number = t["bns_number"] if isinstance(t, dict) else t.bns_number
        if number == bns:
            return uni
    raise SystemExit("BNS %s not in spglib's database" % bns)


def lines():
    sym = spglib.get_magnetic_symmetry_from_database(uni_of("136.499"))
    out = []
    for R, t, tr in zip(sym["rotations"], sym["translations"], sym["time_reversals"]):
        theta = -1 if tr else 1
        t = [x - round(x) if abs(x - round(x)) > 1e-9 else 0.0 for x in t]
        t = [x + 1 if x < 0 else x for x in t]
        out.append(" ".join(str(int(v)) for v in R.ravel()) + " " + " ".join("%.6f" % v for v in t) + " %d" % theta)
    return out


def main():
    text = "\n".join(lines()) + "\n"
    if "--check" in sys.argv:
        sys.exit(0 if open(OUT).read() == text else 1)
    with open(OUT, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
