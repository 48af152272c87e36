#!/usr/bin/python3
"""Writes magff_tables.cpp and magff_tables.log: the <j0>, <j2>, <j4> and <j6>
magnetic form-factor coefficients A, a, B, b, C, c, D.

Source: periodictable <El>.magnetic_ff[charge].j0/.j2/.j4/.j6 (International
Tables Vol. C, section 4.4.5), rounded to the printed decimals: four, three in
the exponents of <j2>, <j4> and <j6> (the rounding leaves every float32 as it
is), and its "J" coefficients for the "J" rows. The library's given rows (the
"J" rows, "MO1 ", "MXX1", "MXX2", the Mn5 and Pr3 rows and some others)
override it, with every difference logged.
Run with /usr/bin/python3 (python3-periodictable, numpy).
"""
import re
import sys

import periodictable as pt

sys.dont_write_bytecode = True  # keep the source folder clean
from gen_common import BANNER, Log, cpp, f32, f32_of_float, out_dir, rounded, same, shortest, write

J0_KEYS = """
MSC0 MSC1 MSC2 MTI0 MTI1 MTI2 MTI3 MV0 MV1 MV2 MV3 MV4 MCR0 MCR1 MCR2 MCR3 MCR4 MMN0 MMN1 MMN2 MMN3 
MMN4 MMN5 MFE0 MFE1 MFE2 MFE3 MFE4 MCO0 MCO1 MCO2 MCO3 MCO4 MNI0 MNI1 MNI2 MNI3 MNI4 MCU0 MCU1 MCU2 
MCU3 MCU4 MY0 MZR0 MZR1 MNB0 MNB1 MMO0 MMO1 MTC0 MTC1 MRU0 MRU1 MRH0 MRH1 MPD0 MPD1 MCE2 MND2 MND3 
MSM2 MSM3 MEU2 MEU3 MGD2 MGD3 MTB2 MTB3 MDY2 MDY3 MHO2 MHO3 MER2 MER3 MTM2 MTM3 MYB2 MYB3 MU3 MU4 
MU5 MNP3 MNP4 MNP5 MNP6 MPU3 MPU4 MPU5 MPU6 MAM2 MAM3 MAM4 MAM5 MAM6 MAM7 MPR3 MO1 MXX1 MXX2 JCE2 
JCE3 JPR3 JND2 JND3 JGD3 JTB2 JTB3 JDY2 JDY3 JHO2 JHO2 JHO3 JER2 JER3 JTM2 JTM3 JYB3 JO1
""".split()

# Table, row, key, A a B b C c D.
GIVEN = [
    ("j0", 1, "MSC0", "0.2512 90.0296 0.329 39.4021 0.4235 14.3222 -0.0043"),
    ("j0", 3, "MSC2", "0.5048 31.4035 0.5186 10.9897 -0.0241 1.1831 0"),
    ("j0", 15, "MCR2", "1.2024 -0.0055 0.4158 20.5475 0.6032 6.956 -1.2218"),
    ("j0", 20, "MMN2", "0.422 17.684 0.5948 6.005 0.0043 -0.609 -0.0219"),
    ("j0", 21, "MMN3", "0.4198 14.2829 0.6054 5.4689 0.9241 -0.0088 -0.9498"),
    ("j0", 23, "MMN5", "0.7405 5.07409 0.29237 11.66547 -1.78834 0.00593 1.75568"),
    ("j0", 27, "MFE3", "0.3972 13.2442 0.6295 4.9034 -0.0314 0.3496 0.0044"),
    ("j0", 73, "MHO3", "0.0566 18.3176 0.3365 7.688 0.6317 2.9427 -0.0248"),
    ("j0", 81, "MU4 ", "0.3291 23.5475 1.0836 8.454 -0.434 4.1196 0.0214"),
    ("j0", 97, "MPR3", "0.0504 24.9989 0.2572 12.0377 0.7142 5.0039 -0.0219"),
    ("j0", 98, "MO1 ", "0.115285 85.1973 0.556229 25.2522 0.332476 6.36207 -0.00460676"),
    ("j0", 99, "MXX1", "0 0 0 0 0 0 0"),
    ("j0", 100, "MXX2", "0 0 0 0 0 0 0"),
    ("j0", 101, "JCE2", "0.031972 8.926222 0.265792 7.67851 0.682151 2.329783 0.020578"),
    ("j0", 102, "JCE3", "0.051183 6.115375 0.277738 7.952485 0.654079 2.287 0.016355"),
    ("j0", 103, "JPR3", "0.023288 0.582954 0.349391 5.601756 0.615363 1.932779 0.011454"),
    ("j0", 104, "JND2", "0.089354 2.282004 0.206157 1.708607 0.669916 2.297662 0.04839"),
    ("j0", 105, "JND3", "0.073287 4.412361 0.371485 4.019648 0.539459 1.557985 0.017335"),
    ("j0", 106, "JGD3", "0.060537 10.775218 0.271475 13.097898 0.665241 3.162837 0.001566"),
    ("j0", 107, "JTB2", "0.049801 18.734161 0.277437 10.084129 0.661194 2.745624 0.010774"),
    ("j0", 108, "JTB3", "0.049792 15.112189 0.270644 9.158312 0.679388 2.88026 -0.000131"),
    ("j0", 109, "JDY2", "0.175586 5.938148 0.228867 11.464046 0.583298 2.167554 0.011186"),
    ("j0", 110, "JDY3", "0.146536 12.639305 0.375822 5.511785 0.515731 2.090789 0.093576"),
    ("j0", 111, "JHO2", "0.023234 0.70324 0.270745 9.993475 0.677581 2.521403 0.027101"),
    ("j0", 112, "JHO2", "0.023234 0.70324 0.270745 9.993475 0.677581 2.521403 0.027101"),
    ("j0", 113, "JHO3", "0.043204 0.910121 0.279392 8.683387 0.668537 2.417518 0.008207"),
    ("j0", 114, "JER2", "0.037734 6.081446 0.256447 9.598846 0.679204 2.139296 0.025543"),
    ("j0", 115, "JER3", "0.038871 5.311772 0.259781 8.173226 0.678414 2.082836 0.022169"),
    ("j0", 116, "JTM2", "0.03767 4.455198 0.254184 9.151058 0.677308 2.021746 0.029718"),
    ("j0", 117, "JTM3", "0.028279 2.291633 0.265583 7.7767 0.67572 2.018924 0.029883"),
    ("j0", 118, "JYB3", "0.09238 2.046342 0.258408 7.471918 0.609716 1.913869 0.038824"),
    ("j0", 119, "JO1 ", "0.115285 85.1973 0.556229 25.2522 0.332476 6.36207 -0.00460676"),
    ("j2", 1, "SC0 ", "10.8172 54.327 4.7353 14.847 0.6071 4.218 0.0011"),
    ("j2", 23, "MN5 ", "-0.11904 6.59893 -0.23941 10.73086 0.35048 1.49116 0.00776"),
    ("j2", 27, "FE3 ", "1.3602 11.998 1.5188 5.003 0.4705 1.991 0.0038"),
    ("j2", 37, "NI3 ", "1.1612 7.7 1.0027 3.263 0.2719 1.378 0.0025"),
    ("j2", 38, "NI4 ", "1.1612 7.7 1.0027 3.263 0.2719 1.378 0.0025"),
    ("j2", 73, "HO3 ", "0.2188 18.516 1.024 6.707 0.9251 2.161 0.0268"),
    ("j2", 81, "U4  ", "3.7449 13.894 2.6453 4.863 -0.5218 3.192 0.0009"),
    ("j2", 97, "PR3 ", "0.8734 18.9876 1.5594 6.0872 0.8142 2.415 0.0111"),
    ("j4", 1, "SC0 ", "1.342 10.2 0.3837 3.079 0.0468 0.118 -0.0328"),
    ("j4", 23, "MN5 ", "0.19236 0.32487 1.67062 6.65663 -1.82036 6.19424 -0.04334"),
    ("j4", 27, "FE3 ", "-0.5507 11.493 0.2153 4.906 0.3468 1.523 0.0095"),
    ("j4", 73, "HO3 ", "-0.2717 9.731 0.0474 4.638 0.2292 1.047 0.0124"),
    ("j4", 81, "U4  ", "-1.054 16.605 0.4339 6.512 0.6746 2.599 -0.0011"),
    ("j4", 87, "PU3 ", "-0.7014 16.369 -0.1162 6.697 0.7778 2.45 0"),
    ("j4", 97, "PR3 ", "-0.397 10.9919 0.0818 5.9897 0.3656 1.5021 0.011"),
    ("j6", 1, "CE2 ", "-0.1212 7.994 -0.0639 4.024 0.1519 1.096 0.0078"),
    ("j6", 15, "HO3 ", "-0.0289 6.05 -0.1545 2.23 0.155 1.26 0.0177"),
    ("j6", 19, "TM3 ", "-0.0727 4.073 0.0243 0.689 3.9459 0.002 -3.9076"),
    ("j6", 23, "U4  ", "-0.1793 11.896 -0.2269 5.428 0.3291 1.701 0.003"),
    ("j6", 39, "PR3 ", "-0.0224 7.9931 -0.1202 3.9406 0.1299 0.8938 0.0051"),
]

SIZES = {"j0": 119, "j2": 97, "j4": 97, "j6": 39}


def ion_of(key):
    """Element and charge of an ion name: "FE3" -> ("Fe", 3)."""
    m = re.fullmatch(r"([A-Z]{1,2})(\d)", key)
    return m.group(1).capitalize(), int(m.group(2))


def source_row(table, ion):
    """Seven float32 from periodictable, or None where it has no such row.

    The <jl> rows are rounded to their printed decimals (periodictable holds
    90.029602 for 90.0296); the rounding must leave the float32 as it is.
    The "J" coefficients are taken as they are.
    """
    el, q = ion_of(ion)
    ff = getattr(pt, el).magnetic_ff.get(q) if hasattr(getattr(pt, el), "magnetic_ff") else None
    coeff = getattr(ff, table, None) if ff is not None else None
    if coeff is None:
        return None
    assert len(coeff) == 7, (table, ion)
    out = []
    for k, x in enumerate(coeff):
        v = f32_of_float(x)
        if table != "J":
            places = 3 if table != "j0" and k in (1, 3, 5) else 4
            if not same(rounded(v, places), v):
                raise AssertionError(f"{table} {ion}: {x!r} changes as float32 at {places} decimals")
            v = rounded(v, places)
        out.append(v)
    return out


def main():
    log = Log()
    assert len(J0_KEYS) == 119 and all(k[0] in "MJ" for k in J0_KEYS)
    ions = [k[1:] for k in J0_KEYS[:97]]
    keys = {"j0": J0_KEYS, "j2": ions, "j4": ions, "j6": ions[58:97]}
    rows = {t: [None] * n for t, n in SIZES.items()}
    for r, ion in enumerate(ions, 1):
        for t in ("j0", "j2", "j4"):
            rows[t][r - 1] = source_row(t, ion)
        if r >= 59:
            rows["j6"][r - 59] = source_row("j6", ion)
    for r in range(101, 120):
        ion = J0_KEYS[r - 1][1:]
        if ion != "O1":
            rows["j0"][r - 1] = source_row("J", ion)
    given_only = []
    for t, r, key, vals in GIVEN:
        assert keys[t][r - 1] == key.strip(), (t, r, key)
        want = [f32(x) for x in vals.split()]
        got = rows[t][r - 1]
        if got is None:
            given_only.append(f"{t} {key.strip()}")
        else:
            diffs = [f"{n} given {shortest(w)}, source {shortest(g)}"
                     for n, w, g in zip("AaBbCcD", want, got) if not same(w, g)]
            if diffs:
                log(f"override: {t} row {r} {key.strip()}: " + "; ".join(diffs) + "; given kept")
        rows[t][r - 1] = want
    log(f"{len(GIVEN)} given rows checked; not in periodictable ({len(given_only)}): " + ", ".join(given_only))
    missing = [f"{t} {r}" for t in rows for r, v in enumerate(rows[t], 1) if v is None]
    assert not missing, missing
    # Checks that need no source.
    for r, (key, v) in enumerate(zip(J0_KEYS, rows["j0"]), 1):
        s0 = sum(float(v[k]) for k in (0, 2, 4, 6))
        if key not in ("MXX1", "MXX2", "JND2", "JDY3"):
            assert abs(s0 - 1) <= 0.0025, (key, s0)
    log("all rows present; <j0> rows sum to 1 within 0.0025 but MXX1, MXX2, JND2, JDY3")

    text = BANNER.format(script="data/gen_magff_tables.py",
                         sources=" from periodictable (International\n// Tables Vol. C, 4.4.5) and its given rows")
    text += ('#include "library/structure/data/chem_tables_rows.h"\n\n'
             "#include <iterator>\n\n"
             "namespace qv::chem_tables::data {\n\n"
             "// Key, then A, a, B, b, C, c, D (a, b, c in angstrom^2); row at the end.\n")
    for t in ("j0", "j2", "j4", "j6"):
        text += f"const MagFF_Row magff_{t}_rows[n_magff_{t}] = {{\n"
        for r, (key, v) in enumerate(zip(keys[t], rows[t]), 1):
            text += "  {%-7s {%s}},  // %3d\n" % (f'"{key}",', ", ".join(cpp(x) for x in v), r)
        text += f"}};\nstatic_assert(std::size(magff_{t}_rows) == n_magff_{t});\n\n"
    text += "}  // namespace chem_tables::data\n"
    out = out_dir(sys.argv)
    write(f"{out}/magff_tables.cpp", text)
    write(f"{out}/magff_tables.log", log.text())


if __name__ == "__main__":
    main()
