#!/usr/bin/python3
"""Merging references from cctbx: reflection files in the layout the
integrated-intensity summaries write ((3i4,5f14.6): h k l Fcalc Phase Fobs
sigma s), each unique reflection present as 1 to 4 of its symmetry
equivalents, and cctbx merge_equivalents() (weights 1/sigma^2) of the same
data. The anomalous flag is on for an X-ray job (Friedel pairs kept apart),
off for a neutron job.

For each case <name>.fou and <name>_expected.txt:
  groups <number of merged reflections>
  rint rw avgsig  (numpy over cctbx's groups: sigma_g = max(mean member sigma,
                   weighted spread), single reflections sigma)
  then per input record, in file order: the cctbx mean of its group.
With --check, compares against the committed files (exit 1 on change).
"""
import random
import sys
from pathlib import Path

try:
    import numpy as np
    from cctbx import crystal, miller
    from cctbx.array_family import flex
except ImportError:
    sys.exit(77)

here = Path(__file__).parent
cases = {
    "merge_p212121_xray": ((5.1, 6.2, 7.3, 90, 90, 90), "P 21 21 21", True, 1.2),
    "merge_p21c_neutron": ((5.0, 6.0, 7.0, 90, 100, 90), "P 1 21/c 1", False, 1.3),
    "merge_fm3m_neutron": ((8.0, 8.0, 8.0, 90, 90, 90), "F m -3 m", False, 1.0),
}


def build(cellp, sg, anomalous, dmin, rng):
    sym = crystal.symmetry(unit_cell=cellp, space_group_symbol=sg)
    unique = miller.build_set(sym, anomalous_flag=anomalous, d_min=dmin)
    ops = sym.space_group().all_ops()
    uc = sym.unit_cell()
    recs = []
    for h in unique.indices():
        # h R for every operator R of the group
        eq = sorted({tuple(int(round(v)) for v in np.array(op.r().as_double()).reshape(3, 3).T @ np.array(h))
                     for op in ops})
        if not anomalous:
            eq = sorted(set(eq) | {tuple(-v for v in e) for e in eq})
        take = rng.sample(eq, min(len(eq), rng.randint(1, 4)))
        true = rng.uniform(5.0, 5000.0)
        fc = round(rng.uniform(1.0, 5000.0), 6)
        for e in take:
            sig = round(rng.uniform(0.5, 40.0), 6)
            fo = round(true + rng.gauss(0.0, sig), 6)
            s = round(0.5 * uc.d_star_sq(e) ** 0.5, 6)
            recs.append((e, fc, round(rng.uniform(-180, 180), 6), fo, sig, s))
    rng.shuffle(recs)
    return sym, recs


def reference(sym, anomalous, recs):
    ms = miller.set(sym, flex.miller_index([r[0] for r in recs]), anomalous_flag=anomalous)
    arr = miller.array(ms, data=flex.double([r[3] for r in recs]), sigmas=flex.double([r[4] for r in recs]))
    merged = arr.merge_equivalents().array()
    asu = arr.map_to_asu()
    means = dict(zip(merged.indices(), merged.data()))
    member_means = [means[h] for h in asu.indices()]
    groups = {}
    for h, r in zip(asu.indices(), recs):
        groups.setdefault(h, []).append(r)
    s_abs = s_f = s_wd = s_wf = sig_total = 0.0
    for h, g in groups.items():
        fo = np.array([r[3] for r in g], dtype=np.float64)
        sg = np.array([r[4] for r in g], dtype=np.float64)
        w = 1.0 / sg**2
        W = w.sum()
        mean = (w / W * fo).sum()
        v = (w / W * (mean - fo) ** 2).sum()
        sig_total += sg[0] if len(g) == 1 else max(sg.mean(), np.sqrt(v))
        if len(g) >= 2:
            d = mean - fo
            s_abs += np.abs(d).sum()
            s_f += fo.sum()
            s_wd += (d**2 / (sg**2 * W)).sum()
            s_wf += (fo**2 / (sg**2 * W)).sum()
    rint = 100 * s_abs / max(1.0, s_f)
    rw = 100 * np.sqrt(s_wd / max(1.0, s_wf))
    return merged.size(), rint, rw, sig_total / len(groups), member_means


files = {}
rng = random.Random(54)
for name, (cellp, sg, anomalous, dmin) in cases.items():
    sym, recs = build(cellp, sg, anomalous, dmin, rng)
    files[name + ".fou"] = "".join(
        f"{h:4d}{k:4d}{l:4d}{fc:14.6f}{ph:14.6f}{fo:14.6f}{sig:14.6f}{s:14.6f}\n"
        for (h, k, l), fc, ph, fo, sig, s in recs)
    n, rint, rw, avg, means = reference(sym, anomalous, recs)
    files[name + "_expected.txt"] = (f"groups {n}\n{rint:.9g} {rw:.9g} {avg:.9g}\n" +
                                     "".join(f"{m:.9g}\n" for m in means))
if "--check" in sys.argv:
    sys.exit(0 if all((here / f).read_text() == t for f, t in files.items()) else 1)
for f, t in files.items():
    (here / f).write_text(t)
