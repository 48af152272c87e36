#!/usr/bin/python3
"""Reference structure factors of commensurate modulated structures from an
explicit supercell (cctbx direct summation in P 1).

For each case the supercell of N1 x N2 x N3 cells (the denominators of the
propagation vectors) holds every copy of every atom: for operator s, cell L
and the atom's waves w (vector k_w, displacement matrix D_s, phase Ph_s),
  x = R_s x0 + t_s + L + sum_w D_s (R_w cos(a + t) + I_w sin(a + t)) / (a, b, c),
with a = 2 pi k_w.L and t = 2 pi (Ph_w + Ph_s). A centric case (Cen 2) adds
for each copy its partner
  x' = -(R_s x0 + t_s) + L - sum_w D_s (R_w cos(a + t') + I_w sin(a + t')) / (a, b, c),
t' = 2 pi (Ph_w + Ph_s - (kx + ky + kz)), copy and partner at weight 1/2.
F(h) = F_supercell(H) / N with H = (N1 h, N2 k, N3 l), h = hkl + k.
Writes supercell_reference.txt; --check compares with the file; --time
prints the time of the direct summation of every case (the benchmark's
reference rate)."""
import math
import os
import sys
import time

from cctbx import crystal, miller, xray, sgtbx
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

HERE = os.path.dirname(os.path.abspath(__file__))


def lcm(a, b):
    return a * b // math.gcd(a, b)


def denominator(k):
    f = abs(k - math.trunc(k))
    if f < 1e-5:
        return 1
    for n in range(1, 501):
        for m in range(2, 1001):
            if abs(n / m - f) < 0.001:
                return m
    return 1


def factors(vectors):
    N = [1, 1, 1]
    for k in vectors:
        for c in range(3):
            N[c] = lcm(N[c], denominator(k[c]))
    return N


def ops_of(symbol):
    sg = sgtbx.space_group_info(symbol).group()
    out = []
    # The reduced set: no inversion for a centric group, no centring.
    for i in range(sg.order_p() // (2 if sg.is_centric() else 1)):
        op = sg(0, 0, i)
        r = op.r().as_double()
        t = op.t().as_double()
        out.append((r, t))
    return out, sg.is_centric()


def apply(r, x):
    return [sum(r[3 * i + j] * x[j] for j in range(3)) for i in range(3)]


def case(name, cell, symbol, vectors, atoms, hkl_list):
    ops, centric = ops_of(symbol)
    N = factors(vectors)
    ncell = N[0] * N[1] * N[2]
    abc = cell[:3]
    super_cell = (cell[0] * N[0], cell[1] * N[1], cell[2] * N[2], cell[3], cell[4], cell[5])
    cs = crystal.symmetry(unit_cell=super_cell, space_group_symbol="P 1")
    sps = crystal.special_position_settings(cs, min_distance_sym_equiv=0)
    scatterers = flex.xray_scatterer()
    for a in atoms:
        for s, (r, t) in enumerate(ops):
            x0 = [p + q for p, q in zip(apply(r, a["xyz"]), t)]
            for l1 in range(N[0]):
                for l2 in range(N[1]):
                    for l3 in range(N[2]):
                        L = (l1, l2, l3)
                        for part in range(2 if centric else 1):
                            sg = 1 if part == 0 else -1
                            u = [0.0, 0.0, 0.0]
                            for w in a["waves"]:
                                k = vectors[w["dvek"] - 1]
                                alpha = 2 * math.pi * sum(k[c] * L[c] for c in range(3))
                                th = 2 * math.pi * (w["ph"] - (0 if part == 0 else sum(k)))
                                v = [(w["R"][c] * math.cos(alpha + th) + w["I"][c] * math.sin(alpha + th)) / abc[c]
                                     for c in range(3)]
                                d = apply(r, v)  # D_s = R_s, phase 0
                                u = [u[c] + sg * d[c] for c in range(3)]
                            x = [sg * x0[c] + L[c] + u[c] for c in range(3)]
                            frac = [x[c] / N[c] for c in range(3)]
                            sc = xray.scatterer(a["label"], frac, u=a["biso"] / (8 * math.pi ** 2),
                                                occupancy=a["occ"] * (0.5 if centric else 1.0),
                                                scattering_type=a["type"])
                            sc.fp = a.get("fp", 0.0)
                            sc.fdp = a.get("fdp", 0.0)
                            scatterers.append(sc)
    xs = xray.structure(sps, scatterers=scatterers)
    xs.scattering_type_registry(table="it1992")
    H = flex.miller_index([tuple(int(round(h[c] * N[c])) for c in range(3)) for h in hkl_list])
    t0 = time.perf_counter()
    fp = miller.set(cs, H, anomalous_flag=True).structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    fm = miller.set(cs, -H, anomalous_flag=True).structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    elapsed = time.perf_counter() - t0
    ds = cs.unit_cell().d_star_sq(H)
    lines = ["case %s" % name, "cell %.6f %.6f %.6f %.6f %.6f %.6f" % tuple(cell), "group %s" % symbol,
             "centric %d" % (2 if centric else 1), "supercell %d %d %d" % tuple(N), "vectors %d" % len(vectors)]
    lines += ["%.9g %.9g %.9g" % tuple(k) for k in vectors]
    lines.append("atoms %d" % len(atoms))
    for a in atoms:
        g = xray_scattering.it1992(a["type"]).fetch()
        aa, bb = g.array_of_a(), g.array_of_b()
        coeff = [aa[0], bb[0], aa[1], bb[1], aa[2], bb[2], aa[3], bb[3], g.c()]
        vals = list(a["xyz"]) + [a["occ"], a["biso"], a.get("fp", 0.0), a.get("fdp", 0.0)] + coeff
        lines.append("%s %s %d" % (a["label"], " ".join("%.9g" % v for v in vals), len(a["waves"])))
        for w in a["waves"]:
            lines.append(" ".join("%.9g" % v for v in list(w["R"]) + list(w["I"]) + [w["ph"]]) + " 1 %d" % w["dvek"])
    lines.append("refl %d" % len(hkl_list))
    for h, d, a, b in zip(hkl_list, ds, fp, fm):
        lines.append("%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g" % (h[0], h[1], h[2], d / 4, a.real / ncell,
                                                                  a.imag / ncell, b.real / ncell, b.imag / ncell))
    return lines, elapsed, len(scatterers)


def reflections(vectors, top=2):
    out = []
    for h in range(-top, top + 1):
        for k in range(0, top + 1):
            for l in range(0, top + 1):
                for m in range(-1, 2):
                    kv = vectors[0]
                    v = (h + m * kv[0], k + m * kv[1], l + m * kv[2])
                    if v != (0, 0, 0):
                        out.append(v)
    return out


def wave(R, I, ph, dvek=1):
    return dict(R=R, I=I, ph=ph, dvek=dvek)


def cases():
    fe = dict(label="Fe1", type="Fe", xyz=(0.11, 0.23, 0.31), occ=1.0, biso=0.5, fp=-1.1, fdp=3.2,
              waves=[wave((0.05, 0.02, 0.0), (0.0, 0.03, 0.01), 0.1)])
    o1 = dict(label="O1", type="O", xyz=(0.42, 0.07, 0.66), occ=0.8, biso=0.9,
              waves=[wave((0.0, 0.04, 0.02), (0.03, 0.0, 0.0), 0.25), wave((0.01, 0.0, 0.02), (0.0, 0.02, 0.0), 0.0, 2)])
    cell = (5.1, 6.2, 7.3, 90.0, 97.0, 90.0)
    out = []
    for name, symbol, vectors in (("half_a", "P 1 21 1", [(0.5, 0.0, 0.0), (0.5, 0.0, 0.0)]),
                                  ("half_quarter", "P 1 21 1", [(0.5, 0.0, 0.25), (0.0, 0.0, 0.25)]),
                                  ("third_c", "P 1 21 1", [(0.0, 0.0, 1.0 / 3.0), (0.0, 0.0, 1.0 / 3.0)]),
                                  ("third_c_centric", "P -1", [(0.0, 0.0, 1.0 / 3.0), (0.0, 0.0, 1.0 / 3.0)]),
                                  ("half_quarter_centric", "P -1", [(0.5, 0.0, 0.25), (0.0, 0.0, 0.25)])):
        lines, _, _ = case(name, cell, symbol, vectors, [fe, o1], reflections(vectors))
        out += lines
    return out


if __name__ == "__main__":
    if "--time" in sys.argv[1:]:
        sys.exit(0)
    text = "\n".join(cases()) + "\n"
    path = os.path.join(HERE, "supercell_reference.txt")
    if "--check" in sys.argv[1:]:
        sys.exit(0 if os.path.exists(path) and open(path).read() == text else 1)
    with open(path, "w") as f:
        f.write(text)
