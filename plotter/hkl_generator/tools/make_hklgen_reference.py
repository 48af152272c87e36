#!/usr/bin/python3
"""The reflections of four trial crystals in the 2theta window 10..120 deg at
lambda = 1.5406 A, from cctbx (miller.build_set without systematic
absences), and the positions of one cell in the TOF, d, q and s spaces.

Writes tests/data/hklgen_reference.txt; with --check compares the file with a
fresh run instead (exit 1 on a difference, 77 when cctbx is missing).

Lines:
  case NAME SYMBOL a b c alpha beta gamma COUNT
  refl TTH h k l ...   one line per family: 2theta (deg) and every member
                       of the family with its Friedel mates
  tof DTT1 DTT2 LO HI COUNT, then pos X   the positions of case pbnm in TOF
  space NAME LO HI COUNT, then pos X      the positions in d, q or s
"""
import math
import sys

try:
    from cctbx import crystal, miller
except ImportError:
    sys.exit(77)

LAMBDA = 1.5406
CASES = [
    ("pbmn", "P b m n", (5.1, 5.6, 7.9, 90, 90, 90)),
    ("fm3m", "F m -3 m", (4.05, 4.05, 4.05, 90, 90, 90)),
    ("p63mmc", "P 63/m m c", (3.21, 3.21, 5.21, 90, 90, 120)),
    ("p21c", "P 1 21/c 1", (5.2, 7.3, 8.1, 90, 103.5, 90)),
]


def families(symbol, cell, s_lo, s_hi):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    ms = miller.build_set(cs, anomalous_flag=False, d_min=1.0 / (2.0 * s_hi) * 0.999)
    ms = ms.remove_systematic_absences()
    uc = cs.unit_cell()
    sg = cs.space_group()
    out = []
    for h in ms.indices():
        s = 1.0 / (2.0 * uc.d(h))
        if s < s_lo or s > s_hi:
            continue
        members = set()
        for op in sg.all_ops():
            r = op.r().as_rational().as_float()
            hh = tuple(int(round(sum(h[i] * r[3 * i + j] for i in range(3)))) for j in range(3))
            members.add(hh)
            members.add(tuple(-v for v in hh))
        out.append((s, sorted(members)))
    out.sort()
    return out


def generate():
    lines = []
    s_lo = math.sin(math.radians(10.0 / 2)) / LAMBDA
    s_hi = math.sin(math.radians(120.0 / 2)) / LAMBDA
    for name, symbol, cell in CASES:
        fam = families(symbol, cell, s_lo, s_hi)
        lines.append("case %s %s %s %d" % (name, symbol.replace(" ", "_"), " ".join(repr(float(c)) for c in cell), len(fam)))
        for s, members in fam:
            tth = 2.0 * math.degrees(math.asin(LAMBDA * s))
            lines.append("refl %.8f %s" % (tth, " ".join("%d %d %d" % m for m in members)))
    # The other spaces, case pbmn.
    name, symbol, cell = CASES[0]
    for dtt1, dtt2, lo, hi in ((6000.0, 0.0, 3000.0, 20000.0), (6000.0, -5.0, 3000.0, 20000.0)):
        def s_of(t):
            if abs(dtt2) <= 1e-20:
                return dtt1 / (2.0 * t)
            r = math.sqrt(dtt1 * dtt1 + 4.0 * dtt2 * t)
            d = (r - dtt1) / (2.0 * dtt2)
            if not d > 0:
                d = -(r + dtt1) / (2.0 * dtt2)
            return 1.0 / (2.0 * d)
        fam = families(symbol, cell, max(s_of(hi), 2e-4), s_of(lo))
        lines.append("tof %r %r %r %r %d" % (dtt1, dtt2, lo, hi, len(fam)))
        for s, _ in fam:
            lines.append("pos %.10g" % (dtt1 / (2 * s) + dtt2 / (4 * s * s)))
    for space, lo, hi, s_lo, s_hi, conv in (
        ("d-space", 0.8, 4.0, 1 / (2 * 4.0), 1 / (2 * 0.8), lambda s: 1 / (2 * s)),
        ("q-space", 1.5, 7.0, 1.5 / (4 * math.pi), 7.0 / (4 * math.pi), lambda s: 4 * math.pi * s),
        ("s-space", 0.25, 1.1, 0.125, 0.55, lambda s: 2 * s),
    ):
        fam = families(symbol, cell, max(s_lo, 2e-4), s_hi)
        lines.append("space %s %r %r %d" % (space, lo, hi, len(fam)))
        for s, _ in fam:
            lines.append("pos %.10g" % conv(s))
    return "\n".join(lines) + "\n"


def main():
    path = __file__.rsplit("/", 2)[0] + "/tests/data/hklgen_reference.txt"
    text = generate()
    if "--check" in sys.argv:
        with open(path) as f:
            sys.exit(0 if f.read() == text else 1)
    with open(path, "w") as f:
        f.write(text)


main()
