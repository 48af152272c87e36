#!/usr/bin/python3
# Writes the seed corpora of the editor shell's fuzz targets (run in this
# folder): resolution templates of every kind, truncated, with long first
# lines, keywords without values, NaN and Inf, 10^4 number lines and binary
# bytes; first lines alone; keyword structure files.
import os

CW = """CW test ireso    1
!       JOBT
JOBT NEUT
!      Profile      Shape_1     Shape_2     Shape_3
PROF      5         0.5000      0.0100      0.0000
WAVE       1.5406      1.5444      0.5000
GEOM SYNC       0.2500
THRG       5.0000      0.0500    150.0000
CTHM       0.8000
RKK       0.7000
ASYM       0.0200      0.0300
!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst
     0.01000     0.00000     0.00000     0.00000     0.00000     0.00000
     0.02000     0.00000     0.00000     0.00000     0.00000     0.00000
"""
TABLE = "Table ireso    4\n!   Points\n!  heading\n   3\n 10 0.1 0.01\n 20 0.2 0.02\n 30 0.3 0.03\n"
TOF = """TOF ireso    5
JOBT TOFC
TWOTH       145.00000
TOFRG    1000.0000      5.0000  20000.0000
D2TOF     7000.50000      -2.50000
SIGMA        1.00000       2.00000       3.00000
GAMMA        4.00000       5.00000       6.00000
D2TOT       10.00000      11.00000      12.00000      13.00000
ALFBE        0.10000       0.20000       0.30000       0.40000
ALFBT        0.20000       0.40000       0.60000       0.80000
"""
STRUCTURE = """title Rutile
cell 4.5933 4.5933 2.9592 90 90 90
spgr P 42/m n m
atom Ti Ti 0 0 0 0.45
atom O O 0.30496 0.30496 0 0.61 1.0
"""


def put(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(text if isinstance(text, bytes) else text.encode("latin-1"))


# The resolution template's target: the first line is IRESO.
put("corpus/irf", "cw", "1\n" + CW)
put("corpus/irf", "cw_minus1", "-1\n" + CW)
put("corpus/irf", "table", "4\n" + TABLE)
put("corpus/irf", "tof5", "5\n" + TOF)
put("corpus/irf", "tof6", "6\n" + TOF.replace("D2TOF     7000.50000      -2.50000", "D2TOF     7000.50000"))
put("corpus/irf", "truncated", "1\n" + CW[: len(CW) // 2])
put("corpus/irf", "no_values", "1\nT\nPROF\nWAVE\nGEOM\nGEOM SYNC\nTHRG 1\nCTHM\nRKK\nASYM 1\nJOBT\nD2TOF\nTOFRG\n")
put("corpus/irf", "nan_inf", "5\nT\nWAVE nan inf -inf\nPROF 5 NaN 1 2\nTWOTH Infinity\n1e39 1 1\nNaN\n1 2 3 4 5 Inf\n")
put("corpus/irf", "long_title", "1\n" + "x" * 200 + " ireso 1\nPROF 5 1 1 1\n")
put("corpus/irf", "many_lines", "4\nT\n" + "".join("%d %d %d\n1 2 3 4 5 6\n7\n" % (i, i, i) for i in range(3334)))
put("corpus/irf", "binary", b"1\n\x00\xff\xfe PROF \x01\x02 5 1 1\n\x80\x81WAVE 1 2 3\n")
put("corpus/irf", "comma", "1\nT\nWAVE 1,2,3\nPROF 5,1,2,3\nASYM 1/\n")

# The first line alone.
put("corpus/irf_first_line", "plain", "Neutron CW ireso    1\nPROF 5\n")
put("corpus/irf_first_line", "colon", "x ireso: 4\n")
put("corpus/irf_first_line", "equals", "x ireso=4\n")
put("corpus/irf_first_line", "two", "x ireso 4 5\n")
put("corpus/irf_first_line", "long", "y" * 145 + " ireso    6\n")
put("corpus/irf_first_line", "huge", "ireso 99999999999999999999\n")
put("corpus/irf_first_line", "empty", "")
put("corpus/irf_first_line", "binary", b"\x00ireso\x00 3\r\n")

# The keyword structure file.
put("corpus/structure_text", "rutile", STRUCTURE)
put("corpus/structure_text", "comment_cell", "title T\n! cell 5 5 5 90 90 90\natom A A 0 0 0\n")
put("corpus/structure_text", "bad_cell", "cell 5 5 nan 90 90 90\nspgr P 1\natom A A 0 0 0\n")
put("corpus/structure_text", "no_group", "cell 5 5 5 90 90 90\nspgr Q 9 9\natom A A 0 0 0\natom B\n")
put("corpus/structure_text", "many_atoms",
    "cell 5 5 5 90 90 90\nspgr P 1\n" + "".join("atom A%d A 0.1 0.2 0.3 1 1\n" % i for i in range(900)))
put("corpus/structure_text", "truncated", STRUCTURE[:60])
put("corpus/structure_text", "long_lines", "title " + "t" * 300 + "\ncell 5 5 5 90 90 90 " + "9 " * 100 + "\n")
put("corpus/structure_text", "binary", b"cell 5 5 5 90 90 90\n\x00\xffatom \x01 \x02 1 2 3\n")
