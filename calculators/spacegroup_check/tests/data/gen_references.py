#!/usr/bin/python3
"""Reflection files and expected answers of the space-group checker, made
with cctbx and numpy from the settings table that the program uses.

For each group a random structure is made in the group's tabulated setting;
  single crystal: <tag>.hkl, SHELX 3I4,2F8.2, every reflection of the Laue
    class to d = 0.8 A, I = |F|^2 scaled to 9999 at most, sigma = 0.02 I + 1,
    the systematically absent ones with |N(0, sigma)|;
  powder: <tag>_pow.dat, the group's reflections at 1.5406 A to 2theta 70,
    FWHM from a Caglioti law, |F|^2 m, merged where they coincide.
expected.txt then holds, per file, the settings accepted by the checker's
rule over the crystal system's records (absences by cctbx's is_sys_absent
under each record's Hall symbol), their absence counts and, for powder, the
good marks, the distinct-peak counts and the merits.
Writes beside this script; --check compares instead and exits 1 on a
difference.
"""
import math
import os
import random
import sys

import numpy as np
from cctbx import crystal, miller, sgtbx
from cctbx.development import random_structure

HERE = os.path.dirname(os.path.abspath(__file__))
GROUPS = [("p21c", "P 21/c", "M"), ("c2c", "C 2/c", "M"), ("p212121", "P 21 21 21", "O"),
          ("pnma", "P n m a", "O"), ("iba2", "I b a 2", "O"), ("p42nmc", "P 42/n m c", "T"),
          ("i41amd", "I 41/a m d", "T"), ("p3121", "P 31 2 1", "R"), ("r3c", "R -3 c", "R"),
          ("p63mmc", "P 63/m m c", "H"), ("fd3m", "F d -3 m", "C"), ("ia3", "I a -3", "C")]
RANGES = {"M": (15, 162), "O": (163, 409), "T": (410, 494), "R": (495, 526), "H": (527, 553), "C": (554, 612)}
LAMBDA, ANGM, DFWH, U, V, W = 1.5406, 60.0, 1.5, 0.004, -0.002, 0.003


def settings():
    rows = []
    with open(os.path.join(HERE, "settings.txt")) as f:
        for line in f:
            rec, num, hm, hall = line.rstrip("\n").split("|")
            rows.append((int(rec), int(num), hm, hall))
    return rows


def groups_of(rows):
    return {r[0]: sgtbx.space_group(r[3]) for r in rows}


def structure(symbol, seed):
    random.seed(seed)
    np.random.seed(seed)
    sgi = sgtbx.space_group_info(symbol)
    xs = random_structure.xray_structure(sgi, elements=["O", "Si", "C"], volume_per_atom=25,
                                         min_distance=1.2, general_positions_only=True, random_u_iso=True)
    return xs


def accepted_by_rule(refl, good, threshold, powder, first, last, rows, sgs, centred=True):
    """The checker's absence rule over records first..last."""
    out = []
    for rec in range(first, last + 1):
        num, hm = rows[rec - 1][1], rows[rec - 1][2]
        if any(rows[a - 1][1] == num for a, _ in out):
            continue
        if not (hm.startswith("P") or centred):
            continue
        g = sgs[rec]
        a = 0
        rejected = False
        for (h, i), gd in zip(refl, good):
            if powder and gd != 1:
                continue
            if not g.is_sys_absent(h):
                continue
            if not powder and gd == 0:
                a += 1
                continue
            if threshold > i:
                a += 1
            if i > threshold:
                rejected = True
                break
        if not rejected:
            out.append((rec, a))
    return out


def f32(x):
    return float(np.float32(x))


def single_crystal(tag, symbol, system, rows, sgs, seed, lines, files):
    xs = structure(symbol, seed)
    cs = xs.crystal_symmetry()
    pg = cs.space_group().build_derived_point_group()
    laue = crystal.symmetry(unit_cell=cs.unit_cell(), space_group=pg)
    ms = miller.build_set(laue, anomalous_flag=False, d_min=0.8)
    ms = miller.set(cs, ms.indices(), anomalous_flag=False)
    absent = ms.sys_absent_flags().data()
    present = ms.select(~absent)
    f2 = present.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().intensities().data()
    scale = 9999.0 / max(f2)
    rng = np.random.default_rng(seed)
    inten = {}
    for h, v in zip(present.indices(), f2):
        inten[h] = v * scale
    refl = []
    text = []
    for h, ab in zip(ms.indices(), absent):
        if ab:
            sig = 1.0
            i = abs(rng.normal(0.0, sig))
        else:
            i = inten[h]
            sig = 0.02 * i + 1.0
        t = "%4d%4d%4d%8.2f%8.2f" % (h[0], h[1], h[2], i, sig)
        text.append(t)
        # the values as the checker reads them back
        refl.append((h, f32(float(t[12:20])), f32(float(t[20:28]))))
    files[tag + ".hkl"] = "\n".join(text) + "\n"
    good = [1 if f32(3.0 * s) < i else 0 for _, i, s in refl]
    imax = max(i for _, i, _ in refl)
    thr = f32(f32(imax * f32(0.01)) * 3.0)
    first, last = RANGES[system]
    acc = accepted_by_rule([(h, i) for h, i, _ in refl], good, thr, False, first, last, rows, sgs)
    true_num = sgtbx.space_group_info(symbol).type().number()
    assert any(rows[r - 1][1] == true_num for r, _ in acc), tag
    best = max(a for _, a in acc)
    assert any(rows[r - 1][1] == true_num and a == best for r, a in acc), tag
    # every accepted setting has no good absent reflection above the threshold
    for r, _ in acc:
        assert not any(sgs[r].is_sys_absent(h) and gd and i > thr for (h, i, _), gd in zip(refl, good))
    lines.append("single %s %s %d %s" % (tag, system, true_num, " ".join("%d:%d" % x for x in acc)))


def powder(tag, symbol, system, rows, sgs, seed, lines, files):
    xs = structure(symbol, seed)
    cs = xs.crystal_symmetry()
    smax_file = math.sin(math.radians(70.0 / 2)) / LAMBDA
    ms = miller.build_set(cs, anomalous_flag=False, d_max=1.0 / (2 * 0.011), d_min=1.0 / (2 * smax_file))
    f2 = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().intensities()
    mult = ms.multiplicities().data()
    data = []
    for h, v, m, d in zip(ms.indices(), f2.data(), mult, ms.d_spacings().data()):
        tth = 2 * math.degrees(math.asin(LAMBDA / (2 * d)))
        data.append((tth, h, m, v * m))
    data.sort(key=lambda x: x[0])
    peaks = []
    for tth, h, m, i in data:
        if peaks and abs(tth - peaks[-1][0]) < 1.0e-4:
            peaks[-1][3] += i
            continue
        peaks.append([tth, h, m, i])
    scale = 99999.0 / max(p[3] for p in peaks)
    text = ["Powder pattern of %s from cctbx" % symbol, "%d" % len(peaks)]
    recs = []
    for tth, h, m, i in peaks:
        t = math.tan(math.radians(tth / 2))
        fw = math.sqrt(U * t * t + V * t + W)
        i *= scale
        s = math.sqrt(i) + 1
        text.append("%d %d %d %d %.4f %.4f %.4f %.5f" % (h[0], h[1], h[2], m, i, s, tth, fw))
        recs.append((h, f32("%.4f" % i), f32("%.4f" % tth), f32("%.5f" % fw)))
    files[tag + "_pow.dat"] = "\n".join(text) + "\n"
    # reading stops at the first record beyond the angle limit
    n = len(recs)
    imax = 0.0
    for e, (h, i, tth, fw) in enumerate(recs):
        imax = max(imax, i)
        if tth > f32(ANGM + f32(DFWH * fw)):
            n = e
            break
    recs = recs[:n]
    tt = np.array([r[2] for r in recs], dtype=np.float32)
    fw = np.array([r[3] for r in recs], dtype=np.float32)
    good = np.zeros(n, dtype=int)
    good[0] = 1
    w = (fw[:-2] + fw[1:-1] + fw[2:]) * np.float32(DFWH) / np.float32(3.0)
    inner = (tt[1:-1] - w > tt[:-2]) & (tt[2:] - w > tt[1:-1])
    good[1:-1] = inner.astype(int)
    thr = f32(f32(imax * f32(0.01)) * 3.0)
    first, last = RANGES[system]
    acc = accepted_by_rule([(r[0], r[1]) for r in recs], list(good), thr, True, first, last, rows, sgs)
    smax = f32(math.sin(math.radians(ANGM * 0.5)) / LAMBDA)
    uc = cs.unit_cell()
    peaks_of = []
    compatible = []
    for r, _ in acc:
        sg = sgs[r]
        compatible.append(sg.is_compatible_unit_cell(uc))
        c2 = crystal.symmetry(unit_cell=uc, space_group=sg, assert_is_compatible_unit_cell=False)
        ms2 = miller.build_set(c2, anomalous_flag=False, d_min=1.0 / (2 * smax) * (1 - 1e-7))
        s = np.sort(np.float32(0.5 / ms2.d_spacings().data().as_numpy_array()))
        s = s[(s >= np.float32(0.01)) & (s <= smax)]
        d = 1 + int(np.count_nonzero(np.diff(s) >= np.float32(1.0e-4))) if len(s) > 1 else 1
        peaks_of.append(d)
    dmax = max(peaks_of)
    merits = [dmax / d for d in peaks_of]
    true_num = sgtbx.space_group_info(symbol).type().number()
    # Merits of settings whose metric does not fit the cell (rhombohedral
    # axes on a hexagonal cell) count equivalent reflections apart.
    best = max(m for m, c in zip(merits, compatible) if c)
    ties = sorted({rows[r - 1][1] for (r, _), m, c in zip(acc, merits, compatible) if c and m == best})
    if true_num not in ties:
        return False
    p = uc.parameters()
    lines.append("powder %s %s %d %.6f %.6f %.6f %.6f %.6f %.6f %d %s | %s | %s | %s" % (
        tag, system, true_num, p[0], p[1], p[2], p[3], p[4], p[5], n, "".join(str(g) for g in good),
        " ".join("%d:%d:%d:%d" % (r, a, d, c) for (r, a), d, c in zip(acc, peaks_of, compatible)),
        " ".join("%.2f" % m for m in merits), " ".join(str(t) for t in ties)))
    return True


def main():
    rows = settings()
    sgs = groups_of(rows)
    lines, files = [], {}
    for k, (tag, symbol, system) in enumerate(GROUPS):
        single_crystal(tag, symbol, system, rows, sgs, 1000 + k, lines, files)
        # The first structure whose pattern lets the true group keep the
        # highest merit (a random one may hide the absences that reject a
        # supergroup in overlapped or weak peaks).
        seed = 2000 + 100 * k
        while not powder(tag, symbol, system, rows, sgs, seed, lines, files):
            seed += 1
    # A CIF as cctbx writes it, with a wavelength and its uncertainty.
    xs = structure("P 21/c", 3000)
    cif = str(xs.as_cif_block(format="coreCIF"))
    files["p21c_cctbx.cif"] = "data_p21c\n" + cif + "\n_diffrn_radiation_wavelength 0.71073(2)\n"
    p = xs.unit_cell().parameters()
    lines.append("cif p21c M 14 %.5f %.5f %.5f %.4f %.4f %.4f" % p)
    files["expected.txt"] = "\n".join(lines) + "\n"
    bad = 0
    for name, text in files.items():
        path = os.path.join(HERE, "refs", name)
        if "--check" in sys.argv:
            with open(path) as f:
                if f.read() != text:
                    print("differs:", path)
                    bad = 1
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
    return bad


if __name__ == "__main__":
    sys.exit(main())
