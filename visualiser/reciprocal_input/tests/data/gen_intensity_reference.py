#!/usr/bin/python3
"""Reference structure factors of the visualiser's intensity tests, by cctbx.

The structure: P 21/c, a 5.1 b 6.2 c 7.3 beta 101.5, one Fe atom at
(0.13, 0.27, 0.41) with Biso 0.6 and occupancy 1 (a general position).
  X h k l |F|^2   X-rays, it1992 form factors, no anomalous terms
  N h k l |F|^2   neutrons, Neutron News 1992 lengths in 1e-12 cm
  G h k l |F|     every reflection of d >= 1.0 A that the group does not
                  extinguish, expanded to P 1 with both Friedel mates,
                  neutrons
Writes intensity_reference.txt beside this script; --check compares instead
(exit 1 on a difference, 77 when cctbx is missing).
"""
import os
import sys

sys.dont_write_bytecode = True
try:
    from cctbx import crystal, xray, miller, adptbx
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "intensity_reference.txt")
HKL = [(1, 2, 3), (2, -1, 1), (-1, 3, 2)]


def structure(table):
    cs = crystal.symmetry(unit_cell=(5.1, 6.2, 7.3, 90, 101.5, 90), space_group_symbol="P 1 21/c 1")
    sc = xray.scatterer(label="Fe1", site=(0.13, 0.27, 0.41), u=adptbx.b_as_u(0.6), occupancy=1.0,
                        scattering_type="Fe")
    from cctbx.array_family import flex
    xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer([sc]))
    xs.scattering_type_registry(table=table)
    return xs


def f_calc(xs, indices, anomalous):
    ms = miller.set(xs.crystal_symmetry(), indices, anomalous_flag=anomalous)
    return ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()


def lines():
    out = []
    from cctbx.array_family import flex
    idx = flex.miller_index(HKL)
    for tag, table, scale in (("X", "it1992", 1.0), ("N", "neutron", 0.1)):
        fc = f_calc(structure(table), idx, True)
        for h, f in zip(fc.indices(), fc.data()):
            out.append("%s %d %d %d %.8e" % (tag, h[0], h[1], h[2], abs(f * scale) ** 2))
    xs = structure("neutron")
    ms = xs.build_miller_set(anomalous_flag=False, d_min=1.0)
    ms = ms.expand_to_p1().generate_bivoet_mates()
    p1 = xs.expand_to_p1()
    fc = miller.set(p1.crystal_symmetry(), ms.indices(), anomalous_flag=True).structure_factors_from_scatterers(
        p1, algorithm="direct").f_calc()
    for h, f in sorted(zip(fc.indices(), fc.data())):
        out.append("G %d %d %d %.8e" % (h[0], h[1], h[2], abs(f) * 0.1))
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    text = lines()
    if "--check" in sys.argv:
        with open(OUT) as f:
            sys.exit(0 if f.read() == text else 1)
    with open(OUT, "w") as f:
        f.write(text)
