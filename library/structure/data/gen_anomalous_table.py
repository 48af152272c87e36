#!/usr/bin/python3
"""Writes anomalous_table.cpp and anomalous_table.log: f' and f'' of the
elements H to Bk and of the zero scatterer at the K-alpha1 lines of Cr, Fe,
Cu, Mo and Ag.

Source: cctbx.eltbx.sasaki (Sasaki (1989), KEK Report 88-14, a Cromer-Liberman
compilation), interpolated at the K-alpha1 wavelengths and rounded to three
decimals. The library's twelve given entries (from International Tables for
X-ray Crystallography Vol. IV, Table 2.3.1) override it, with every difference
logged. An element that Sasaki lacks keeps zeros and is marked unsourced.
Run with /usr/bin/python3 (python3-cctbx, python3-periodictable, numpy).
"""
import sys

import periodictable as pt
from cctbx.eltbx import sasaki

sys.dont_write_bytecode = True  # keep the source folder clean
from gen_common import BANNER, Log, cpp, f32, f32_exact, out_dir, rounded, same, shortest, write

# K-alpha1 of Cr, Fe, Cu, Mo, Ag in angstrom, as the tube-wavelength table holds them.
KALPHA1 = ["2.28988", "1.93631", "1.54059", "0.70932", "0.55942"]
COLUMNS = ["Cr", "Fe", "Cu", "Mo", "Ag"]

# Given entries: f' then f'' at the five columns.
GIVEN = {
    1: ("0 0 0 0 0", "0 0 0 0 0"),
    2: ("0 0 0 0 0", "0 0 0 0 0"),
    3: ("0.002 0.002 0.001 0 0", "0.001 0.001 0 0 0"),
    6: ("0.035 0.026 0.017 0.002 0", "0.021 0.015 0.009 0.002 0.001"),
    23: ("-3.841 -0.896 0.035 0.267 0.194", "0.459 3.07 2.11 0.53 0.338"),
    26: ("-1.339 -2.095 -1.179 0.301 0.244", "0.764 0.566 3.204 0.845 0.545"),
    29: ("-0.795 -1.129 -2.019 0.263 0.265", "1.196 0.888 0.589 1.266 0.826"),
    40: ("0.007 -0.061 -0.314 -2.965 -0.639", "4.422 3.329 2.245 0.56 2.63"),
    44: ("-0.27 -0.039 -0.105 -1.42 -5.524", "6.406 4.854 3.296 0.836 3.651"),
    92: ("-10.93 -7.126 -5.359 -10.673 -6.735", "23.121 18.879 13.409 9.654 10.637"),
    97: ("-14.827 -10.539 -6.498 -7.99 -7.485", "26.801 21.942 16.317 4.908 7.931"),
    98: ("0 0 0 0 0", "0 0 0 0 0"),
}


def sasaki_row(symbol):
    """(f', f'') lists of float32, or None when Sasaki has no such element."""
    try:
        t = sasaki.table(symbol, True)
    except ValueError:
        return None
    assert t.label() == symbol and t.atomic_number() == getattr(pt, symbol).number, symbol
    fp, fpp = [], []
    for lam in KALPHA1:
        v = t.at_angstrom(float(lam))
        assert v.is_valid_fp() and v.is_valid_fdp(), (symbol, lam)
        fp.append(rounded(f32_exact(v.fp()), 3))
        fpp.append(rounded(f32_exact(v.fdp()), 3))
    return fp, fpp


def main():
    log = Log()
    rows = []
    unsourced = []
    for n in range(1, 99):
        key = "ze" if n == 98 else pt.elements[n].symbol.lower()
        src = None if n == 98 else sasaki_row(pt.elements[n].symbol)
        if n in GIVEN:
            fp = [f32(x) for x in GIVEN[n][0].split()]
            fpp = [f32(x) for x in GIVEN[n][1].split()]
            if src is None:
                log(f"given: {key}: no Sasaki values; given entry stored")
            else:
                diffs = []
                for part, want, got in (("f'", fp, src[0]), ("f''", fpp, src[1])):
                    for k in range(5):
                        if not same(want[k], got[k]):
                            d = float(want[k]) - float(got[k])
                            diffs.append(f"{part} {COLUMNS[k]} {shortest(want[k])} (Sasaki {shortest(got[k])}, {d:+.3f})")
                log(f"given: {key}: " + ("; ".join(diffs) if diffs else "equals Sasaki") )
            rows.append((key, fp, fpp, True))
        elif src is None:
            unsourced.append(key)
            rows.append((key, [f32("0")] * 5, [f32("0")] * 5, False))
        else:
            rows.append((key, src[0], src[1], True))
    sourced = [r[0] for r in rows if r[3] and r[0] not in [rows[n - 1][0] for n in GIVEN]]
    log(f"Sasaki rows ({len(sourced)}): " + " ".join(sourced))
    log(f"given rows ({len(GIVEN)}): " + " ".join(rows[n - 1][0] for n in sorted(GIVEN)))
    log(f"unsourced rows, zeros ({len(unsourced)}): " + " ".join(unsourced))

    lines = []
    for i, (key, fp, fpp, ok) in enumerate(rows, 1):
        lines.append("  {%-5s {%s}, {%s}, %s},  // %2d\n" % (
            f'"{key}",', ", ".join(cpp(x) for x in fp), ", ".join(cpp(x) for x in fpp),
            "true" if ok else "false", i))
    text = BANNER.format(script="data/gen_anomalous_table.py",
                         sources=" from cctbx sasaki (Sasaki 1989)\n// and its given entries")
    text += (
        '#include "library/structure/data/chem_tables_rows.h"\n\n'
        "#include <iterator>\n\n"
        "namespace qv::chem_tables::data {\n\n"
        "// Key, f' then f'' (electrons) at Cr, Fe, Cu, Mo, Ag K-alpha1, sourced; entry at the end.\n"
        "const Anomalous_Row anomalous_rows[n_anomalous] = {\n")
    text += "".join(lines)
    text += ("};\n"
             "static_assert(std::size(anomalous_rows) == n_anomalous);\n\n"
             "}  // namespace chem_tables::data\n")
    out = out_dir(sys.argv)
    write(f"{out}/anomalous_table.cpp", text)
    write(f"{out}/anomalous_table.log", log.text())


if __name__ == "__main__":
    main()
