#!/usr/bin/python3
"""Writes element_table.cpp and element_table.log: the 108 element records.

Sources:
  symbols, weights, radii, atomic volumes, oxidation states and ionic radii:
    the library's own element table, transcribed below (GIVEN_ROWS);
  names: periodictable, first letter capitalised;
  coherent scattering length (real part) and absorption cross-section:
    cctbx.eltbx.neutron.neutron_news_1992_table (Neutron News 3 (1992) 26),
    the length shifted from fm to 10^-12 cm in decimal;
  incoherent cross-section: periodictable <El>.neutron.incoherent;
  boron-11 (BS) and deuterium (D): periodictable's B-11 and H-2 records for
    the neutron fields, and B-11's mass for the weight of BS;
  elements that the 1992 table holds as isotopes only and cctbx lacks:
    periodictable's isotope record of the same isotope.
The given neutron values of the library's table (GIVEN_NEUTRON) override the
sources; every difference is logged.
Run with /usr/bin/python3 (python3-cctbx, python3-periodictable, numpy).
"""
import sys

import periodictable as pt
from cctbx.eltbx import neutron

sys.dont_write_bytecode = True  # keep the source folder clean
from gen_common import BANNER, Log, cpp, f32, f32_exact, f32_of_float, out_dir, same, shift_decimal, shortest, write

# Record, symbol, weight, covalent radius, van der Waals radius, atomic volume,
# (oxidation state, ionic radius) slots in stored order.
GIVEN_ROWS = [
    (  1, "H", "1.00797", "0.32", "1.33", "14.1", [(-1, "2.08"), (1, "0")]),
    (  2, "HE", "4.0026", "0.93", "1.5", "31.8", []),
    (  3, "LI", "6.941", "1.23", "1.78", "13.1", [(1, "0.6")]),
    (  4, "BE", "9.01218", "0.9", "1.45", "5", [(2, "0.31")]),
    (  5, "B", "10.81", "0.82", "1.93", "4.6", [(3, "0.2")]),
    (  6, "C", "12.011", "0.77", "1.7", "5.3", [(2, "2.6"), (-4, "0.15"), (4, "0")]),
    (  7, "N", "14.0067", "0.75", "1.7", "17.3", [(2, "0"), (-3, "1.71"), (3, "0"), (4, "0"), (5, "0.11")]),
    (  8, "O", "15.9994", "0.73", "1.5", "14", [(-2, "1.4"), (6, "0.09")]),
    (  9, "F", "18.9984", "0.72", "1.47", "17.1", [(-1, "1.36"), (7, "0.07")]),
    ( 10, "NE", "20.179", "0.71", "1.5", "16.8", []),
    ( 11, "NA", "22.9898", "1.54", "2.07", "23.7", [(1, "0.95")]),
    ( 12, "MG", "24.305", "1.36", "2.2", "14", [(2, "0.65")]),
    ( 13, "AL", "26.9815", "1.18", "2.45", "10", [(3, "0.5")]),
    ( 14, "SI", "28.086", "1.31", "2.3", "12.1", [(-1, "2.71"), (4, "0.41")]),
    ( 15, "P", "30.9738", "1.06", "2.15", "17", [(-3, "2.12"), (3, "0"), (4, "0"), (5, "0.34")]),
    ( 16, "S", "32.06", "1.02", "1.74", "15.5", [(-2, "1.84"), (2, "0.29"), (4, "0"), (6, "0")]),
    ( 17, "CL", "35.453", "0.99", "1.76", "18.7", [(-1, "1.81"), (1, "0"), (3, "0"), (5, "0"), (7, "0.26")]),
    ( 18, "AR", "39.948", "0.98", "2", "24.2", []),
    ( 19, "K", "39.098", "2.03", "2.43", "45.3", [(1, "1.33")]),
    ( 20, "CA", "40.08", "1.74", "2.09", "29.9", [(2, "0.99")]),
    ( 21, "SC", "44.9559", "1.44", "2.54", "15", [(3, "0.81")]),
    ( 22, "TI", "47.867", "1.32", "2.57", "10.6", [(2, "0.9"), (4, "0.68")]),
    ( 23, "V", "50.9414", "1.32", "2.43", "8.3", [(2, "0"), (3, "0.74"), (4, "0"), (5, "0.59")]),
    ( 24, "CR", "51.996", "1.18", "2.45", "7.2", [(2, "0"), (3, "0.69"), (6, "0.52")]),
    ( 25, "MN", "54.938", "1.17", "2.45", "7.4", [(2, "0.8"), (3, "0.72"), (4, "0.53"), (6, "0.46"), (7, "0.46")]),
    ( 26, "FE", "55.847", "1.17", "2.44", "7.1", [(2, "0.76"), (3, "0.64")]),
    ( 27, "CO", "58.9332", "1.16", "2.43", "6.7", [(2, "0.74"), (3, "0.63")]),
    ( 28, "NI", "58.7", "1.16", "2.6", "6.6", [(2, "0.74"), (3, "0.63")]),
    ( 29, "CU", "63.546", "1.17", "2.62", "7.1", [(1, "0.96"), (2, "0.69")]),
    ( 30, "ZN", "65.38", "1.25", "2.55", "9.2", [(2, "0.74")]),
    ( 31, "GA", "69.72", "1.26", "2.32", "11.8", [(1, "1.13"), (3, "0.62")]),
    ( 32, "GE", "72.59", "1.22", "2.27", "13.6", [(2, "0.93"), (4, "0.53")]),
    ( 33, "AS", "74.9216", "1.2", "2.11", "13.1", [(-3, "2.22"), (3, "0"), (5, "0.47")]),
    ( 34, "SE", "78.96", "1.16", "2.32", "16.5", [(-2, "1.98"), (2, "0"), (4, "0"), (6, "0.42")]),
    ( 35, "BR", "79.904", "1.14", "1.85", "23.5", [(-1, "1.95"), (1, "0"), (3, "0"), (5, "0"), (7, "0.39")]),
    ( 36, "KR", "83.8", "1.12", "2.5", "32.2", []),
    ( 37, "RB", "85.4678", "2.16", "2.57", "55.9", [(1, "1.48")]),
    ( 38, "SR", "87.62", "1.91", "2.22", "33.7", [(2, "1.13")]),
    ( 39, "Y", "88.9059", "1.62", "2.88", "19.8", [(3, "0.93")]),
    ( 40, "ZR", "91.22", "1.45", "2.66", "14.1", [(4, "0.8")]),
    ( 41, "NB", "92.9064", "1.34", "2.58", "10.8", [(3, "0.7"), (5, "0")]),
    ( 42, "MO", "95.94", "1.3", "2.57", "9.4", [(2, "0"), (3, "0"), (4, "0.68"), (5, "0"), (6, "0.62")]),
    ( 43, "TC", "97", "1.27", "2.45", "0", [(7, "0")]),
    ( 44, "RU", "101.07", "1.25", "2.5", "8.3", [(2, "0"), (3, "0.69"), (4, "0.67"), (6, "0"), (8, "0")]),
    ( 45, "RH", "102.906", "1.25", "2.55", "8.3", [(2, "0.86"), (3, "0"), (4, "0")]),
    ( 46, "PD", "106.4", "1.28", "2.6", "8.9", [(2, "0.86"), (4, "0")]),
    ( 47, "AG", "107.868", "1.34", "2.69", "10.3", [(1, "1.26")]),
    ( 48, "CD", "112.4", "1.48", "2.79", "13.1", [(2, "0.97")]),
    ( 49, "IN", "114.82", "1.44", "2.73", "15.7", [(1, "1.32"), (3, "0.81")]),
    ( 50, "SN", "118.69", "1.41", "2.56", "16.3", [(2, "1.12"), (4, "0.71")]),
    ( 51, "SB", "121.75", "1.4", "2.56", "18.4", [(-3, "2.45"), (3, "0"), (5, "0.62")]),
    ( 52, "TE", "127.6", "1.36", "2.57", "20.5", [(-2, "2.21"), (2, "0"), (4, "0"), (6, "0.56")]),
    ( 53, "I", "126.904", "1.33", "1.98", "25.7", [(-1, "2.16"), (1, "0"), (3, "0"), (5, "0"), (7, "0.5")]),
    ( 54, "XE", "131.3", "1.31", "2.5", "42.9", []),
    ( 55, "CS", "132.905", "2.35", "2.77", "70", [(1, "1.69")]),
    ( 56, "BA", "137.34", "1.98", "2.44", "39", [(2, "1.35")]),
    ( 57, "LA", "138.905", "1.69", "2.97", "22.5", [(3, "1.15")]),
    ( 58, "CE", "140.12", "1.65", "2.93", "21", [(3, "1.11"), (4, "1.01")]),
    ( 59, "PR", "140.908", "1.65", "2.92", "20.8", [(3, "1.09"), (4, "0.92")]),
    ( 60, "ND", "144.24", "1.64", "2.91", "20.6", [(3, "1.08")]),
    ( 61, "PM", "145", "1.63", "2.9", "0", [(3, "1.06")]),
    ( 62, "SM", "150.4", "1.62", "2.9", "19.9", [(2, "0"), (3, "1.04")]),
    ( 63, "EU", "151.96", "1.85", "2.9", "28.9", [(2, "1.12"), (3, "0")]),
    ( 64, "GD", "157.25", "1.61", "2.89", "19.9", [(3, "1.02")]),
    ( 65, "TB", "158.925", "1.59", "2.86", "19.2", [(3, "1"), (4, "0")]),
    ( 66, "DY", "162.5", "1.59", "2.85", "19", [(3, "0.99")]),
    ( 67, "HO", "164.93", "1.58", "2.84", "18.7", [(3, "0.97")]),
    ( 68, "ER", "167.26", "1.57", "2.83", "18.4", [(3, "0.96")]),
    ( 69, "TM", "168.934", "1.56", "2.82", "18.1", [(2, "0"), (3, "0.95")]),
    ( 70, "YB", "173.04", "0", "3.04", "24.8", [(2, "1.13"), (3, "0.94")]),
    ( 71, "LU", "174.97", "1.56", "2.82", "17.8", [(3, "0.93")]),
    ( 72, "HF", "178.49", "1.44", "2.67", "13.6", [(4, "0.81")]),
    ( 73, "TA", "180.948", "1.44", "2.53", "10.9", [(5, "0.73")]),
    ( 74, "W", "183.85", "1.3", "2.47", "9.5", [(2, "0"), (3, "0"), (4, "0.68"), (5, "0"), (6, "0.64")]),
    ( 75, "RE", "186.207", "1.28", "2.45", "8.8", [(1, "0"), (2, "0"), (4, "0"), (6, "0"), (7, "0")]),
    ( 76, "OS", "190.2", "1.26", "2.47", "8.4", [(2, "0"), (3, "0"), (4, "0.69"), (6, "0"), (8, "0")]),
    ( 77, "IR", "192.22", "1.27", "2.42", "8.5", [(2, "0"), (3, "0"), (4, "0.66"), (6, "0")]),
    ( 78, "PT", "195.09", "1.3", "2.6", "9.1", [(2, "0.96"), (4, "0")]),
    ( 79, "AU", "196.966", "1.34", "2.6", "10.2", [(1, "1.37"), (3, "0")]),
    ( 80, "HG", "200.59", "1.49", "2.8", "14.8", [(2, "1.1")]),
    ( 81, "TL", "204.37", "1.48", "2.65", "17.2", [(1, "1.4"), (3, "0.95")]),
    ( 82, "PB", "207.2", "1.47", "2.64", "18.3", [(2, "1.2"), (4, "0.84")]),
    ( 83, "BI", "208.98", "1.46", "2.64", "21.3", [(3, "1.2"), (5, "0.74")]),
    ( 84, "PO", "209", "1.46", "2.6", "22.7", [(2, "0"), (4, "0")]),
    ( 85, "AT", "210", "0", "2.6", "0", [(-1, "0"), (1, "0"), (3, "0"), (5, "0"), (7, "0")]),
    ( 86, "RN", "222", "0", "2.6", "0", []),
    ( 87, "FR", "223", "0", "3", "0", [(1, "1.76")]),
    ( 88, "RA", "226.025", "0", "3", "45", [(2, "1.4")]),
    ( 89, "AC", "227", "0", "2.98", "0", [(3, "1.18")]),
    ( 90, "TH", "232.038", "1.65", "2.89", "19.9", [(3, "1.14"), (4, "0.95")]),
    ( 91, "PA", "231.036", "0", "2.71", "15", [(3, "1.12"), (4, "0.98"), (5, "0")]),
    ( 92, "U", "238.029", "1.42", "2.68", "12.5", [(3, "1.11"), (4, "0.97"), (5, "0"), (6, "0")]),
    ( 93, "NP", "237.048", "0", "2.65", "21.1", [(3, "1.09"), (4, "0.95"), (5, "0"), (6, "0")]),
    ( 94, "PU", "244", "0", "2.43", "0", [(3, "1.07"), (4, "0.93"), (5, "0"), (6, "0")]),
    ( 95, "AM", "243", "0", "2.61", "20.8", [(3, "1.06"), (4, "0.92"), (5, "0"), (6, "0")]),
    ( 96, "CM", "247", "0", "2.6", "0", [(3, "0")]),
    ( 97, "BK", "247", "0", "2.6", "0", [(3, "0"), (4, "0")]),
    ( 98, "CF", "251", "0", "2.6", "0", [(3, "0")]),
    ( 99, "ES", "254", "0", "0", "0", []),
    (100, "FM", "257", "0", "0", "0", []),
    (101, "MD", "258", "0", "0", "0", []),
    (102, "NO", "255", "0", "0", "0", []),
    (103, "LR", "260", "0", "0", "0", []),
    (104, "KU", "261", "0", "0", "0", [(4, "0")]),
    (105, "HA", "262", "0", "0", "0", []),
    (106, "BS", "10.81", "0.82", "1.93", "4.6", [(3, "0.2")]),
    (107, "ZE", "0", "0.82", "1.93", "4.6", []),
    (108, "D", "2.00797", "0.32", "1.33", "14.1", [(-1, "2.08"), (1, "0")]),
]

# Weights that the table above prints to six digits, held to seven.
LONG_WEIGHTS = {"RA": "226.0254", "NP": "237.0482"}

# Deuterium's weight is its atomic mass, not hydrogen's weight plus one.
DEUTERIUM_WEIGHT = "2.0141"

GIVEN_NAMES = {
    1: "Hydrogen", 7: "Nitrogen", 13: "Aluminum", 16: "Sulfur", 25: "Manganese", 26: "Iron",
    55: "Cesium", 59: "Praseodymium", 62: "Samarium", 70: "Ytterbium", 84: "Polonium",
    91: "Protactinium", 104: "", 105: "",
}
SPECIAL_NAMES = {106: "Boron-11", 107: "Zero-scatter", 108: "Deuterium"}

# Given neutron fields: scattering length (10^-12 cm), incoherent and
# absorption cross-sections (barn); None where the table gives no value.
GIVEN_NEUTRON = {
    "H": ("-0.3739", "80.26", "0.3326"),
    "N": ("0.936", "0.5", "1.9"),
    "MN": ("-0.373", "0.4", "13.3"),
    "FE": ("0.945", "0.4", "2.56"),
    "SM": ("0.8", "39", "5922"),
    "YB": ("1.243", "4", "34.8"),
    "PO": ("0", "0", "0"),
    "KU": ("0", "0", "0"),
    "HA": ("0", "0", "0"),
    "CR": (None, "1.837", None),
    "GE": (None, "0.17", None),
    "BI": (None, None, "0.034"),
    "BS": ("0.665", "1.7", "767"),
    "ZE": ("0", "0", "0"),
    "D": ("0.6671", "0", "0"),
}

# Given values that are not taken: the source value is kept and the reason logged.
MENDED_NEUTRON = {
    ("SM", 0): "ten times the published 0.80 fm; the table's own rule (fm / 10) gives 0.08",
    ("BS", 1): "natural boron's; the isotope's from periodictable B-11",
    ("BS", 2): "natural boron's (boron-10 absorbs); the isotope's from periodictable B-11",
    ("D", 1): "none given; the isotope's from periodictable H-2",
    ("D", 2): "none given; the isotope's from periodictable H-2",
}

NO_NEUTRON_DATA = ["PO", "AT", "RN", "FR", "AC", "BK", "CF", "ES", "FM", "MD", "NO", "LR", "KU", "HA"]
ISOTOPE_ONLY = {"RA": 226, "PA": 231, "NP": 237, "AM": 243, "CM": 244}
MISSING = {"PU": 238}

FIELDS = ("Scattering_Length", "Incoherent_Xs", "Absorption_Xs")


def check_given_rows():
    assert len(GIVEN_ROWS) == 108
    seen = set()
    for i, (rec, sym, *_rest, slots) in enumerate(GIVEN_ROWS, 1):
        assert rec == i and sym not in seen and 1 <= len(sym) <= 2 and sym.isupper(), (rec, sym)
        seen.add(sym)
        states = [s for s, _ in slots]
        assert len(slots) <= 5 and 0 not in states and len(set(states)) == len(states), sym
        if i <= 103:
            assert pt.elements[i].symbol.upper() == sym, sym
    assert [r[1] for r in GIVEN_ROWS[105:]] == ["BS", "ZE", "D"]


def name_of(rec, log):
    if rec in SPECIAL_NAMES:
        return SPECIAL_NAMES[rec]
    if rec in (104, 105):
        return ""
    name = pt.elements[rec].name
    name = name[0].upper() + name[1:]
    assert len(name) <= 12, name
    if rec in GIVEN_NAMES:
        assert name == GIVEN_NAMES[rec], (rec, name)
    return name


def cctbx_fields(sym):
    t = neutron.neutron_news_1992_table(sym, True)
    assert t.label() == sym, (sym, t.label())
    b = t.bound_coh_scatt_length()
    return shift_decimal(f32_exact(b.real), -1), f32_exact(t.abs_cross_sect())


def source_neutron(rec, sym, log):
    """(b, incoherent, absorption) as float32 and a text naming the source."""
    zero = (f32("0"),) * 3
    if sym in NO_NEUTRON_DATA:
        return zero, "no published value"
    if sym in MISSING:
        log(f"missing: {sym} neutron fields: {pt.elements[rec].symbol}-{MISSING[sym]} is in neither source; 0 stored")
        return zero, "missing"
    el = pt.elements[rec]
    if sym in ISOTOPE_ONLY:
        iso = el[ISOTOPE_ONLY[sym]]
        n = iso.neutron
        vals = (shift_decimal(f32_of_float(n.b_c), -1), f32_of_float(n.incoherent), f32_of_float(n.absorption))
        log(f"second source: {sym} neutron fields from periodictable {el.symbol}-{ISOTOPE_ONLY[sym]}: "
            + ", ".join(shortest(v) for v in vals))
        return vals, "periodictable isotope"
    b, absorption = cctbx_fields(el.symbol)
    return (b, f32_of_float(el.neutron.incoherent), absorption), "cctbx/periodictable"


def neutron_fields(rec, sym, log):
    if sym == "BS":
        n = pt.B[11].neutron
        src = (shift_decimal(f32_of_float(n.b_c), -1), f32_of_float(n.incoherent), f32_of_float(n.absorption))
        log("second source: BS neutron fields from periodictable B-11: " + ", ".join(shortest(v) for v in src))
    elif sym == "ZE":
        src = (f32("0"),) * 3
    elif sym == "D":
        n = pt.H[2].neutron
        src = (cctbx_fields("D")[0], f32_of_float(n.incoherent), f32_of_float(n.absorption))
        log(f"second source: D cross-sections from periodictable H-2: {shortest(src[1])}, {shortest(src[2])}")
    else:
        src, _ = source_neutron(rec, sym, log)
    out = list(src)
    given = GIVEN_NEUTRON.get(sym)
    if given:
        for k, g in enumerate(given):
            if g is None or same(f32(g), src[k]):
                continue
            if (sym, k) in MENDED_NEUTRON:
                log(f"mended: {sym} {FIELDS[k]}: given {g}, source {shortest(src[k])} kept: "
                    + MENDED_NEUTRON[(sym, k)])
            else:
                log(f"override: {sym} {FIELDS[k]}: given {g}, source {shortest(src[k])}; given kept")
                out[k] = f32(g)
    return out


def row_text(rec, sym, name, z, weight, cov, waals, vol, slots, neut):
    states = [s for s, _ in slots] + [0] * (5 - len(slots))
    radii = [f32(r) for _, r in slots] + [f32("0")] * (5 - len(slots))
    label = sym.capitalize()
    return ("  /*%-2s*/ {%-5s %-15s %3d, %s, %s, %s, %s, {%s}, {%s}, %s, %s, %s},  // %3d\n" % (
        label, f'"{sym}",', f'"{name}",', z, cpp(weight), cpp(f32(cov)), cpp(f32(waals)), cpp(f32(vol)),
        ", ".join(str(s) for s in states), ", ".join(cpp(r) for r in radii),
        cpp(neut[0]), cpp(neut[1]), cpp(neut[2]), rec))


def main():
    log = Log()
    check_given_rows()
    lines = []
    for rec, sym, weight, cov, waals, vol, slots in GIVEN_ROWS:
        z = {106: 5, 107: 1, 108: 1}.get(rec, rec)
        w = f32(weight)
        if sym in LONG_WEIGHTS:
            log(f"weight: {sym} Atomic_Weight: table prints {weight}, stored the isotope's {LONG_WEIGHTS[sym]}")
            w = f32(LONG_WEIGHTS[sym])
        if sym == "D":
            log(f"mended: D Atomic_Weight: given {weight} (hydrogen's weight plus one), stored {DEUTERIUM_WEIGHT}")
            w = f32(DEUTERIUM_WEIGHT)
        if sym == "BS":
            w = f32_of_float(pt.B[11].mass)
            log(f"mended: BS Atomic_Weight: given {weight} (natural boron's), stored {shortest(w)} "
                "from periodictable B-11")
        neut = neutron_fields(rec, sym, log)
        lines.append(row_text(rec, sym, name_of(rec, log), z, w, cov, waals, vol, slots, neut))
    text = BANNER.format(script="data/gen_element_table.py",
                         sources=" from its transcribed table, cctbx\n// (Neutron News 3 (1992) 26) and periodictable")
    text += (
        '#include "library/structure/data/chem_tables_rows.h"\n\n'
        "#include <iterator>\n\n"
        "namespace qv::chem_tables::data {\n\n"
        "// Symbol, name, Z, weight, covalent and van der Waals radii, atomic volume,\n"
        "// oxidation states, ionic radii, scattering length, incoherent and\n"
        "// absorption cross-sections; record number at the end of the line.\n"
        "const Element_Row element_rows[n_elements] = {\n")
    text += "".join(lines)
    text += ("};\n"
             "static_assert(std::size(element_rows) == n_elements);\n\n"
             "}  // namespace chem_tables::data\n")
    out = out_dir(sys.argv)
    write(f"{out}/element_table.cpp", text)
    write(f"{out}/element_table.log", log.text())


if __name__ == "__main__":
    main()
