#!/usr/bin/python3
"""CIF files as current programs write them, with the structure factors of
cctbx's direct sum, for the end-to-end check of the CIF converters
(run_cif_check.cmake).

Nine random structures (several crystal systems and settings, atoms on
special positions, anisotropic atoms whose U_ij obey their site symmetry,
hydrogens with a riding U_iso, partial occupancies, axes up to 60 A, one
of 92 sites as a journal's supplementary CIF holds them) are written by
three writers in the spellings current programs use:
  cctbx   xray_structure.as_cif_block(): dotted space-group and cell names
          (_space_group_symop.operation_xyz, _cell.length_a) beside the
          underscore atom-site names, the radiation items added;
  gemmi   gemmi.cif, every name dotted (_atom_site.fract_x,
          _atom_site_aniso.U_11, _diffrn_radiation_wavelength.value);
  journal gemmi.cif with the underscore names of a journal's CIF
          (_symmetry_equiv_pos_as_xyz, _symmetry_space_group_name_H-M).
One gemmi CIF names its group, P 21/n, only by a Hall symbol with a change
of basis from P 21/c ("-P 2ybc (x-z,y,z)").
Every CIF is read back by gemmi's parser, which must find its cell and
sites, before the reference is written.

<name>_f.txt holds, after a header (probe, wavelength, the 2theta range
that reaches d_min at that wavelength from THMIN, d_min, the number of sites, the
rotations of the group as 9 integers, h' = h R), one line per reflection
of the asymmetric unit of the Laue group with d >= d_min:
  h k l d |F| X-ray  |F| neutrons
X-rays: it1992 form factors, f' and f'' of the suite's table
(library/structure/data/anomalous_table.cpp) in the column the refinement
program takes for the wavelength (K-alpha of Cr, Fe, Cu, Mo or Ag: the
first whose wavelength lies below lambda + 0.1, Ag below all), |F| the
Friedel average sqrt((|F(h)|^2 + |F(-h)|^2) / 2). Neutrons: the bound
coherent lengths of cctbx's Neutron News 1992 table, |F| in 10^-12 cm as the
refinement program gives it. Both from the values
as the CIF writes them (coordinates to 5 decimals, U to 5 decimals,
occupancies to 3, the cell to 4, or 3 where cctbx writes it), the
positions as a single-precision number holds them: the refinement program
keeps positions in single precision, whose 3e-8 times an index of 55 along
a 60 A axis moves the weak reflections by 3e-6 of the largest |F|, more
than 1e-4 of a reflection of 1 % of the largest.

Run with /usr/bin/python3; --check regenerates in memory and exits 1 when
a committed file differs (77 without cctbx or gemmi).
"""
import math
import pathlib
import random
import re
import struct
import sys

try:
    import gemmi
    from cctbx import adptbx, crystal, miller, sgtbx, xray
    from cctbx.array_family import flex
except ImportError:
    sys.exit(77)

HERE = pathlib.Path(__file__).resolve().parent
THMIN = 1.0  # the first 2theta of the calculation
ROOT = HERE.parents[2]
ANOMALOUS = ROOT / "library/structure/data/anomalous_table.cpp"

# name, writer, space group (cctbx symbol), cell, general / special sites,
# hydrogens, anisotropic share, probe, wavelength (None: the type alone),
# radiation type, d_min, elements
STRUCTURES = [
    ("journal_p21c", "journal", "P 1 21/c 1", (10.2315, 12.5708, 41.2034, 90, 97.312, 90), 64, 4, 24, 0.8,
     "xray", 0.71073, "Mo K\\a", 1.45, ["C", "C", "C", "N", "O", "O", "S", "Fe"]),
    ("cctbx_pnma", "cctbx", "P n m a", (7.6124, 5.4702, 60.0000, 90, 90, 90), 10, 8, 4, 0.6,
     "neutron", 1.5940, "neutron", 1.10, ["Mn", "O", "O", "Ba", "C"]),
    ("gemmi_i41amd", "gemmi", "I 41/a m d :2", (6.8411, 6.8411, 24.0120, 90, 90, 90), 3, 5, 0, 0.7,
     "xray", None, "Cu K\\a", 0.95, ["Zr", "Si", "O", "O"]),
    ("gemmi_r3c", "gemmi", "R -3 c :H", (5.0281, 5.0281, 13.7340, 90, 90, 120), 1, 4, 0, 1.0,
     "neutron", 1.9000, "neutron", 1.05, ["Al", "O", "Fe"]),
    ("cctbx_fd3m", "cctbx", "F d -3 m :2", (10.4150, 10.4150, 10.4150, 90, 90, 90), 0, 5, 0, 0.6,
     "xray", 0.4123, "synchrotron", 0.80, ["Mg", "Al", "O", "Fe"]),
    ("gemmi_p1bar_long", "gemmi", "P -1", (7.1020, 8.3040, 60.0050, 93.210, 101.440, 88.950), 18, 3, 6, 0.7,
     "neutron", 1.2255, None, 1.35, ["C", "N", "O", "Cu"]),
    ("cctbx_p63mmc", "cctbx", "P 63/m m c", (5.9830, 5.9830, 14.5210, 90, 90, 120), 1, 6, 0, 0.8,
     "xray", 1.54056, "Cu K\\a~1~", 0.90, ["Ba", "Fe", "O", "O"]),
    ("gemmi_c2c_ops", "gemmi", "C 1 2/c 1", (18.4120, 7.1130, 21.3370, 90, 112.170, 90), 12, 3, 8, 0.7,
     "xray", 0.71073, "Mo K\\a", 1.10, ["C", "O", "N", "Cl"]),
    ("gemmi_p21n_hall", "gemmi", "Hall: -P 2ybc (x-z,y,z)", (7.3121, 9.8213, 11.4372, 90, 104.310, 90), 6, 3, 2,
     0.5, "xray", 1.54056, "Cu K\\a", 1.20, ["C", "O", "N", "Co"]),
]


def anomalous_table():
    rows = {}
    pat = re.compile(r'\{"(\w+)"\s*,\s*\{([^}]*)\}\s*,\s*\{([^}]*)\}')
    for m in pat.finditer(ANOMALOUS.read_text()):
        fp = [float(v.rstrip("f")) for v in m.group(2).split(",")]
        fdp = [float(v.rstrip("f")) for v in m.group(3).split(",")]
        rows[m.group(1).strip()] = (fp, fdp)
    return rows


def anomalous_column(lam):
    """The refinement program's column for a wavelength (0-based)."""
    l = lam + 0.1
    for col, edge in enumerate((2.28962, 1.93597, 1.54051, 0.70926)):
        if l > edge:
            return col
    return 4


def r5(x):
    return round(x, 5)


def wrap(x):
    x = x - math.floor(x)
    return 0.0 if x >= 0.999995 else x


def build(spec, rng):
    (name, writer, symbol, cell, n_general, n_special, n_h, aniso_share, probe, lam, rtype, dmin, elements) = spec
    sgi = sgtbx.space_group_info(symbol)
    if writer == "cctbx":
        cell = tuple(round(v, 3) for v in cell)  # as_cif_block writes three decimals of the cell
    cs = crystal.symmetry(unit_cell=cell, space_group_info=sgi)
    uc, sg = cs.unit_cell(), cs.space_group()
    sites = []  # (label, element, site, occ, u_cif or None, u_iso, riding)

    def is_general(site):
        return sgtbx.site_symmetry(uc, sg, site, min_distance_sym_equiv=0.6).is_point_group_1()

    def random_u(ss):
        u_iso = rng.uniform(0.006, 0.03)
        u_cif = [u_iso * rng.uniform(0.7, 1.3) for _ in range(3)] + [u_iso * rng.uniform(-0.2, 0.2) for _ in range(3)]
        u_star = adptbx.u_cif_as_u_star(uc, u_cif)
        if not adptbx.is_positive_definite(u_star):
            u_star = adptbx.u_cif_as_u_star(uc, [u_iso] * 3 + [0, 0, 0])
        if ss is not None:
            u_star = ss.average_u_star(u_star)
        u = [r5(v) for v in adptbx.u_star_as_u_cif(uc, u_star)]
        return u

    # Special positions: the Wyckoff letters with the fewest free parameters.
    wt = sgi.wyckoff_table()
    letters = [wt.position(i) for i in range(wt.size()) if wt.position(i).multiplicity() < sg.order_z()]
    count = 0
    tries = 0
    while count < n_special and tries < 1000:
        tries += 1
        pos = letters[count % len(letters)]
        op = pos.special_op()
        site = op * tuple(rng.uniform(0.05, 0.95) for _ in range(3))
        site = tuple(wrap(r5(wrap(v))) for v in site)
        ss = sgtbx.site_symmetry(uc, sg, site, min_distance_sym_equiv=0.5)
        if ss.multiplicity() != pos.multiplicity():
            continue
        site = tuple(wrap(r5(v)) for v in ss.exact_site())
        el = elements[(count + 1) % len(elements)]
        aniso = rng.random() < aniso_share
        sites.append((f"{el}{len(sites) + 1}", el, site, 1.0 if rng.random() < 0.7 else round(rng.uniform(0.3, 0.9), 3),
                      random_u(ss) if aniso else None, r5(rng.uniform(0.006, 0.03)), False))
        count += 1
    count = 0
    while count < n_general:
        site = tuple(r5(rng.random()) for _ in range(3))
        if not is_general(site):
            continue
        el = elements[count % len(elements)]
        aniso = rng.random() < aniso_share
        occ = 1.0 if rng.random() < 0.75 else round(rng.uniform(0.25, 0.95), 3)
        sites.append((f"{el}{len(sites) + 1}", el, site, occ, random_u(None) if aniso else None,
                      r5(rng.uniform(0.006, 0.03)), False))
        count += 1
    # Hydrogens riding on the first light atoms of general positions: U_iso
    # 1.2 U_eq of the parent.
    parents = [s for s in sites if s[1] in ("C", "N", "O") and is_general(s[2])][: max(n_h, 0)]
    count = 0
    tries = 0
    while count < n_h and parents and tries < 100 * n_h:
        tries += 1
        p = parents[rng.randrange(len(parents))]
        ueq = adptbx.u_star_as_u_iso(uc, adptbx.u_cif_as_u_star(uc, p[4])) if p[4] else p[5]
        site = tuple(wrap(r5(v + rng.uniform(-0.03, 0.03))) for v in p[2])
        if not is_general(site):
            continue
        sites.append((f"H{len(sites) + 1}", "H", site, 1.0, None, r5(1.2 * ueq), True))
        count += 1
    return cs, sites


def single(x):
    """x as a single-precision number holds it."""
    return struct.unpack("f", struct.pack("f", x))[0]


def xray_structure(cs, sites, probe, lam, anomalous, single_positions=False):
    scatterers = flex.xray_scatterer()
    for label, el, site, occ, u_cif, u_iso, riding in sites:
        if single_positions:
            site = tuple(single(v) for v in site)
        sc = xray.scatterer(label=label, site=site, u=u_iso, occupancy=occ, scattering_type=el)
        if u_cif:
            sc.u_star = adptbx.u_cif_as_u_star(cs.unit_cell(), u_cif)
            sc.flags.set_use_u_iso(False)
            sc.flags.set_use_u_aniso(True)
        if probe == "xray":
            fp, fdp = anomalous[el.lower()]
            col = anomalous_column(lam)
            sc.fp, sc.fdp = fp[col], fdp[col]
        scatterers.append(sc)
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    xs.scattering_type_registry(table="it1992" if probe == "xray" else "neutron")
    return xs


def reference_text(spec, cs, sites, anomalous):
    (name, writer, symbol, cell, n_general, n_special, n_h, aniso_share, probe, lam, rtype, dmin, elements) = spec
    lam_used = lam if lam is not None else {"Cu K\\a": 1.54059}[rtype]
    thmax = 2 * math.degrees(math.asin(lam_used / (2 * dmin))) + 0.5
    ms = miller.build_set(cs, anomalous_flag=False, d_min=dmin)
    idx = ms.indices()
    fx = []
    xs = xray_structure(cs, sites, "xray", lam_used, anomalous, single_positions=True)
    plus = miller.set(cs, idx, anomalous_flag=True).structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    minus = miller.set(cs, -idx, anomalous_flag=True).structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    for a, b in zip(plus.data(), minus.data()):
        fx.append(math.sqrt((abs(a) ** 2 + abs(b) ** 2) / 2))
    xn = xray_structure(cs, sites, "neutron", lam_used, anomalous, single_positions=True)
    # in 10^-12 cm, as the refinement program gives them (cctbx: fm)
    fn = [abs(f) / 10 for f in ms.structure_factors_from_scatterers(xn, algorithm="direct").f_calc().data()]
    out = [f"# {name}: {len(sites)} sites, {symbol}, written by {writer}; generated by gen_check_cifs.py",
           f"probe {probe}", f"lambda {lam_used:.5f}", f"thmin {THMIN:.2f}", f"thmax {thmax:.2f}",
           f"dmin {dmin:.3f}",
           f"sites {len(sites)}", f"aniso {sum(1 for s in sites if s[4])}"]
    rotations = []
    for op in cs.space_group():
        r = op.r()
        assert r.den() == 1
        if r.num() not in rotations:
            rotations.append(r.num())
    for r in rotations:
        out.append("rot " + " ".join(str(v) for v in r))
    rows = sorted(zip(idx, ms.d_spacings().data(), fx, fn))
    for h, d, a, b in rows:
        out.append("%4d %4d %4d %9.5f %14.5f %14.5f" % (h[0], h[1], h[2], d, a, b))
    return "\n".join(out) + "\n"


def fmt(x, d):
    return f"{x:.{d}f}"


def operators(cs):
    return [op.as_xyz() for op in cs.space_group()]


def radiation_items(spec, dotted):
    probe, lam, rtype = spec[8], spec[9], spec[10]
    items = []
    if lam is not None:
        items.append(("_diffrn_radiation_wavelength.value" if dotted else "_diffrn_radiation_wavelength", f"{lam:.5f}"))
    if rtype is not None:
        items.append(("_diffrn_radiation.type" if dotted else "_diffrn_radiation_type", rtype))
    if dotted or rtype is None:
        items.append(("_diffrn_radiation.probe" if dotted else "_diffrn_radiation_probe",
                      "x-ray" if probe == "xray" else "neutron"))
    return items


def write_cctbx(spec, cs, sites):
    xs = xray_structure(cs, sites, "neutron", 1.0, {})
    block = xs.as_cif_block()
    text = "data_" + spec[0] + "\n" + str(block)
    # cctbx writes six decimals of what it holds: the values as rounded.
    lines = [f"{k} {gemmi.cif.quote(v)}" for k, v in radiation_items(spec, True)]
    return text + "\n".join(lines) + "\n"


def quoted(v):
    return gemmi.cif.quote(v)


def write_gemmi(spec, cs, sites, dotted, journal):
    name, symbol = spec[0], spec[2]
    doc = gemmi.cif.Document()
    b = doc.add_new_block(name)
    sgi = cs.space_group_info()
    uc = cs.unit_cell().parameters()
    if journal:
        b.set_pair("_audit_creation_method", quoted("by hand, as a journal keeps it"))
        b.set_pair("_chemical_formula_sum", quoted("C12 H8 N O2 S Fe"))
        b.set_pair("_symmetry_cell_setting", sgi.group().crystal_system().lower())
        b.set_pair("_symmetry_space_group_name_H-M", quoted(str(sgi)))
        loop = b.init_loop("_symmetry_equiv_", ["pos_as_xyz"])
        for op in operators(cs):
            loop.add_row([quoted(op)])
    elif name.endswith("_hall"):
        # The group named only by a Hall symbol with a change of basis
        # from P 21/c, as a program writes a setting by its reference; gemmi
        # reads it to the same operators.
        hall = symbol.split(":", 1)[1].strip()
        ops = {gemmi.Op(op).wrap().triplet() for op in operators(cs)}
        assert {op.wrap().triplet() for op in gemmi.symops_from_hall(hall)} == ops, hall
        b.set_pair("_space_group.name_Hall", quoted(hall))
    elif name.endswith("_ops"):
        loop = b.init_loop("_space_group_symop.", ["id", "operation_xyz"])
        for k, op in enumerate(operators(cs), 1):
            loop.add_row([str(k), quoted(op)])
    else:
        b.set_pair("_space_group.name_H-M_alt", quoted(str(sgi)))
        b.set_pair("_space_group.name_Hall", quoted(sgi.type().hall_symbol()))
        b.set_pair("_space_group.IT_number", str(sgi.type().number()))
    cn = ["length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"]
    for k, v in zip(cn, uc):
        b.set_pair(("_cell." if dotted else "_cell_") + k, fmt(v, 4))
    for k, v in radiation_items(spec, dotted):
        b.set_pair(k, quoted(v))
    if journal:
        b.set_pair("_diffrn_ambient_temperature", "100(2)")
        b.set_pair("_refine_ls_R_factor_gt", "0.0412")
    pre = "_atom_site." if dotted else "_atom_site_"
    loop = b.init_loop(pre, ["label", "type_symbol", "fract_x", "fract_y", "fract_z", "U_iso_or_equiv", "adp_type",
                             "occupancy", "calc_flag"])
    ucell = cs.unit_cell()
    for label, el, site, occ, u_cif, u_iso, riding in sites:
        ueq = adptbx.u_star_as_u_iso(ucell, adptbx.u_cif_as_u_star(ucell, u_cif)) if u_cif else u_iso
        loop.add_row([label, el] + [fmt(v, 5) for v in site] +
                     [fmt(ueq, 5), "Uani" if u_cif else "Uiso", fmt(occ, 3), "riding" if riding else "d"])
    pre = "_atom_site_aniso." if dotted else "_atom_site_aniso_"
    loop = b.init_loop(pre, ["label", "U_11", "U_22", "U_33", "U_12", "U_13", "U_23"])
    for label, el, site, occ, u_cif, u_iso, riding in sites:
        if u_cif:
            loop.add_row([label] + [fmt(v, 5) for v in u_cif])
    if journal:
        loop = b.init_loop("_geom_bond_", ["atom_site_label_1", "atom_site_label_2", "distance"])
        loop.add_row([sites[0][0], sites[1][0], "1.543(3)"])
    return doc.as_string()


def read_back(text, cs, sites):
    """gemmi's CIF parser must find the cell and the sites of the CIF, in
    whichever spelling it writes them (gemmi's own structure reader of this
    version takes the underscore names only)."""
    block = gemmi.cif.read_string(text).sole_block()

    def value(*tags):
        for t in tags:
            v = block.find_value(t)
            if v is not None:
                return v
        raise AssertionError("none of " + ", ".join(tags))

    cell = []
    for k in ("length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"):
        cell.append(float(value("_cell." + k, "_cell_" + k)))
    assert all(abs(a - b) < 1e-3 for a, b in zip(cell, cs.unit_cell().parameters())), cell
    for pre in ("_atom_site.", "_atom_site_"):
        table = block.find(pre, ["label", "fract_x", "fract_y", "fract_z"])
        if len(table):
            break
    assert len(table) == len(sites), (len(table), len(sites))
    for row, (label, el, site, *_rest) in zip(table, sites):
        assert row[0] == label and all(abs(float(row[i + 1]) - site[i]) < 1e-5 for i in range(3)), (row[0], label)


def main():
    anomalous = anomalous_table()
    files = {}
    for k, spec in enumerate(STRUCTURES):
        rng = random.Random(20261231 + k)
        cs, sites = build(spec, rng)
        writer = spec[1]
        if writer == "cctbx":
            text = write_cctbx(spec, cs, sites)
        else:
            text = write_gemmi(spec, cs, sites, dotted=writer == "gemmi", journal=writer == "journal")
        read_back(text, cs, sites)
        files[spec[0] + ".cif"] = text
        files[spec[0] + "_f.txt"] = reference_text(spec, cs, sites, anomalous)
    if "--check" in sys.argv:
        bad = [f for f, t in files.items() if not (HERE / f).exists() or (HERE / f).read_text() != t]
        for f in bad:
            print("differs:", f)
        sys.exit(1 if bad else 0)
    for f, t in files.items():
        (HERE / f).write_text(t)


if __name__ == "__main__":
    main()
