#!/usr/bin/python3
"""Reference reflection lists and assignments of Laue observations for three
groups (P 1 21/c 1, I 41/a m d, F m -3 m): cctbx's miller.build_set (anomalous
flag off, absences removed) between smin and smax, each class written with all
its equivalents (Friedel mates included); observed reflections drawn as random
equivalents at random wavelengths, with a few absent ones, one beyond smax and
one satellite, each with the class cctbx matches it to (map_to_asu, anomalous
flag off, then match_indices) or -1; the 100-bin wavelength histogram of the
fundamentals by the bin rule in single precision (bin 1 at or below the first
edge, 100 at or beyond the last, else the b with e(b) < l <= e(b+1)).
Writes laue_assignment.txt beside this script; --check compares with the
committed file instead."""
import os
import sys

import numpy as np
from cctbx import crystal, miller
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "laue_assignment.txt")
LMIN, LMAX = 0.8, 3.2
GROUPS = [
    ("P 1 21/c 1", (6.1, 7.3, 8.2, 90.0, 103.0, 90.0), 0.053, 0.47, 201),
    ("I 41/a m d", (7.1, 7.1, 9.6, 90.0, 90.0, 90.0), 0.061, 0.52, 202),
    ("F m -3 m", (8.05, 8.05, 8.05, 90.0, 90.0, 90.0), 0.072, 0.61, 203),
]


def edges():
    lmin, lmax = np.float32(LMIN), np.float32(LMAX)
    dl = np.float32((lmax - lmin) / np.float32(99.0))
    return np.array([np.float32(lmin + np.float32(i) * dl) for i in range(100)], dtype=np.float32)


def bin_of(lam, e):
    lam = np.float32(lam)
    if lam <= e[0]:
        return 1
    if lam >= e[-1]:
        return 100
    # e(b) < lam <= e(b+1), counted from 1
    return int(np.searchsorted(e, lam, side="left"))


def equivalents(sg, h):
    eq = [e.h() for e in miller.sym_equiv_indices(sg, h).indices()]
    return sorted(set(eq + [tuple(-v for v in t) for t in eq]))


def group_lines(symbol, cell, smin, smax, seed):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    sg = cs.space_group()
    ms = miller.build_set(cs, anomalous_flag=False, d_min=0.5 / smax)
    s = 0.5 / ms.d_spacings().data()
    ms = ms.select(s >= smin)
    s = 0.5 / ms.d_spacings().data()
    # No reflection within reach of the single-precision limits.
    assert flex.min(flex.abs(s - smin)) > 1e-4 and flex.min(flex.abs(s - smax)) > 1e-4
    classes = list(ms.indices())
    out = [f"group {symbol}", "cell " + " ".join(f"{v:.4f}" for v in cell), f"window {smin:.4f} {smax:.4f}",
           f"classes {len(classes)}"]
    for h in classes:
        allh = equivalents(sg, h)
        out.append(" ".join(f"{v}" for t in allh for v in t))
    rng = np.random.default_rng(seed)
    obs = []
    for c in rng.choice(len(classes), size=40, replace=False):
        allh = equivalents(sg, classes[c])
        obs.append((allh[rng.integers(len(allh))], 0))
    # Absent reflections, one beyond the window, one satellite.
    absent = [h for h in [(0, 1, 0), (0, 3, 0), (1, 0, 1), (2, 1, 0), (1, 0, 0), (2, 1, 1), (0, 0, 2), (1, 1, 0)]
              if sg.is_sys_absent(h)][:2]
    obs += [(h, 0) for h in absent]
    far = [h for h in [(5, 6, 7), (6, 6, 6), (7, 8, 9)] if 0.5 / cs.unit_cell().d(h) > smax + 0.01
           and not sg.is_sys_absent(h)][0]
    obs.append((far, 0))
    obs.append((classes[0], 1))
    lams = list(rng.uniform(LMIN, LMAX, size=len(obs)))
    lams[0], lams[1] = LMIN, LMAX
    # The class each observation maps to.
    idx = flex.miller_index([h for h, _ in obs])
    mo = miller.set(cs, idx, anomalous_flag=False).map_to_asu()
    mg = miller.set(cs, flex.miller_index(classes), anomalous_flag=False).map_to_asu()
    cls = [-1] * len(obs)
    for io, h in enumerate(mo.indices()):
        # One observation at a time: equivalent observations map alike.
        for ig, _ in miller.match_indices(mg.indices(), flex.miller_index([h])).pairs():
            cls[io] = ig
    out.append(f"observed {len(obs)}")
    e = edges()
    counts = [0] * 101
    for (h, sat), lam, c in zip(obs, lams, cls):
        s_obs = 0.5 / cs.unit_cell().d(h)
        if sat:
            c = -1
        else:
            counts[bin_of(lam, e)] += 1
        out.append(f"{h[0]} {h[1]} {h[2]} {sat} {s_obs:.7f} {np.float32(lam):.7f} {c}")
    out.append("histogram " + " ".join(str(v) for v in counts[1:]))
    return out


def lines():
    out = []
    for g in GROUPS:
        out += group_lines(*g)
    return out


def main():
    text = "\n".join(lines()) + "\n"
    if "--check" in sys.argv:
        with open(OUT) as f:
            old = f.read()
        if old != text:
            print("laue_assignment.txt differs from what cctbx gives now")
            return 1
        return 0
    with open(OUT, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
