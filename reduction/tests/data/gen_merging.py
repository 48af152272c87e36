#!/usr/bin/python3
"""Reflection files for the merging checks, with cctbx's merged values.

For each case an invented structure gives F^2 (cctbx); observations are
drawn at random equivalents (Friedel mates included) with a redundancy of
about 4 and Gaussian noise of 2 to 10 %, and a few systematic absences are
added. Written: <case>.hkl in layout 0 (3I4,2F8.2, as cctbx's
export_as_shelx_hklf writes it), and <case>.expect with, per independent
reflection, cctbx's indices in its asymmetric unit, the number of
observations, the weighted mean of merge_equivalents(algorithm="gaussian"),
the two sigmas and the dubious mark of the merging formulas evaluated with
numpy; then the absences, 100 r_int() and the weighted R.

  gen_merging.py          writes the files beside this script
  gen_merging.py --check  compares them with the committed ones
"""
import io
import os
import random
import sys

import numpy as np
from cctbx import crystal, miller, sgtbx
from cctbx.array_family import flex
from cctbx.development import random_structure

HERE = os.path.dirname(os.path.abspath(__file__))
WAVE = 0.8

CASES = [
    # name, symbol, cell, anomalous (NFRDL), d_min, elements
    ("merge_p21c", "P 1 21/c 1", (5.2, 6.1, 7.3, 90, 101.5, 90), False, 1.6, ["C"] * 4 + ["O"] * 2),
    ("merge_p4mmm", "P 4/m m m", (4.1, 4.1, 5.7, 90, 90, 90), False, 1.2, ["Fe", "O", "O"]),
    ("merge_p4", "P 4", (5.3, 5.3, 3.9, 90, 90, 90), False, 1.5, ["Fe", "O", "O", "C"]),
    ("merge_p4_nfrdl", "P 4", (5.3, 5.3, 3.9, 90, 90, 90), True, 1.5, ["Fe", "O", "O", "C"]),
    ("merge_fm3m", "F m -3 m", (8.4, 8.4, 8.4, 90, 90, 90), False, 1.1, ["Na", "Cl"]),
]


def make_case(name, symbol, cell, anomalous, d_min, elements, rng):
    sgi = sgtbx.space_group_info(symbol)
    cs = crystal.symmetry(unit_cell=cell, space_group_info=sgi)
    xs = random_structure.xray_structure(space_group_info=sgi, elements=elements, unit_cell=cell,
                                         random_u_iso=True, use_u_aniso=False, random_f_double_prime=anomalous,
                                         min_distance=1.2)
    fc = xs.structure_factors(d_min=d_min, anomalous_flag=anomalous, algorithm="direct").f_calc()
    i_true = fc.intensities()
    scale = 5000.0 / max(flex.max(i_true.data()), 1e-6)
    ops = [op.r().as_rational().as_float() for op in cs.space_group().all_ops()]
    obs_h, obs_i, obs_s = [], [], []
    for h, i in zip(i_true.indices(), i_true.data()):
        i = max(i * scale, 20.0)
        n = int(rng.integers(1, 7))
        for _ in range(n):
            r = ops[int(rng.integers(len(ops)))]
            hr = tuple(int(round(x)) for x in np.array(h) @ np.array(r).reshape(3, 3))
            if not anomalous and rng.random() < 0.5:
                hr = tuple(-x for x in hr)
            frac = rng.uniform(0.02, 0.10)
            sig = max(round(frac * i, 2), 0.5)
            val = round(max(i + rng.normal(0, sig), 1.0), 2)
            obs_h.append(hr); obs_i.append(val); obs_s.append(sig)
    # Systematic absences of the group, as measured (weak).
    absents = []
    lat = flex.miller_index()
    for hh in range(-4, 5):
        for kk in range(-4, 5):
            for ll in range(-4, 5):
                if (hh, kk, ll) != (0, 0, 0):
                    lat.append((hh, kk, ll))
    flags = cs.space_group().is_sys_absent(lat)
    cand = [h for h, f in zip(lat, flags) if f and cs.unit_cell().d(h) > d_min]
    rng.shuffle(cand)
    for h in cand[:6]:
        absents.append(tuple(h))
        obs_h.append(tuple(h)); obs_i.append(3.0); obs_s.append(1.5)
    order = rng.permutation(len(obs_h))
    obs_h = [obs_h[k] for k in order]; obs_i = [obs_i[k] for k in order]; obs_s = [obs_s[k] for k in order]

    hkl = io.StringIO()
    for h, i, s in zip(obs_h, obs_i, obs_s):
        hkl.write("%4d%4d%4d%8.2f%8.2f\n" % (h[0], h[1], h[2], i, s))
    hkl.write("%4d%4d%4d%8.2f%8.2f\n" % (0, 0, 0, 0, 0))

    ma = miller.array(miller.set(cs, flex.miller_index(obs_h), anomalous_flag=anomalous),
                      data=flex.double(obs_i), sigmas=flex.double(obs_s))
    absent = ma.sys_absent_flags().data()
    present = ma.select(~absent)
    me = present.merge_equivalents(algorithm="gaussian")
    merged = me.array()
    r_int = me.r_int()
    # The merging formulas with numpy, group by group (cctbx's asu indices).
    mapped = present.map_to_asu()
    groups = {}
    for h, i, s in zip(mapped.indices(), mapped.data(), mapped.sigmas()):
        groups.setdefault(tuple(h), []).append((i, s))
    out = io.StringIO()
    out.write("# h k l n mean sigma_exp sigma_stat dubious (cctbx asymmetric unit)\n")
    A = B = C = D = 0.0
    for h, mean in zip(merged.indices(), merged.data()):
        g = np.array(groups[tuple(h)])
        I, S = g[:, 0], g[:, 1]
        w = (1 / S**2) / np.sum(1 / S**2)
        avg = float(np.sum(w * I))
        assert abs(avg - mean) <= 1e-9 * max(1.0, abs(mean))
        s_w = np.sqrt(np.sum(w * (I - avg) ** 2))
        s_p = np.sqrt(np.sum(S**2)) / len(I)
        s_m = np.sum(S) / len(I)
        dub = int(np.any(np.abs(avg - I) / avg > 0.25))
        if len(I) >= 2:
            A += np.sum(np.abs(avg - I)); B += np.sum(I)
            C += np.sum(w * (avg - I) ** 2); D += np.sum(w * I**2)
        out.write("%d %d %d %d %.9g %.9g %.9g %d\n" % (h[0], h[1], h[2], len(I), mean, max(s_w, s_m), s_p, dub))
    assert abs(100 * A / max(B, 1) - 100 * r_int) < 1e-9
    out.write("absent %d\n" % int(absent.count(True)))
    out.write("r_int %.9g\n" % (100 * r_int))
    out.write("r_weighted %.9g\n" % (100 * np.sqrt(C / max(D, 1))))
    red = io.StringIO()
    red.write("Merging check %s\nFile: %s.hkl\nCode: %s\nHKL_T 0\nCELL %s\nWAVE %.4f\nSPGR %s\n" %
              (name, name, name, " ".join("%.4f" % x for x in cell), WAVE, sgi.type().lookup_symbol()))
    if anomalous:
        red.write("NFRDL\n")
    return {name + ".hkl": hkl.getvalue(), name + ".expect": out.getvalue(), name + ".red": red.getvalue()}


def main():
    check = "--check" in sys.argv
    rng = np.random.default_rng(20261228)
    random.seed(20261228)
    flex.set_random_seed(20261228)
    files = {}
    for case in CASES:
        files.update(make_case(*case, rng))
    bad = 0
    for fname, text in files.items():
        path = os.path.join(HERE, fname)
        if check:
            with open(path) as f:
                if f.read() != text:
                    print("differs:", fname)
                    bad = 1
        else:
            with open(path, "w") as f:
                f.write(text)
    return bad


if __name__ == "__main__":
    sys.exit(main())
