#!/usr/bin/python3
"""Reference bond-valence sums for the sum-report and cost tests: fluorite-type
ZrO2 and corundum-type Fe2O3, in their space groups (random free parameters and
cell) and expanded to P1 with every atom randomly displaced.

Per asymmetric atom: V = sum over counter-ions k within (r_i + r_k) x 1.2 of
exp((R0 - d)/B), E = the number of such neighbours (occupancy 1), and the
indices GII(a), GII(b), GII(c) over the unit cell. Symmetry images come from
gemmi's operators; distances are a numpy brute force over lattice translations
-2..2. Parameters: ZR+4/O-2 1.928, 0.37 and FE+3/O-2 1.759, 0.37; radii Zr4+
0.80, Fe3+ 0.64 (the element table's ionic radii), O2- 1.40.

Writes bvs_reference.txt; --check compares with the committed file.
"""
import os
import sys

import gemmi
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "bvs_reference.txt")
PARAM = {"Zr": (1.928, 0.37, 0.80, 4.0), "Fe": (1.759, 0.37, 0.64, 3.0)}
R_O = 1.40


def orth(a, b, c, al, be, ga):
    return np.array(gemmi.UnitCell(a, b, c, al, be, ga).orth.mat.tolist())


def images(ops, x):
    out = []
    for op in ops:
        y = np.mod(np.array(op.apply_to_xyz(list(x))), 1.0)
        if not any(np.abs(((y - z) + 0.5) % 1.0 - 0.5).sum() < 1e-4 for z in out):
            out.append(y)
    return out


def compute(cellp, group, sites):
    """sites: (label, element, charge, x, y, z) of the asymmetric unit."""
    m = orth(*cellp)
    ops = list(gemmi.find_spacegroup_by_name(group).operations())
    full = []
    for lab, el, q, *x in sites:
        for y in images(ops, x):
            full.append((lab, el, q, y))
    t = np.array([[i, j, k] for i in range(-2, 3) for j in range(-2, 3) for k in range(-2, 3)], float)
    res = []
    ga = gb = gc = 0.0
    ncell = 0
    for lab, el, q, *x in sites:
        mult = sum(1 for f in full if f[0] == lab)
        ncell += mult
        xi = np.array(x)
        v = e = 0.0
        for _, el2, q2, y in full:
            if (q2 < 0) == (q < 0):
                continue
            cat = el if q > 0 else el2
            r0, b, rc, _ = PARAM[cat]
            d = np.linalg.norm(((y + t) - xi) @ m.T, axis=1)
            d = d[(d > 1e-3) & (d <= (rc + R_O) * 1.2)]
            v += np.exp((r0 - d) / b).sum()
            e += len(d)
        r1 = v - abs(q)
        res.append((lab, mult, v, e))
        ga += abs(r1) * mult
        gb += abs(r1 / q) * 100 * mult
        gc += r1 * r1 * mult
    return full, res, 100 * ga / ncell, gb / ncell, 100 * np.sqrt(gc / ncell)


def cases():
    rng = np.random.default_rng(20261219)
    out = []
    a = 5.07 + rng.uniform(-0.05, 0.05)
    out.append(("ZrO2 group", (a, a, a, 90, 90, 90), "F m -3 m",
                [("Zr1", "Zr", 4.0, 0, 0, 0), ("O1", "O", -2.0, 0.25, 0.25, 0.25)]))
    out.append(("Fe2O3 group", (5.035, 5.035, 13.75, 90, 90, 120), "R -3 c:H",
                [("Fe1", "Fe", 3.0, 0, 0, 0.3553 + rng.uniform(-0.003, 0.003)),
                 ("O1", "O", -2.0, 0.3059 + rng.uniform(-0.005, 0.005), 0, 0.25)]))
    p1 = []
    for name, cellp, group, sites in list(out):
        full, _, _, _, _ = compute(cellp, group, sites)
        counts = {}
        s = []
        for lab, el, q, y in full:
            counts[lab] = counts.get(lab, 0) + 1
            d = rng.uniform(-0.004, 0.004, 3)
            s.append((f"{lab}_{counts[lab]}", el, q, *(y + d)))
        p1.append((name.split()[0] + " P1", cellp, "P 1", s))
    return out + p1


def table():
    lines = ["# name; cell; group; atoms: label element charge x y z multiplicity V E; GII a b c"]
    for name, cellp, group, sites in cases():
        _, res, g_a, g_b, g_c = compute(cellp, group, sites)
        lines.append(f"case {name.replace(' ', '_')} {' '.join(f'{v:.6f}' for v in cellp)} {group.replace(' ', '_')}"
                     f" {len(sites)} {g_a:.6f} {g_b:.6f} {g_c:.6f}")
        for (lab, el, q, *x), (_, mult, v, e) in zip(sites, res):
            lines.append(f"{lab} {el} {q:.1f} {x[0]:.7f} {x[1]:.7f} {x[2]:.7f} {mult} {v:.6f} {e:.0f}")
    return "\n".join(lines) + "\n"


def main():
    text = table()
    if "--check" in sys.argv:
        same = open(OUT).read() == text
        print("regen: identical" if same else "regen: DIFFERENT")
        return 0 if same else 1
    open(OUT, "w").write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
