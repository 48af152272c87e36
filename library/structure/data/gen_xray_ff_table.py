#!/usr/bin/python3
"""Writes xray_ff_table.cpp and xray_ff_table.log: the 214 X-ray form-factor
entries f(s) = sum a_i exp(-b_i s^2) + c.

Entries 1-211: cctbx.eltbx.xray_scattering.it1992_iterator() in its order
(International Tables Vol. C, Table 6.1.1.4), without "Hiso" and "O2-", the
labels written as lower-case keys ("Fe3+" -> "fe+3", "Cval" -> "cv").
Entries 212-214: the library's own o-2, ze and d. The library's given entries
override the source; every difference is logged.
Z follows from the element (periodictable).
Run with /usr/bin/python3 (python3-cctbx, python3-periodictable, numpy).
"""
import re
import sys

import periodictable as pt
from cctbx.eltbx import xray_scattering

sys.dont_write_bytecode = True  # keep the source folder clean
from gen_common import BANNER, Log, cpp, f32, f32_exact, out_dir, same, shortest, write

SKIPPED = ("Hiso", "O2-")
VALENCE = {"Cval": "cv", "Sival": "siv"}

KEYS = """h h-1 he li li+1 be be+2 b c cv n o o-1 f f-1 ne na na+1 mg mg+2 al al+3 si siv si+4 p s
cl cl-1 ar k k+1 ca ca+2 sc sc+3 ti ti+2 ti+3 ti+4 v v+2 v+3 v+5 cr cr+2 cr+3 mn mn+2 mn+3 mn+4
fe fe+2 fe+3 co co+2 co+3 ni ni+2 ni+3 cu cu+1 cu+2 zn zn+2 ga ga+3 ge ge+4 as se br br-1 kr rb
rb+1 sr sr+2 y y+3 zr zr+4 nb nb+3 nb+5 mo mo+3 mo+5 mo+6 tc ru ru+3 ru+4 rh rh+3 rh+4 pd pd+2
pd+4 ag ag+1 ag+2 cd cd+2 in in+3 sn sn+2 sn+4 sb sb+3 sb+5 te i i-1 xe cs cs+1 ba ba+2 la la+3
ce ce+3 ce+4 pr pr+3 pr+4 nd nd+3 pm pm+3 sm sm+3 eu eu+2 eu+3 gd gd+3 tb tb+3 dy dy+3 ho ho+3
er er+3 tm tm+3 yb yb+2 yb+3 lu lu+3 hf hf+4 ta ta+5 w w+6 re os os+4 ir ir+3 ir+4 pt pt+2 pt+4
au au+1 au+3 hg hg+1 hg+2 tl tl+1 tl+3 pb pb+2 pb+4 bi bi+3 bi+5 po at rn fr ra ra+2 ac ac+3 th
th+4 pa u u+3 u+4 u+6 np np+3 np+4 np+6 pu pu+3 pu+4 pu+6 am cm bk cf o-2 ze d""".split()

# Given entries: key, Z, a1..a4, b1..b4, c.
GIVEN = [
    (1, "h", 1, "0.493002 0.322912 0.140191 0.04081", "10.5109 26.1257 3.14236 57.7997", "0.003038"),
    (10, "cv", 6, "2.26069 1.56165 1.05075 0.839259", "22.6907 0.656665 9.75618 55.5949", "0.286977"),
    (13, "o-1", 8, "4.1916 1.63969 1.52673 -20.307", "12.8573 4.17236 47.0179 -0.01404", "21.9412"),
    (34, "ca+2", 20, "15.6348 7.9518 8.4372 0.8537", "-0.0074 0.6089 10.3116 25.9905", "-14.875"),
    (52, "fe", 26, "11.7695 7.3573 3.5222 2.3045", "4.7611 0.3072 15.3535 76.8805", "1.0369"),
    (54, "fe+3", 26, "11.1764 7.3863 3.3948 0.0724", "4.6147 0.3005 11.6729 38.5566", "0.9707"),
    (89, "mo+6", 42, "17.8871 11.175 6.57891 0", "1.03649 8.48061 0.058881 0", "0.344941"),
    (211, "cf", 98, "36.9185 25.1995 18.3317 4.24391", "0.437533 3.00775 12.4044 83.7881", "13.2674"),
    (212, "o-2", 8, "4.758 3.637 0 0", "7.831 30.05 0 0", "1.594"),
    (213, "ze", 1, "0 0 0 0", "0 0 0 0", "0"),
    (214, "d", 1, "0.493002 0.322912 0.140191 0.04081", "10.5109 26.1257 3.14236 57.7997", "0.003038"),
]

THREE_TERM = ["mo+6", "pd+2", "ag+2", "cd+2", "in+3", "sb+5"]


def key_of(label):
    if label in VALENCE:
        return VALENCE[label]
    m = re.fullmatch(r"([A-Z][a-z]?)(?:(\d)([+-]))?", label)
    if not m:
        raise ValueError(f"unexpected label {label!r}")
    sym, q, sign = m.groups()
    return sym.lower() + (sign + q if q else "")


def element_of(key):
    sym = re.match(r"[a-z]+", key).group(0)
    return sym[:-1] if key in VALENCE.values() else sym


def charge_of(key):
    m = re.fullmatch(r"[a-z]+([+-]\d)?", key)
    return int(m.group(1)) if m.group(1) else 0


def source_entries():
    out = []
    for e in xray_scattering.it1992_iterator():
        label = e.label()
        if label in SKIPPED:
            continue
        g = e.fetch()
        a = [f32_exact(x) for x in g.array_of_a()]
        b = [f32_exact(x) for x in g.array_of_b()]
        assert len(a) == 4 and len(b) == 4, label
        out.append([key_of(label), a, b, f32_exact(g.c()), label])
    return out


def main():
    log = Log()
    assert len(KEYS) == 214 and len(set(KEYS)) == 214
    entries = source_entries()
    assert [e[0] for e in entries] == KEYS[:211], "source order differs from the key list"
    # Z follows from the element of the key.
    by_symbol = {el.symbol.lower(): el.number for el in pt.elements if el.number >= 1}
    rows = [[key, by_symbol[element_of(key)], a, b, c] for key, a, b, c, _ in entries]
    for entry, key, z, a, b, c in GIVEN:
        av = [f32(x) for x in a.split()]
        bv = [f32(x) for x in b.split()]
        cv = f32(c)
        if entry <= 211:
            row = rows[entry - 1]
            assert row[0] == key and row[1] == z, (entry, key)
            for name, got, want in [(f"a{i+1}", row[2][i], av[i]) for i in range(4)] + \
                                   [(f"b{i+1}", row[3][i], bv[i]) for i in range(4)] + [("c", row[4], cv)]:
                if not same(got, want):
                    log(f"override: {key} {name}: given {shortest(want)}, source {shortest(got)}; given kept")
            row[2], row[3], row[4] = av, bv, cv
        else:
            assert KEYS[entry - 1] == key
            rows.append([key, z, av, bv, cv])
    assert [r[0] for r in rows] == KEYS
    # Checks that need no source: charge balance at s = 0 and the odd entries.
    for key, z, a, b, c in rows[:211]:
        f0 = sum(float(x) for x in a) + float(c)
        assert abs(f0 - (z - charge_of(key))) < 0.06, (key, f0)
    negative = [r[0] for r in rows if any(float(x) < 0 for x in r[2] + r[3] + [r[4]])]
    three = [r[0] for r in rows[:211] if float(r[2][3]) == 0 and float(r[3][3]) == 0]
    assert len(negative) == 25, negative
    assert three == THREE_TERM, three
    log(f"{len(GIVEN)} given entries checked; entries with a negative coefficient: {len(negative)}")

    lines = []
    for i, (key, z, a, b, c) in enumerate(rows, 1):
        lines.append("  {%-7s %2d, {%s}, {%s}, %s},  // %3d\n" % (
            f'"{key}",', z, ", ".join(cpp(x) for x in a), ", ".join(cpp(x) for x in b), cpp(c), i))
    text = BANNER.format(script="data/gen_xray_ff_table.py",
                         sources=" from cctbx it1992 (International Tables\n// Vol. C, Table 6.1.1.4) and its given entries")
    text += (
        '#include "library/structure/data/chem_tables_rows.h"\n\n'
        "#include <iterator>\n\n"
        "namespace qv::chem_tables::data {\n\n"
        "// Key, Z, a1..a4 (electrons), b1..b4 (angstrom^2), c (electrons); entry at the end.\n"
        "const Xray_FF_Row xray_ff_rows[n_xray_ff] = {\n")
    text += "".join(lines)
    text += ("};\n"
             "static_assert(std::size(xray_ff_rows) == n_xray_ff);\n\n"
             "}  // namespace chem_tables::data\n")
    out = out_dir(sys.argv)
    write(f"{out}/xray_ff_table.cpp", text)
    write(f"{out}/xray_ff_table.log", log.text())


if __name__ == "__main__":
    main()
