#!/usr/bin/python3
"""Reference values of the direct structure factor of one reflection
(direct_reference.txt), from cctbx.

  /usr/bin/python3 gen_direct_reference.py           rewrite direct_reference.txt
  /usr/bin/python3 gen_direct_reference.py --check   compare with it (exit 1)

Sections (numbers in %.10g):
  fminus NAME M, then M lines "A B": cctbx's direct F(-h) for the M
    reflections h of fixture NAME of strf_reference.txt (gen_strf_reference.py
    builds the same structures), so that the powder form
    (|F(h)|^2 + |F(-h)|^2) / 2 can be checked where f'' makes the two differ.
  deriv NAME / group SYMBOL / radiation XRA / wavelength VALUE|none /
    atoms N, then N lines as in strf_reference.txt / params P, then P lines
    "atom name" (atom 1-based; name x1 x2 x3 B occ b11 b22 b33 b12 b13 b23) /
    refl M, then M lines "h k l s sfS sfP dS(1..P) dP(1..P)": sfS = |F(h)|^2,
    sfP = (|F(h)|^2 + |F(-h)|^2) / 2 and their derivatives with respect to
    each parameter, by central differences of cctbx's direct summation in
    double, the parameter moved in cctbx (x as the fractional site, B as
    8 pi^2 u_iso, occ as the occupancy, the betas as 2 pi^2 u_star).
  allrad NAME / group SYMBOL / atoms N, then N lines as above / bi K, then K
    lines "element Bi" / refl M, then M lines "h k l s fnA fnB fxA fxB feA
    feB": fn of cctbx with the element table's Fermi length as constant
    scattering and Bi as its f'', fx of cctbx with it1992 and the Cu f' and
    f'' of the tree's table, fe of numpy: the sum over atoms and every
    operator of occ exp(-B s^2) T (Z - f0(s)) exp(2 pi i h.(R x + t)).
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
try:
    import numpy as np
    from cctbx import adptbx, crystal, miller, xray
    from cctbx.array_family import flex
    import gen_strf_reference as base
except ImportError:
    sys.exit(77)
except SystemExit:
    sys.exit(77)

OUT = os.path.join(HERE, "direct_reference.txt")
STEPS = {"x": 1e-6, "B": 1e-4, "occ": 1e-5, "b": 1e-7}


def g10(v):
    return "%.10g" % v


def f_calc(cs, xs, indices):
    ms = miller.set(cs, indices=flex.miller_index(indices), anomalous_flag=True)
    return list(ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data())


def fminus_capture(name, group, radiation, wavelength, cell, symbol, atoms, n_refl):
    """Stands in for gen_strf_reference.fixture: the same structure, F(-h)."""
    if radiation == "ELE" or name.startswith(("scale_", "bench_")):
        return []
    if radiation == "XRA" and wavelength is not None:
        for a in atoms:
            a["fp"], a["fdp"] = base.cu_terms(base.element(a["type"]))
    cs, xs, ms = base.sf_structures.build(cell, symbol, atoms, n_refl)
    if radiation == "NUC":
        xs.scattering_type_registry(custom_dict={a["type"]: base.xray_scattering.gaussian(
            base.LENGTHS[base.element(a["type"]).upper()]) for a in atoms})
    f = f_calc(cs, xs, [(-h[0], -h[1], -h[2]) for h in ms.indices()])
    return ["fminus %s %d" % (name, len(f))] + ["%s %s" % (g10(v.real), g10(v.imag)) for v in f]


# ---- Derivatives ------------------------------------------------------------------

def structure(cs, atoms, custom=None):
    """A cctbx structure of atoms given with uiso or ustar (no special
    positions), with it1992 or the custom scattering of each type."""
    sps = crystal.special_position_settings(cs, min_distance_sym_equiv=0)
    scatterers = flex.xray_scatterer()
    for a in atoms:
        u = a["ustar"] if "ustar" in a else a["uiso"]
        sc = xray.scatterer(a["label"], a["xyz"], u=u, occupancy=a["occ"], scattering_type=a["type"])
        sc.fp, sc.fdp = a.get("fp", 0.0), a.get("fdp", 0.0)
        scatterers.append(sc)
    xs = xray.structure(sps, scatterers=scatterers)
    if custom is None:
        xs.scattering_type_registry(table="it1992")
    else:
        xs.scattering_type_registry(custom_dict=custom)
    return xs


def sf2_pair(cs, atoms, hs):
    n = len(hs)
    f = f_calc(cs, structure(cs, atoms), hs + [(-h[0], -h[1], -h[2]) for h in hs])
    single = [abs(f[i]) ** 2 for i in range(n)]
    powder = [(abs(f[i]) ** 2 + abs(f[n + i]) ** 2) / 2 for i in range(n)]
    return single, powder


BETA = ["b11", "b22", "b33", "b12", "b13", "b23"]


def moved(atoms, i, name, delta):
    out = [dict(a) for a in atoms]
    a = out[i]
    if name in ("x1", "x2", "x3"):
        xyz = list(a["xyz"])
        xyz[int(name[1]) - 1] += delta
        a["xyz"] = tuple(xyz)
    elif name == "B":
        a["uiso"] += delta / (8 * math.pi ** 2)
    elif name == "occ":
        a["occ"] += delta
    else:
        u = list(a["ustar"])
        u[BETA.index(name)] += delta / (2 * math.pi ** 2)
        a["ustar"] = tuple(u)
    return out


def step(name):
    return STEPS["x"] if name[0] == "x" else STEPS["B"] if name == "B" else STEPS["occ"] if name == "occ" else \
        STEPS["b"]


def deriv_fixture(name, symbol, cell, wavelength, atoms, n_refl):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    atoms = prepared(cs, atoms)
    if wavelength is not None:
        for a in atoms:
            a["fp"], a["fdp"] = base.cu_terms(base.element(a["type"]))
    ms = miller.build_set(cs, anomalous_flag=False, d_min=1.2).sort(by_value="resolution")
    hs = list(ms.indices())[:n_refl]
    s = [math.sqrt(cs.unit_cell().d_star_sq(h)) / 2 for h in hs]
    params = []
    for i, a in enumerate(atoms):
        names = ["x1", "x2", "x3", "occ"] + (BETA if "ustar" in a else ["B"])
        params += [(i, p) for p in names]
    single, powder = sf2_pair(cs, atoms, hs)
    dS, dP = [], []
    for i, p in params:
        d = step(p)
        sp, pp = sf2_pair(cs, moved(atoms, i, p, d), hs)
        sm, pm = sf2_pair(cs, moved(atoms, i, p, -d), hs)
        dS.append([(a - b) / (2 * d) for a, b in zip(sp, sm)])
        dP.append([(a - b) / (2 * d) for a, b in zip(pp, pm)])
    lines = ["deriv " + name, "group " + symbol, "radiation XRA",
             "wavelength " + ("none" if wavelength is None else g10(wavelength)), "atoms %d" % len(atoms)]
    lines += [atom_line(a) for a in atoms]
    lines.append("params %d" % len(params))
    lines += ["%d %s" % (i + 1, p) for i, p in params]
    lines.append("refl %d" % len(hs))
    for r, h in enumerate(hs):
        vals = [s[r], single[r], powder[r]] + [d[r] for d in dS] + [d[r] for d in dP]
        lines.append("%d %d %d " % h + " ".join(g10(v) for v in vals))
    return lines


def atom_line(a):
    if "ustar" in a:
        biso, thermal, beta = 0.0, "aniso", [2 * math.pi ** 2 * u for u in a["ustar"]]
    else:
        biso, thermal, beta = 8 * math.pi ** 2 * a["uiso"], "isotr", [0.0] * 6
    vals = list(a["xyz"]) + [a["occ"], biso]
    return " ".join([a["label"], base.species(a["type"]), base.element(a["type"])] + [g10(v) for v in vals] +
                    [thermal] + [g10(b) for b in beta])


def prepared(cs, atoms):
    for a in atoms:
        a.setdefault("occ", 1.0)
        if "ucart" in a:
            a["ustar"] = tuple(adptbx.u_cart_as_u_star(cs.unit_cell(), a.pop("ucart")))
    return atoms


def electron_type_sum(cs, atoms, hs):
    """numpy: sum over atoms and operators of occ exp(-B s^2) T (Z - f0) exp(2 pi i h.(R x + t))."""
    ops = cs.space_group().all_ops()
    rs = np.array([np.array(op.r().as_double()).reshape(3, 3) for op in ops])
    ts = np.array([op.t().as_double() for op in ops])
    h = np.array(hs, dtype=float)
    s2 = np.array([cs.unit_cell().d_star_sq(x) for x in hs]) / 4.0
    f = np.zeros(len(hs), dtype=complex)
    for a in atoms:
        g = base.xray_scattering.it1992(a["type"]).fetch()
        f0 = np.array([g.at_stol(math.sqrt(v)) for v in s2])
        z = base.tiny_pse.table(base.element(a["type"])).atomic_number()
        q = np.einsum("ri,oij->roj", h, rs)  # h R per reflection and operator
        if "ustar" in a:
            u = a["ustar"]
            ustar = np.array([[u[0], u[3], u[4]], [u[3], u[1], u[5]], [u[4], u[5], u[2]]])
            t = np.exp(-2 * math.pi ** 2 * np.einsum("roi,ij,roj->ro", q, ustar, q))
            dw = a["occ"] * np.ones(len(hs))
        else:
            t = np.ones((len(hs), len(ops)))
            dw = a["occ"] * np.exp(-8 * math.pi ** 2 * a["uiso"] * s2)
        phase = 2 * math.pi * (q @ np.array(a["xyz"]) + h @ ts.T)
        f += dw * (z - f0) * (t * np.exp(1j * phase)).sum(axis=1)
    return f


def allrad_fixture(name, symbol, cell, atoms, bi, n_refl):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    atoms = prepared(cs, atoms)
    ms = miller.build_set(cs, anomalous_flag=False, d_min=1.0).sort(by_value="resolution")
    hs = list(ms.indices())[:n_refl]
    s = [math.sqrt(cs.unit_cell().d_star_sq(h)) / 2 for h in hs]
    neutron_atoms = [dict(a, fp=0.0, fdp=bi.get(base.element(a["type"]), 0.0)) for a in atoms]
    custom = {a["type"]: base.xray_scattering.gaussian(base.LENGTHS[base.element(a["type"]).upper()]) for a in atoms}
    fn = f_calc(cs, structure(cs, neutron_atoms, custom), hs)
    xray_atoms = [dict(a) for a in atoms]
    for a in xray_atoms:
        a["fp"], a["fdp"] = base.cu_terms(base.element(a["type"]))
    fx = f_calc(cs, structure(cs, xray_atoms), hs)
    fe = electron_type_sum(cs, atoms, hs)
    lines = ["allrad " + name, "group " + symbol, "atoms %d" % len(atoms)] + [atom_line(a) for a in atoms]
    lines.append("bi %d" % len(bi))
    lines += ["%s %s" % (el, g10(v)) for el, v in sorted(bi.items())]
    lines.append("refl %d" % len(hs))
    for r, h in enumerate(hs):
        vals = [s[r], fn[r].real, fn[r].imag, fx[r].real, fx[r].imag, fe[r].real, fe[r].imag]
        lines.append("%d %d %d " % h + " ".join(g10(v) for v in vals))
    return lines


def p212121_atoms():
    return [dict(label="S1", type="S", xyz=(0.112, 0.231, 0.347), ucart=(0.012, 0.015, 0.010, 0.002, -0.001, 0.003)),
            dict(label="O1", type="O", xyz=(0.421, 0.093, 0.178), uiso=0.02, occ=0.6),
            dict(label="Fe1", type="Fe", xyz=(0.733, 0.412, 0.061), ucart=(0.02, 0.017, 0.025, -0.004, 0.002, 0.001)),
            dict(label="C1", type="C", xyz=(0.268, 0.655, 0.823), uiso=0.03),
            dict(label="O2", type="O", xyz=(0.591, 0.874, 0.305), uiso=0.015, occ=0.0)]


def p21c_atoms():
    return [dict(label="Fe1", type="Fe", xyz=(0.137, 0.221, 0.314), uiso=0.009),
            dict(label="O1", type="O", xyz=(0.402, 0.118, 0.067), uiso=0.013, occ=0.8),
            dict(label="As1", type="As", xyz=(0.944, 0.027, 0.733), ucart=(0.010, 0.012, 0.009, 0.001, 0.002, -0.001))]


def generate():
    lines = ["# Generated by gen_direct_reference.py (cctbx). Do not edit: rerun the script."]
    base.fixture = fminus_capture
    lines += base.fixtures()
    p212121 = (7.1, 8.3, 9.7, 90, 90, 90)
    lines += deriv_fixture("acentric_fpp", "P 21 21 21", p212121, base.CU_KA1, p212121_atoms(), 24)
    lines += deriv_fixture("acentric", "P 21 21 21", p212121, None, p212121_atoms(), 24)
    lines += deriv_fixture("centric_fpp", "P -1", (6.5, 7.8, 9.1, 84, 103.2, 95), base.CU_KA1, p21c_atoms(), 24)
    lines += deriv_fixture("centric", "P -1", (6.5, 7.8, 9.1, 84, 103.2, 95), None, p21c_atoms(), 24)
    lines += allrad_fixture("allrad_P212121", "P 21 21 21", p212121, p212121_atoms()[:4], {"Fe": 0.25}, 60)
    lines += allrad_fixture("allrad_P21c", "P 1 21/c 1", (6.5, 7.8, 9.1, 90, 103.2, 90), p21c_atoms(),
                            {"Fe": 0.25, "O": -0.1}, 60)
    return "\n".join(lines) + "\n"


def main():
    text = generate()
    if "--check" in sys.argv:
        if open(OUT).read() != text:
            print("direct_reference.txt differs from what the script gives")
            return 1
        print("direct_reference.txt reproduced")
        return 0
    with open(OUT, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
