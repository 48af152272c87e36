#!/usr/bin/python3
"""Reference structure factors from cctbx (direct summation) for the kernel
tests and the benchmark.

  /usr/bin/python3 gen_sf_reference.py            writes sf_reference.txt here
  /usr/bin/python3 gen_sf_reference.py --bench    writes ../../bench/bench_structures.txt

Each fixture: the cell, the space-group symbol, per atom its label, the
it1992 form-factor coefficients, x y z, the occupancy as the control file
gives it (cctbx's weight, occupancy times multiplicity over the group order;
special_position_settings(min_distance_sym_equiv=0) so that no atom is
treated as special), Biso = 8 pi^2 Uiso, beta = 2 pi^2 U* and f', f''; then
per reflection h k l, (sin theta/lambda)^2 and F(h), F(-h) from cctbx.
"""
import math
import os
import sys

from cctbx import miller
from cctbx.eltbx import sasaki, xray_scattering

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../library/core/tests/data"))
from sf_structures import BENCH_REFLECTIONS, bench_cases, build  # noqa: E402


def make(cell, symbol, atoms, n_refl):
    cs, xs, ms = build(cell, symbol, atoms, n_refl)
    mates = miller.set(cs, ms.indices().deep_copy(), anomalous_flag=True)
    minus = miller.set(cs, -ms.indices(), anomalous_flag=True)
    fp = mates.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    fm = minus.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    d_star_sq = ms.d_star_sq().data()
    lines = ["fixture %s" % symbol.replace(" ", "_"),
             "cell %.6f %.6f %.6f %.6f %.6f %.6f" % tuple(cell),
             "group %s" % symbol,
             "atoms %d" % len(atoms)]
    for a, sc in zip(atoms, xs.scatterers()):
        g = xray_scattering.it1992(a["type"]).fetch()
        aa, bb = g.array_of_a(), g.array_of_b()
        if sc.flags.use_u_aniso():
            b_iso = 0.0
            beta = [2 * math.pi ** 2 * u for u in sc.u_star]
        else:
            b_iso = 8 * math.pi ** 2 * sc.u_iso
            beta = [0.0] * 6
        vals = [sc.site[0], sc.site[1], sc.site[2], sc.weight(), b_iso] + beta + [sc.fp, sc.fdp]
        vals += [aa[0], bb[0], aa[1], bb[1], aa[2], bb[2], aa[3], bb[3], g.c()]
        lines.append(a["label"] + " " + " ".join("%.9g" % v for v in vals))
    lines.append("refl %d" % ms.size())
    for h, ds, a, b in zip(ms.indices(), d_star_sq, fp, fm):
        lines.append("%d %d %d %.9g %.9g %.9g %.9g %.9g" % (h[0], h[1], h[2], ds / 4.0, a.real, a.imag, b.real, b.imag))
    return lines


def cu(el):
    v = sasaki.table(el).at_angstrom(1.5406)
    return v.fp(), v.fdp()


def fixtures():
    out = []
    out += make((5.64, 5.64, 5.64, 90, 90, 90), "F m -3 m",
                [dict(label="Na1", type="Na", xyz=(0, 0, 0), uiso=0.012),
                 dict(label="Cl1", type="Cl", xyz=(0.5, 0.5, 0.5), uiso=0.015)], 200)
    ga, as_ = cu("Ga"), cu("As")
    out += make((5.6533, 5.6533, 5.6533, 90, 90, 90), "F -4 3 m",
                [dict(label="Ga1", type="Ga", xyz=(0, 0, 0), uiso=0.008, fp=ga[0], fdp=ga[1]),
                 dict(label="As1", type="As", xyz=(0.25, 0.25, 0.25), uiso=0.007, fp=as_[0], fdp=as_[1])], 200)
    s = cu("S")
    out += make((7.1, 8.3, 9.7, 90, 90, 90), "P 21 21 21",
                [dict(label="S1", type="S", xyz=(0.112, 0.231, 0.347), ucart=(0.012, 0.015, 0.010, 0.002, -0.001, 0.003),
                      fp=s[0], fdp=s[1]),
                 dict(label="O1", type="O", xyz=(0.421, 0.093, 0.178), uiso=0.02, occ=0.6),
                 dict(label="N1", type="N", xyz=(0.733, 0.412, 0.061), ucart=(0.02, 0.017, 0.025, -0.004, 0.002, 0.001)),
                 dict(label="C1", type="C", xyz=(0.268, 0.655, 0.823), uiso=0.03)], 200)
    out += make((6.5, 7.8, 9.1, 90, 103.2, 90), "P 1 21/c 1",
                [dict(label="Fe1", type="Fe3+", xyz=(0.137, 0.221, 0.314), uiso=0.009),
                 dict(label="O1", type="O", xyz=(0.402, 0.118, 0.067), uiso=0.013),
                 dict(label="O2", type="O", xyz=(0.781, 0.359, 0.452), uiso=0.011, occ=0.8),
                 dict(label="Ga1", type="Ga", xyz=(0.603, 0.712, 0.198), uiso=0.010),
                 dict(label="As1", type="As", xyz=(0.944, 0.027, 0.733), ucart=(0.010, 0.012, 0.009, 0.001, 0.002, -0.001))],
                200)
    return out


def bench():
    out = []
    for symbol, cell, atoms in bench_cases():
        out += make(cell, symbol, atoms, BENCH_REFLECTIONS)
    return out


if __name__ == "__main__":
    if "--bench" in sys.argv:
        path, lines = "../../bench/bench_structures.txt", bench()
    else:
        path, lines = "sf_reference.txt", fixtures()
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, path), "w") as f:
        f.write("\n".join(lines) + "\n")
