#!/usr/bin/python3
"""Reference values of the structure-factor tests and benchmark
(strf_reference.txt), from cctbx and numpy.

  /usr/bin/python3 gen_strf_reference.py           rewrite strf_reference.txt
  /usr/bin/python3 gen_strf_reference.py --check   compare with it (exit 1)

Sections (numbers in %.9g):
  f0 SPECIES TYPE N, then N lines "s f0": cctbx's it1992 form factor of
    TYPE at s = sin(theta)/lambda from 0 to 2 (SPECIES is the symbol of the
    tree's X-ray form-factor table).
  ops SYMBOL N M, then N lines "r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2
    t3" (every operator of cctbx's group, x' = r x + t), then M lines
    "h k l" each followed by, per operator, numpy's h.r (three integers)
    and h.t.
  fixture NAME / group SYMBOL / radiation CODE / wavelength VALUE|none /
    atoms N, then N lines "label species chem x y z occ biso thermal b11
    b22 b33 b12 b13 b23" / refl M, then M lines "h k l mult s A B": the
    structure factor F = A + iB of cctbx's direct summation (X-rays with the
    f' and f'' of the tree's anomalous table at the fixture's wavelength,
    neutrons with the element table's lengths as constant scattering) or,
    for electrons, of numpy's Mott-Bethe sum over every operator. The
    occupancy is cctbx's weight (special_position_settings with
    min_distance_sym_equiv=0: no atom is special), Biso = 8 pi^2 Uiso and
    the betas 2 pi^2 U*.
The anomalous terms and Fermi lengths are read from the tree's generated
tables (library/structure/data), so that cctbx sums what the module sums.
"""
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "library", "core", "tests", "data"))
try:
    import numpy as np
    from cctbx import adptbx, miller, sgtbx
    from cctbx.eltbx import tiny_pse, xray_scattering
    import sf_structures
except ImportError:
    sys.exit(77)

OUT = os.path.join(HERE, "strf_reference.txt")
CU_KA1 = 1.5406


def g9(v):
    return "%.9g" % v


def landed_anomalous():
    """element (lower case) -> (f'[5], f''[5]) of the tree's anomalous table."""
    text = open(os.path.join(ROOT, "library", "structure", "data", "anomalous_table.cpp")).read()
    out = {}
    for key, fp, fpp in re.findall(r'\{"(\w+)",\s*\{([^}]*)\},\s*\{([^}]*)\}', text):
        out[key] = ([float(v.rstrip("f")) for v in fp.split(",")], [float(v.rstrip("f")) for v in fpp.split(",")])
    return out


def landed_lengths():
    """element (upper case) -> coherent scattering length of the tree's element table."""
    text = open(os.path.join(ROOT, "library", "structure", "data", "element_table.cpp")).read()
    out = {}
    for line in text.splitlines():
        m = re.match(r'\s*/\*[\w ]+\*/\s*\{"(\w+ ?)",.*\},\s*([-0-9.e]+)f,\s*([-0-9.e]+)f,\s*([-0-9.e]+)f\},', line)
        if m:
            out[m.group(1).strip()] = float(m.group(2))
    return out


ANOMALOUS = landed_anomalous()
LENGTHS = landed_lengths()


def element(t):
    return re.match(r"[A-Z][a-z]?", t).group(0)


def species(t):
    """cctbx's type to the tree's species symbol: Fe3+ -> Fe+3."""
    m = re.match(r"([A-Z][a-z]?)(\d)([+-])$", t)
    return m.group(1) + m.group(3) + m.group(2) if m else t


def cu_terms(el):
    fp, fpp = ANOMALOUS.get(el.lower(), ([0.0] * 5, [0.0] * 5))
    return fp[2], fpp[2]


def atom_lines(atoms, xs):
    lines = []
    for a, sc in zip(atoms, xs.scatterers()):
        if sc.flags.use_u_aniso():
            biso, thermal = 0.0, "aniso"
            beta = [2 * math.pi ** 2 * u for u in sc.u_star]
        else:
            biso, thermal = 8 * math.pi ** 2 * sc.u_iso, "isotr"
            beta = [0.0] * 6
        vals = [sc.site[0], sc.site[1], sc.site[2], sc.weight(), biso]
        lines.append(" ".join([a["label"], species(a["type"]), element(a["type"])] + [g9(v) for v in vals] +
                              [thermal] + [g9(b) for b in beta]))
    return lines


def fixture(name, group, radiation, wavelength, cell, symbol, atoms, n_refl):
    if radiation == "XRA" and wavelength is not None:
        for a in atoms:
            a["fp"], a["fdp"] = cu_terms(element(a["type"]))
    cs, xs, ms = sf_structures.build(cell, symbol, atoms, n_refl)
    if radiation == "NUC":
        xs.scattering_type_registry(custom_dict={a["type"]: xray_scattering.gaussian(LENGTHS[element(a["type"]).upper()])
                                                 for a in atoms})
    if radiation == "ELE":
        f = electron_sum(cs, xs, ms, atoms)
    else:
        f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    mult = ms.multiplicities().data()
    s = [math.sqrt(d) / 2 for d in ms.d_star_sq().data()]
    lines = ["fixture " + name, "group " + group, "radiation " + radiation,
             "wavelength " + ("none" if wavelength is None else g9(wavelength)), "atoms %d" % len(atoms)]
    lines += atom_lines(atoms, xs)
    lines.append("refl %d" % ms.size())
    for h, m, sv, fv in zip(ms.indices(), mult, s, f):
        lines.append("%d %d %d %d %s %s %s" % (h[0], h[1], h[2], m, g9(sv), g9(fv.real), g9(fv.imag)))
    return lines


def electron_sum(cs, xs, ms, atoms):
    """F = sum over atoms and every operator of f_e occ exp(-B s^2) exp(2 pi i h.(r x + t)),
    f_e = 0.023934 (Z - f0(s)) / s^2 (Mott-Bethe), f0 of it1992."""
    ops = cs.space_group().all_ops()
    rs = np.array([np.array(op.r().as_double()).reshape(3, 3) for op in ops])
    ts = np.array([op.t().as_double() for op in ops])
    hs = np.array(ms.indices(), dtype=float)
    s2 = np.array(ms.d_star_sq().data()) / 4.0
    f = np.zeros(len(hs), dtype=complex)
    for a, sc in zip(atoms, xs.scatterers()):
        g = xray_scattering.it1992(a["type"]).fetch()
        f0 = np.array([g.at_stol(math.sqrt(v)) for v in s2])
        z = tiny_pse.table(element(a["type"])).atomic_number()
        fe = 0.023934 * (z - f0) / s2
        dw = sc.weight() * np.exp(-8 * math.pi ** 2 * sc.u_iso * s2)
        x = np.array(sc.site)
        pos = np.einsum("oij,j->oi", rs, x) + ts  # operator images of x
        f += fe * dw * np.exp(2j * math.pi * hs @ pos.T).sum(axis=1)
    return f


def f0_section():
    lines = []
    for sp, t in (("Fe+3", "Fe3+"), ("O", "O"), ("Ga", "Ga"), ("As", "As"), ("Na", "Na"), ("Cl", "Cl"), ("C", "C"),
                  ("N", "N"), ("S", "S"), ("Cu", "Cu"), ("H", "H"), ("U", "U")):
        g = xray_scattering.it1992(t).fetch()
        grid = [0.05 * i for i in range(41)]
        lines.append("f0 %s %s %d" % (sp, t, len(grid)))
        lines += ["%s %s" % (g9(s), g9(g.at_stol(s))) for s in grid]
    return lines


def ops_section(group, symbol, n_refl):
    sg = sgtbx.space_group_info(symbol).group()
    ops = sg.all_ops()
    ms = miller.build_set(sgtbx.space_group_info(symbol).any_compatible_crystal_symmetry(volume=1000),
                          anomalous_flag=True, d_min=1.0)
    hs = list(ms.indices())[:n_refl]
    lines = ["ops %s %d %d" % (group, len(ops), len(hs))]
    for op in ops:
        lines.append(" ".join(g9(v) for v in list(op.r().as_double()) + list(op.t().as_double())))
    for h in hs:
        vals = ["%d %d %d" % h]
        for op in ops:
            r = np.array(op.r().as_double()).reshape(3, 3)
            hr = np.array(h, dtype=float) @ r
            vals.append("%d %d %d %s" % (round(hr[0]), round(hr[1]), round(hr[2]),
                                         g9(float(np.dot(h, op.t().as_double())))))
        lines.append(" ".join(vals))
    return lines


MONO = [dict(label="Fe1", type="Fe3+", xyz=(0.137, 0.221, 0.314), uiso=0.009),
        dict(label="O1", type="O", xyz=(0.402, 0.118, 0.067), uiso=0.013),
        dict(label="O2", type="O", xyz=(0.781, 0.359, 0.452), uiso=0.011, occ=0.8),
        dict(label="Ga1", type="Ga", xyz=(0.603, 0.712, 0.198), uiso=0.010),
        dict(label="As1", type="As", xyz=(0.944, 0.027, 0.733), ucart=(0.010, 0.012, 0.009, 0.001, 0.002, -0.001))]
MONO_CELL = (6.5, 7.8, 9.1, 90, 103.2, 90)


def fixtures():
    out = []
    names = {"P 1 21/c 1": "P21c", "F m -3 m": "Fm-3m"}
    for symbol, cell, atoms in sf_structures.bench_cases():
        name = "bench_%s_%d" % (names[symbol], len(atoms))
        out += fixture(name, symbol, "XRA", None, cell, symbol, atoms, sf_structures.BENCH_REFLECTIONS)
        if len(atoms) == 200:
            out += fixture("scale_%s_200" % names[symbol], symbol, "XRA", None, cell, symbol, atoms, 1250)
    out += fixture("aniso_P212121_Cu", "P 21 21 21", "XRA", CU_KA1, (7.1, 8.3, 9.7, 90, 90, 90), "P 21 21 21",
                   [dict(label="S1", type="S", xyz=(0.112, 0.231, 0.347),
                         ucart=(0.012, 0.015, 0.010, 0.002, -0.001, 0.003)),
                    dict(label="O1", type="O", xyz=(0.421, 0.093, 0.178), uiso=0.02, occ=0.6),
                    dict(label="N1", type="N", xyz=(0.733, 0.412, 0.061),
                         ucart=(0.02, 0.017, 0.025, -0.004, 0.002, 0.001)),
                    dict(label="C1", type="C", xyz=(0.268, 0.655, 0.823), uiso=0.03)], 300)
    out += fixture("GaAs_F-43m_Cu", "F -4 3 m", "XRA", CU_KA1, (5.6533, 5.6533, 5.6533, 90, 90, 90), "F -4 3 m",
                   [dict(label="Ga1", type="Ga", xyz=(0, 0, 0), uiso=0.008),
                    dict(label="As1", type="As", xyz=(0.25, 0.25, 0.25), uiso=0.007)], 200)
    # The centre of symmetry away from the origin (centric code 0).
    out += fixture("origin1_Pnnn", "P n n n :1", "XRA", None, (7.3, 8.1, 6.6, 90, 90, 90), "P n n n :1",
                   [dict(label="Fe1", type="Fe", xyz=(0.137, 0.221, 0.314), uiso=0.009),
                    dict(label="O1", type="O", xyz=(0.402, 0.118, 0.067), uiso=0.013),
                    dict(label="N1", type="N", xyz=(0.733, 0.412, 0.061),
                         ucart=(0.02, 0.017, 0.025, -0.004, 0.002, 0.001))], 200)
    out += fixture("neutron_P21c", "P 1 21/c 1", "NUC", None, MONO_CELL, "P 1 21/c 1", [dict(a) for a in MONO], 300)
    out += fixture("neutron_P212121", "P 21 21 21", "NUC", None, (7.1, 8.3, 9.7, 90, 90, 90), "P 21 21 21",
                   [dict(label="Fe1", type="Fe", xyz=(0.112, 0.231, 0.347), uiso=0.01),
                    dict(label="H1", type="H", xyz=(0.421, 0.093, 0.178), uiso=0.02),
                    dict(label="O1", type="O", xyz=(0.733, 0.412, 0.061),
                         ucart=(0.02, 0.017, 0.025, -0.004, 0.002, 0.001))], 300)
    out += fixture("electron_P21c", "P 1 21/c 1", "ELE", None, MONO_CELL, "P 1 21/c 1",
                   [dict(a) for a in MONO if "ucart" not in a], 300)
    out += fixture("electron_NaCl", "F m -3 m", "ELE", None, (5.64, 5.64, 5.64, 90, 90, 90), "F m -3 m",
                   [dict(label="Na1", type="Na", xyz=(0, 0, 0), uiso=0.012),
                    dict(label="Cl1", type="Cl", xyz=(0.5, 0.5, 0.5), uiso=0.015)], 100)
    return out


def generate():
    lines = ["# Generated by gen_strf_reference.py (cctbx, numpy). Do not edit: rerun the script."]
    lines += f0_section()
    lines += ops_section("P 1 21/c 1", "P 1 21/c 1", 60)
    lines += ops_section("F m -3 m", "F m -3 m", 60)
    lines += ops_section("R -3 c", "R -3 c:H", 60)
    lines += fixtures()
    return "\n".join(lines) + "\n"


def main():
    text = generate()
    if "--check" in sys.argv:
        if open(OUT).read() != text:
            print("strf_reference.txt differs from what the script gives")
            return 1
        print("strf_reference.txt reproduced")
        return 0
    with open(OUT, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
