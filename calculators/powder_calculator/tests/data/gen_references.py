#!/usr/bin/python3
"""References of the powder-pattern calculator's tests, from numpy, scipy
and cctbx.

  /usr/bin/python3 gen_references.py           rewrite the files below
  /usr/bin/python3 gen_references.py --check   compare with them (exit 1)

peak_shapes.txt
  "tch HG HL H eta": the Thompson-Cox-Hastings width and mixing (J. Appl.
    Cryst. 20 (1987) 79, eqs. 2-4) in double precision, eta floored at 1e-6.
  "shape NAME P p1..pP": a peak shape and its parameters, then
  "area A": its integral over the real line by scipy's quad, then lines
  "x value d0 d1 .. dP": the shape's formula in double precision at sample
  points and its central differences (step 1e-6) by x and each parameter;
  one-sided (from the right, second order) at a jump at x = 0.

structures.txt, one block per structure and radiation:
  "case NAME RADIATION LAMBDA VOLUME NREF", then NREF lines
  "h k l mult d tth F2", cctbx's reflection of its asymmetric unit (Friedel
  pairs merged), d from d_spacings(), 2theta = 2 asin(lambda/2d) in degrees,
  the multiplicity from multiplicities() and |F|^2 of f_calc() (direct);
  then "equivalents N" and N lines "h k l i": every index of the sphere and
  the number i (from 1) of the reflection it is equivalent to.
  Neutrons use cctbx's neutron table (|F|^2 given in (1e-12 cm)^2), X-rays
  it1992 with Sasaki's f' and f'' at the wavelength (to three decimals). The reflections reach sin(theta)/lambda =
  sin(75 degrees)/lambda (the calculator's default range 1 to 140 degrees).

  The blocks SrTiO3_def and P21c_part (neutrons only) are structures with
  partly occupied sites, special ones among them, given by chemical
  occupancies: cctbx puts them on their special positions, so their |F|^2
  are those of one cell, whichever way a job file writes the occupancies.

  The block NaCl is the rock salt of examples/crystal_calculator/rocksalt.cfl
  (full sites); the block quartz the structure of examples/cif_to_pcr/
  quartz.cif with each atom's U_iso_or_equiv.

P21c_cctbx.cif: the invented structure written by cctbx's as_cif_simple (coreCIF).
SrTiO3_def_cctbx.cif, P21c_part_cctbx.cif: the partly occupied structures
  written so, with their chemical occupancies.

displacements.txt: "NAME a b c alpha beta gamma U11 U22 U33 U12 U13 U23
  UEQ": the equivalent isotropic U of the anisotropic U (CIF's U_ij) in the
  cell, cctbx's u_iso of u_cart (one third of the trace in Cartesian axes).

peaks.txt: "peak NAME_RADIATION_default h k l TTH HEIGHT": the 2theta of a
  reflection and the highest value of the "default" profile within 0.5
  degrees of it (the flow tests' check of a pattern file on its peaks).

patterns.txt: "pattern NAME_RADIATION_KIND NPTS", then the profile sum (the
  calculator's formula: TCH pseudo-Voigt peaks, windows of f H, the peak
  factor m Scale |F|^2 0.5/(cos sin^2), Scale = 1/V) of the reflections
  above in numpy (their positions from the cell parameters rounded to single
  precision, as the calculator holds them), 1 to 140 by 0.05, for two kinds of peaks: "sharp"
  (U = V = X = 0, W = 0.0025, both sizes 1e6 angstrom) and "default" (the
  calculator's default U, V, W, X and sizes); the partly occupied structures
  "default" only.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
try:
    import numpy as np
    from scipy import integrate
    from cctbx import crystal, miller, uctbx, xray
    from cctbx.eltbx import sasaki
    from cctbx.array_family import flex
except ImportError:
    sys.exit(77)

# ---- Peak shapes ------------------------------------------------------------------

CG = 2.0 * math.sqrt(math.log(2.0) / math.pi)
KG = 4.0 * math.log(2.0)
CL = 2.0 / math.pi
SG = math.sqrt(math.pi / math.log(2.0))
DL = math.pi - SG


def tch(hg, hl):
    h = abs(hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
            + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
    q = hl / h
    eta = max(1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3, 1.0e-6)
    return h, eta


def gauss(x, h):
    return CG / h * math.exp(-KG * x * x / (h * h))


def lorentz(x, h):
    return CL / h / (1.0 + 4.0 * x * x / (h * h))


def pv(x, h, eta):
    return (1.0 - eta) * gauss(x, h) + eta * lorentz(x, h)


def split_pv(x, h1, h2, e1, e2):
    h, e = (h1, e1) if x < 0 else (h2, e2)
    n = 0.25 * (h1 * (SG + DL * e1) + h2 * (SG + DL * e2))
    return ((1.0 - e) * math.exp(-KG * x * x / (h * h)) + e / (1.0 + 4.0 * x * x / (h * h))) / n


def b2b(x, a, b):
    n = a * b / (a + b)
    return n * math.exp(a * x) if x < 0 else n * math.exp(-b * x)


def expo(x, a):
    return 0.0 if x < 0 else a * math.exp(-a * x)


def ikeda(x, a, b, r):
    if x < 0:
        return 0.0
    d = a - b
    return 0.5 * a ** 3 * ((1 - r) * x * x * math.exp(-a * x) + 2 * r * b / d ** 3 * (
        math.exp(-b * x) - math.exp(-a * x) * (1 + d * x + d * d * x * x / 2)))


def hat(x, h):
    return 1.0 / h if -h / 2 <= x <= h / 2 else 0.0


SHAPES = [
    ("gaussian", gauss, (0.37,), ()),
    ("lorentzian", lorentz, (0.42,), ()),
    ("pseudo_voigt", pv, (0.3, 0.35), ()),
    ("tch", lambda x, hg, hl: pv(x, *tch(hg, hl)), (0.2, 0.15), ()),
    ("split_pv", split_pv, (0.25, 0.4, 0.3, 0.6), (0.0,)),
    ("b2b_exp", b2b, (3.0, 1.5), (0.0,)),
    ("exponential", expo, (2.5,), (0.0,)),
    ("ikeda_carpenter", ikeda, (2.0, 0.7, 0.4), (0.0,)),
    ("hat", hat, (0.5,), (-0.25, 0.25)),
]


def area(f, par, breaks):
    pts = sorted(set(breaks))
    edges = [-np.inf] + pts + [np.inf]
    total = 0.0
    for lo, hi in zip(edges[:-1], edges[1:]):
        v, _ = integrate.quad(lambda x: f(x, *par), lo, hi, limit=500, epsabs=1e-12, epsrel=1e-12)
        total += v
    return total


def differences(f, x, par, jump_at_zero):
    out = []
    for k in range(len(par) + 1):
        def g(t):
            args = [x] + list(par)
            args[k] = t
            return f(*args)
        base = x if k == 0 else par[k - 1]
        h = 1e-6 * max(1.0, abs(base))
        if jump_at_zero and x == 0.0:
            out.append((-3 * g(base) + 4 * g(base + h) - g(base + 2 * h)) / (2 * h))
        else:
            out.append((g(base + h) - g(base - h)) / (2 * h))
    return out


def peak_lines():
    out = []
    for hg, hl in ((0.1, 0.0), (0.0, 0.1), (0.1, 0.02), (0.05, 0.05), (0.02, 0.3), (1.3, 0.7), (0.3, 1e-4)):
        h, eta = tch(hg, hl)
        out.append("tch %.8g %.8g %.10g %.10g" % (hg, hl, h, eta))
    for name, f, par, breaks in SHAPES:
        out.append("shape %s %d %s" % (name, len(par), " ".join("%.8g" % p for p in par)))
        out.append("area %.12g" % area(f, par, list(breaks)))
        for x in (-1.3, -0.6, -0.2, -0.05, 0.0, 0.03, 0.1, 0.24, 0.7, 1.9):
            d = differences(f, x, par, 0.0 in breaks)
            out.append("%.8g %.10g %s" % (x, f(x, *par), " ".join("%.10g" % v for v in d)))
    return out


# ---- Structures --------------------------------------------------------------------

STRUCTURES = {
    # The template, with the occupancies written in it (1, 1, 3). The
    # calculator's Occ is cctbx's weight of a scatterer summed over every
    # operator (min_distance_sym_equiv=0: no site is special to cctbx).
    "SrTiO3": ((3.9, 3.9, 3.9, 90, 90, 90), "P m -3 m", [
        ("Sr", "Sr", (0.5, 0.5, 0.5), 0.44, 1.0),
        ("Ti", "Ti", (0.0, 0.0, 0.0), 0.34, 1.0),
        ("O", "O", (0.5, 0.0, 0.0), 0.53, 3.0),
    ]),
    # Invented: Mn on the centre 2a (Occ 0.5 = 2/4), three atoms in 4e (Occ 1).
    "P21c": ((5.1, 7.3, 6.2, 90, 103.5, 90), "P 1 21/c 1", [
        ("Mn1", "Mn", (0.0, 0.0, 0.0), 0.61, 0.5),
        ("O1", "O", (0.231, 0.118, 0.307), 0.85, 1.0),
        ("O2", "O", (0.652, 0.371, 0.094), 0.92, 1.0),
        ("C1", "C", (0.417, 0.213, 0.781), 1.10, 1.0),
    ]),
}
CASES = [("SrTiO3", "NUC", 1.56), ("SrTiO3", "XRA", 1.5406), ("P21c", "NUC", 1.56), ("P21c", "XRA", 1.5406)]

# Structures with partly occupied sites, some of them special, given by
# their chemical occupancies and Uiso (a CIF's numbers; Biso = 8 pi^2 Uiso).
# cctbx places the atoms on their special positions and gives F of one cell.
# A test writes each as the template job, as a job in the library's share
# convention and reads each as the CIF below.
PARTIAL = {
    # Sr on 1b at 0.9, O on 3c at 0.95 (Ti on 1a full).
    "SrTiO3_def": ((3.9, 3.9, 3.9, 90, 90, 90), "P m -3 m", [
        ("Sr", "Sr", (0.5, 0.5, 0.5), 0.0056, 0.9),
        ("Ti", "Ti", (0.0, 0.0, 0.0), 0.0043, 1.0),
        ("O", "O", (0.5, 0.0, 0.0), 0.0067, 0.95),
    ]),
    # Mn on the centre 2a at 0.7, O2 in 4e at 0.8.
    "P21c_part": ((5.1, 7.3, 6.2, 90, 103.5, 90), "P 1 21/c 1", [
        ("Mn1", "Mn", (0.0, 0.0, 0.0), 0.0077, 0.7),
        ("O1", "O", (0.231, 0.118, 0.307), 0.0108, 1.0),
        ("O2", "O", (0.652, 0.371, 0.094), 0.0117, 0.8),
        ("C1", "C", (0.417, 0.213, 0.781), 0.0139, 1.0),
    ]),
    # The crystal calculator's example examples/crystal_calculator/rocksalt.cfl:
    # full Na on 4a and Cl on 4b of F m -3 m, Biso 0.60 and 0.80.
    "NaCl": ((5.6402, 5.6402, 5.6402, 90, 90, 90), "F m -3 m", [
        ("Na", "Na", (0.0, 0.0, 0.0), 0.60 / (8 * math.pi ** 2), 1.0),
        ("Cl", "Cl", (0.5, 0.5, 0.5), 0.80 / (8 * math.pi ** 2), 1.0),
    ]),
    # The converter's example examples/cif_to_pcr/quartz.cif, each atom with
    # its _atom_site_U_iso_or_equiv (O12's anisotropic U taken as that
    # equivalent, 0.014).
    "quartz": ((4.9134, 4.9134, 5.4052, 90, 90, 120), "P 32 2 1", [
        ("Si1", "Si", (0.4697, 0.0, 0.66667), 0.0066, 1.0),
        ("O12", "O", (0.4135, 0.2669, 0.1191), 0.014, 1.0),
    ]),
}
PARTIAL_CASES = [("SrTiO3_def", "NUC", 1.56), ("P21c_part", "NUC", 1.56), ("NaCl", "NUC", 1.56),
                 ("quartz", "NUC", 1.56)]
# The structures whose CIF the tests read (quartz is read from the example;
# cctbx writes cell lengths to three decimals, which would move NaCl's
# peaks of 5.6402 angstrom).
PARTIAL_CIFS = ["SrTiO3_def", "P21c_part"]

# Equivalent isotropic displacements of anisotropic U (CIF's U_ij, order 11
# 22 33 12 13 23): cctbx's u_iso of u_cart, one third of the trace of U in
# Cartesian axes.
DISPLACEMENTS = [
    ("quartz_O12", (4.9134, 4.9134, 5.4052, 90, 90, 120), (0.016, 0.011, 0.013, 0.009, -0.003, -0.005)),
    ("triclinic", (5.1, 6.2, 7.3, 81.0, 97.0, 105.0), (0.021, 0.013, 0.017, 0.004, -0.006, 0.003)),
    ("monoclinic", (5.1, 7.3, 6.2, 90, 103.5, 90), (0.012, 0.015, 0.009, 0.0, 0.003, 0.0)),
]


def partial_structure(name):
    cell, symbol, atoms = PARTIAL[name]
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    sc = flex.xray_scatterer()
    for label, typ, xyz, u, occ in atoms:
        sc.append(xray.scatterer(label, xyz, u=u, occupancy=occ, scattering_type=typ))
    return cs, xray.structure(crystal.special_position_settings(cs), scatterers=sc)


def reflections(name, radiation, lam):
    if name in PARTIAL:
        cs, xs = partial_structure(name)
    else:
        cell, symbol, atoms = STRUCTURES[name]
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        sps = crystal.special_position_settings(cs, min_distance_sym_equiv=0)
        sc = flex.xray_scatterer()
        for label, typ, xyz, b, w in atoms:
            sc.append(xray.scatterer(label, xyz, u=b / (8 * math.pi ** 2), occupancy=w, scattering_type=typ))
        xs = xray.structure(sps, scatterers=sc)
    if radiation == "NUC":
        xs.scattering_type_registry(table="neutron")
    else:
        xs.scattering_type_registry(table="it1992")
        # Sasaki's f' and f'' at the wavelength, to the three decimals the
        # library's table keeps: in weak reflections of light atoms the
        # fourth decimal of f' shows at the 1e-3 level.
        for sc_ in xs.scatterers():
            v = sasaki.table(sc_.scattering_type).at_angstrom(lam)
            sc_.fp, sc_.fdp = round(v.fp(), 3), round(v.fdp(), 3)
    smax = math.sin(math.radians(75.0)) / lam
    ms = miller.build_set(cs, anomalous_flag=False, d_min=0.5 / smax)
    ms = ms.sort(by_value="resolution")
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    d = ms.d_spacings().data()
    mult = ms.multiplicities().data()
    rows = []
    for i, h in enumerate(ms.indices()):
        tth = 2 * math.degrees(math.asin(lam / (2 * d[i])))
        f2 = abs(f.data()[i]) ** 2
        if radiation == "NUC":
            f2 /= 100.0  # cctbx's lengths are in fm, the library's in 1e-12 cm
        rows.append((h, mult[i], d[i], tth, f2))
    # Every index of the sphere and the reflection it belongs to.
    eq = []
    sg = cs.space_group()
    for i, (h, _, _, _, _) in enumerate(rows):
        seen = set()
        for e in miller.sym_equiv_indices(sg, h).indices():
            for k in (e.h(), tuple(-v for v in e.h())):
                if k not in seen:
                    seen.add(k)
                    eq.append((k, i + 1))
    return rows, eq, cs.unit_cell().volume()


def structure_lines(data):
    out = []
    for (name, radiation, lam), (rows, eq, vol) in zip(CASES + PARTIAL_CASES, data):
        out.append("case %s %s %.6g %.10g %d" % (name, radiation, lam, vol, len(rows)))
        for h, m, d, tth, f2 in rows:
            out.append("%d %d %d %d %.10g %.10g %.10g" % (h[0], h[1], h[2], m, d, tth, f2))
        out.append("equivalents %d" % len(eq))
        out += ["%d %d %d %d" % (k[0], k[1], k[2], i) for k, i in eq]
    return out


# ---- Patterns -----------------------------------------------------------------------

def window_factor(eta):
    n = int(math.floor(10 * eta + 0.5))
    return 25 if n <= 2 else 45 if n <= 5 else 60 if n <= 7 else 90


def pattern(rows, volume, lam, cell32, u=0.0, v=0.0, w=0.0025, x=0.0, ls=1e6, gs=1e6, tmin=1.0, tmax=140.0, step=0.05):
    # The numbers as the calculator holds them, in single precision.
    tmin, tmax, step, lam = (float(np.float32(v)) for v in (tmin, tmax, step, lam))
    npts = int((tmax - tmin) / step + 1.02)
    xs = tmin + step * np.arange(npts)
    y = np.zeros(npts)
    c = lam * 180 / math.pi
    for h, m, d, tth_ref, f2 in rows:
        s = 0.5 / cell32.d(h)
        st = s * lam
        ct = math.sqrt(abs(1 - st * st))
        tt = st / ct
        tth = 2 * math.degrees(math.asin(st))
        hl = x * tt + (c / ls) / ct
        hg = math.sqrt((u * tt + v) * tt + w + (c / gs) ** 2 / ct ** 2)
        hh, eta = tch(hg, hl)
        f = window_factor(eta)
        sel = (xs >= tth - f * hh) & (xs <= tth + f * hh)
        dx = xs[sel] - tth
        g = CG / hh * np.exp(-KG * dx * dx / hh ** 2)
        l = CL / hh / (1 + 4 * dx * dx / hh ** 2)
        y[sel] += m / volume * f2 * 0.5 / (ct * st * st) * ((1 - eta) * g + eta * l)
    return y


DEFAULT = dict(u=0.02, v=-0.02, w=0.12, x=0.0015, ls=4900.0, gs=4900.0)


def pattern_lines(data):
    out = []
    for (name, radiation, lam), (rows, _, vol) in zip(CASES + PARTIAL_CASES, data):
        # The positions from the cell as the calculator holds it, in single
        # precision (3.9 is 3.9000001): sharp peaks show the difference.
        cell = (PARTIAL[name] if name in PARTIAL else STRUCTURES[name])[0]
        cell32 = uctbx.unit_cell([float(np.float32(p)) for p in cell])
        # The partly occupied structures at the default conditions only, as
        # a job of their own takes them.
        kinds = (("default", DEFAULT),) if name in PARTIAL else (("sharp", {}), ("default", DEFAULT))
        for tag, kw in kinds:
            y = pattern(rows, vol, lam, cell32, **kw)
            out.append("pattern %s_%s_%s %d" % (name, radiation, tag, len(y)))
            out += ["%.7g" % v for v in y]
    return out


def cif_text(xs, data_name):
    import io
    out = io.StringIO()
    xs.as_cif_simple(out=out, data_name=data_name, format="coreCIF")
    return out.getvalue().rstrip("\n").split("\n")


def cif_lines():
    """The invented structure as cctbx's as_cif_simple writes it, with
    chemical occupancies (Mn 1 on its centre: the calculator's 0.5)."""
    cell, symbol, atoms = STRUCTURES["P21c"]
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    sc = flex.xray_scatterer()
    for label, typ, xyz, b, w in atoms:
        sc.append(xray.scatterer(label, xyz, u=b / (8 * math.pi ** 2), occupancy=1.0, scattering_type=typ))
    xs = xray.structure(crystal.special_position_settings(cs), scatterers=sc)
    return cif_text(xs, "P21c")


def displacement_lines():
    from cctbx import adptbx
    out = []
    for name, cell, u in DISPLACEMENTS:
        uc = uctbx.unit_cell(cell)
        ueq = adptbx.u_cart_as_u_iso(adptbx.u_star_as_u_cart(uc, adptbx.u_cif_as_u_star(uc, u)))
        out.append("%s %s %s %.10g" % (name, " ".join("%.8g" % v for v in cell), " ".join("%.8g" % v for v in u), ueq))
    return out


# The peaks the flow tests look at: NaCl's 1 1 1 and 2 0 0, quartz's
# 1 0 1 and 1 1 0 (27 and 37 degrees at 1.56 angstrom).
PEAKS = [("NaCl", (1, 1, 1)), ("NaCl", (2, 0, 0)), ("quartz", (1, 0, 1)), ("quartz", (1, 1, 0))]


def peak_height_lines(data):
    out = []
    cases = CASES + PARTIAL_CASES
    for name, hkl in PEAKS:
        i = cases.index((name, "NUC", 1.56))
        rows, _, vol = data[i]
        cell = PARTIAL[name][0]
        cell32 = uctbx.unit_cell([float(np.float32(p)) for p in cell])
        y = pattern(rows, vol, 1.56, cell32, **DEFAULT)
        xs = float(np.float32(1.0)) + float(np.float32(0.05)) * np.arange(len(y))
        tth = 2 * math.degrees(math.asin(1.56 * 0.5 / cell32.d(hkl)))
        sel = np.abs(xs - tth) <= 0.5
        out.append("peak %s_NUC_default %d %d %d %.6f %.7g" % (name, hkl[0], hkl[1], hkl[2], tth, y[sel].max()))
    return out


def main():
    data = [reflections(*c) for c in CASES + PARTIAL_CASES]
    files = {"peak_shapes.txt": peak_lines(), "structures.txt": structure_lines(data),
             "patterns.txt": pattern_lines(data), "P21c_cctbx.cif": cif_lines(),
             "displacements.txt": displacement_lines(), "peaks.txt": peak_height_lines(data)}
    for name in PARTIAL_CIFS:
        files[name + "_cctbx.cif"] = cif_text(partial_structure(name)[1], name)
    check = "--check" in sys.argv
    ok = True
    for name, lines in files.items():
        text = "\n".join(lines) + "\n"
        path = os.path.join(HERE, name)
        if check:
            same = open(path).read() == text
            print("%s: %s" % (name, "reproduced" if same else "differs"))
            ok = ok and same
        else:
            open(path, "w").write(text)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
