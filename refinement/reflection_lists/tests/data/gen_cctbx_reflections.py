#!/usr/bin/python3
"""Reference reflection lists for test_generate_reflections.cpp from cctbx.

For each case: miller.build_set(anomalous_flag=False, d_min) of the group and
cell, systematic absences removed, kept with 5 <= 2theta <= 120 degrees at
lambda = 1.5406 (d_min = lambda / (2 sin 60)); per family its multiplicity,
d-spacing, 2theta and every index of the family (Friedel mates included).
Lines: "case name symbol a b c al be ga count", then per family
"f mult d tth n h k l h k l ...".
A last case lists the satellites h +- k, k = (0, 0, 1/2), of a P -1 cell with
5 <= 2theta <= 120, each pair v, -v once: "s h k l" (l in halves), preceded by
"satellites a b c al be ga count".
Run: /usr/bin/python3 gen_cctbx_reflections.py > cctbx_reflections.txt
"""
import math
from cctbx import crystal, miller, sgtbx, uctbx

lam = 1.5406
d_min = lam / (2 * math.sin(math.radians(60.0)))
d_max = lam / (2 * math.sin(math.radians(2.5)))
cases = [
    ("Fm-3m", "F m -3 m", "F m -3 m", (4.05, 4.05, 4.05, 90, 90, 90)),
    ("P63/mmc", "P 63/m m c", "P 63/m m c", (3.21, 3.21, 5.21, 90, 90, 120)),
    ("P21/c", "P 1 21/c 1", "P 21/c", (5.1, 6.3, 7.7, 90, 97, 90)),
    ("I41/amd", "I 41/a m d", "I 41/a m d:1", (3.78, 3.78, 9.51, 90, 90, 90)),
    ("R-3c", "R -3 c", "R -3 c:H", (4.76, 4.76, 12.99, 90, 90, 120)),
]
for name, symbol, cctbx_symbol, cell in cases:
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=cctbx_symbol)
    ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min * 0.999)
    ms = ms.remove_systematic_absences()
    sg = cs.space_group()
    rows = []
    for h, m, d in zip(ms.indices(), ms.multiplicities().data(), ms.d_spacings().data()):
        if d > d_max or d < d_min:
            continue
        tth = 2 * math.degrees(math.asin(lam / (2 * d)))
        eq = miller.sym_equiv_indices(sg, h)
        fam = sorted(set([e.h() for e in eq.indices()] + [tuple(-i for i in e.h()) for e in eq.indices()]))
        assert len(fam) == m, (name, h, m, len(fam))
        assert abs(tth - 120) > 1e-3 and abs(tth - 5) > 1e-3
        rows.append((tth, m, d, fam))
    rows.sort()
    print("case %s %s %s %d" % (name, symbol.replace(" ", "_"), " ".join("%g" % v for v in cell), len(rows)))
    for tth, m, d, fam in rows:
        print("f %d %.8f %.6f %d %s" % (m, d, tth, len(fam), " ".join("%d %d %d" % f for f in fam)))

# Satellites of k = (0, 0, 1/2) in a triclinic cell with the group P -1.
cell = (4.2, 5.3, 6.1, 84, 95, 101)
uc = uctbx.unit_cell(cell)
seen = set()
sats = []
H = 8
for h in range(-H, H + 1):
    for k in range(-H, H + 1):
        for l in range(-2 * H, 2 * H + 1):
            v = (2 * h, 2 * k, 2 * l + 1)  # doubled: l + 1/2
            if v in seen or tuple(-x for x in v) in seen:
                continue
            d = uc.d((v[0] / 2.0, v[1] / 2.0, v[2] / 2.0)) if False else 1.0 / math.sqrt(
                uc.reciprocal_metrical_matrix()[0] * (v[0] / 2) ** 2 + uc.reciprocal_metrical_matrix()[1] * (v[1] / 2) ** 2
                + uc.reciprocal_metrical_matrix()[2] * (v[2] / 2) ** 2 + 2 * uc.reciprocal_metrical_matrix()[3] * (v[0] / 2) * (v[1] / 2)
                + 2 * uc.reciprocal_metrical_matrix()[4] * (v[0] / 2) * (v[2] / 2) + 2 * uc.reciprocal_metrical_matrix()[5] * (v[1] / 2) * (v[2] / 2))
            if d < d_min or d > d_max:
                continue
            seen.add(v)
            sats.append(v)
print("satellites %s %d" % (" ".join("%g" % v for v in cell), len(sats)))
for v in sorted(sats):
    print("s %d %d %d" % v)
