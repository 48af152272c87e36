#!/usr/bin/python3
"""Generates the bond-valence tables of the library (bv_tables.cpp) and their
provenance file (bv_tables.log).

Inputs: the key lists, telling rows and rules transcribed below; the accumulated
table of bond-valence parameters (shared/reference/bond_valence/bvparm2011.cif,
edition 2011-06-01, I. D. Brown); the element weights of the library's element
table (library/structure/data/element_table.cpp).

  gen_bv_tables.py [--out DIR] [--check]

--check regenerates into a scratch directory and compares byte for byte
(exit 0 when equal, 1 when not, 77 when an input is missing).
"""
import filecmp
import math
import os
import re
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "spacegroups", "tests", "data"))
from shared_reference import reference_file  # noqa: E402
ELEMENTS = os.path.join(ROOT, "library", "structure", "data", "element_table.cpp")

# The state-9 row of a cation serves a key of its own state only when this is on: the
# keys with the digit 9 hold those rows, and taking them twice overshoots the stated counts.
STATE9_FALLBACK = False

ANIONS = ["O-2 ", "F-1 ", "CL-1", "BR-1", "I-1 ", "S-2 ", "SE-2", "TE-2", "N-3 ", "P-3 ", "AS-3", "H-1 ",
          "O-1 ", "SE-1"]

BV_KEYS = """AC+3 AG+1 AG+2 AG+3 AG+9 AL+3 AM+3 AM+4 AM+5 AM+6 AS+2 AS+3 AS+5 AU+1 AU+3 AU+5 AU+9 B+3 BA+2 BE+2
BI+2 BI+3 BI+5 BI+9 BK+3 BK+4 BR+3 BR+5 BR+7 C+2 C+4 C+9 CA+2 CD+2 CE+3 CE+4 CE+9 CF+3 CF+4 CL+3 CL+5 CL+7
CF+3 CM+3 CM+4 CO+1 CO+2 CO+3 CO+4 CO+9 CR+2 CR+3 CR+4 CR+5 CR+6 CR+9 CS+1 CU+1 CU+2 CU+3 DY+2 DY+3 DY+9
ER+2 ER+3 ER+9 ES+3 EU+2 EU+3 EU+9 FE+2 FE+3 FE+4 FE+6 FE+9 GA+1 GA+3 GA+9 GD+2 GD+3 GD+9 GE+4 GE+9 H+1
HF+3 HF+4 HF+9 HG+1 HG+2 HG+9 HO+3 HO+9 I+1 I+3 I+5 I+7 IN+1 IN+3 IN+9 IR+4 IR+5 IR+9 K+1 KR+2 LA+3 LI+1
LU+3 MG+2 MN+2 MN+3 MN+4 MN+6 MN+7 MN+9 MO+3 MO+4 MO+5 MO+6 MO+9 N+3 N+5 NA+1 NB+3 NB+4 NB+5 NB+9 ND+2
ND+3 NH+1 NI+2 NI+3 NI+4 NI+9 NP+3 NP+4 NP+5 NP+6 NP+7 O+2 OS+4 OS+5 OS+6 OS+8 P+3 P+4 P+5 P+9 PA+4 PA+5
PB+2 PB+4 PB+9 PD+2 PD+4 PD+9 PM+3 PO+4 PR+3 PT+2 PT+3 PT+4 PT+9 PU+3 PU+4 PU+5 PU+6 PU+7 RB+1 RE+1 RE+3
RE+4 RE+5 RE+6 RE+7 RE+9 RH+3 RH+4 RH+5 RH+9 RU+2 RU+3 RU+4 RU+5 RU+6 RU+7 RU+9 S+2 S+4 S+6 S+9 SB+3 SB+5
SB+9 SC+3 SE+2 SE+4 SE+6 SE+9 SI+4 SM+3 SN+2 SN+3 SN+4 SN+9 SR+2 TA+4 TA+5 TA+9 TB+3 TC+4 TC+7 TE+4 TE+6
TE+9 TH+4 TI+2 TI+3 TI+4 TI+9 TL+1 TL+3 TL+9 TM+3 U+2 U+3 U+4 U+5 U+6 U+9 V+1 V+2 V+3 V+4 V+5 V+9 W+5 W+6
W+9 XE+2 XE+4 XE+6 XE+8 Y+3 YB+3 ZN+2 ZR+2 ZR+4""".split()

# Telling rows: record -> {anion: (R0, B, Refnum)}; they override everything
# and their records hold nothing else.
BV_GIVEN = {
    1: "O-2:2.24,0.37,2 F-1:2.13,0.37,2 CL-1:2.63,0.37,2 BR-1:2.75,0.4,16",
    2: "O-2:1.842,0.37,1 F-1:1.8,0.37,2 CL-1:2.09,0.37,2 S-2:2.119,0.37,1",
    5: "BR-1:2.22,0.37,2 I-1:2.38,0.37,2 SE-2:2.26,0.37,2 TE-2:2.51,0.37,2 N-3:1.85,0.37,2 P-3:2.22,0.37,2 "
       "AS-3:2.3,0.37,2 H-1:1.5,0.37,2",
    38: "O-2:2.07,0.37,2 F-1:1.95,0.37,2 CL-1:2.45,0.37,2 BR-1:2.55,0.4,16",
    43: "CL-1:2.45,0.37,2",
    46: "H-1:1,0.35,5",
    50: "O-2:1.655,0.42,15 BR-1:2.18,0.37,2 I-1:2.37,0.35,2 S-2:2.06,0.37,2 SE-2:2.24,0.37,2 TE-2:2.46,0.37,2 "
        "N-3:1.84,0.37,2 P-3:2.21,0.37,2 AS-3:2.28,0.37,2 H-1:1.44,0.37,2",
    56: "O-2:1.79,0.34,15 BR-1:2.26,0.37,2 I-1:2.45,0.37,2 S-2:2.18,0.37,2 SE-2:2.29,0.37,2 TE-2:2.52,0.37,2 "
        "N-3:1.85,0.37,2 P-3:2.27,0.37,2 AS-3:2.34,0.37,2 H-1:1.52,0.37,2",
    72: "O-2:1.759,0.37,1 F-1:1.679,0.37,1 CL-1:2.09,0.37,2 S-2:2.149,0.37,1 N-3:1.815,0.37,10",
    75: "O-2:1.74,0.38,15 BR-1:2.26,0.37,2 I-1:2.47,0.37,2 S-2:2.16,0.37,2 SE-2:2.28,0.37,2 TE-2:2.53,0.37,2 "
        "N-3:1.86,0.37,2 P-3:2.27,0.37,2 AS-3:2.35,0.37,2 H-1:1.53,0.37,2",
    76: "SE-1:2.55,0.37,5",
    84: "O-2:0.569,0.94,5 F-1:0.70779,0.558,34",
    119: "O-2:1.879,0.3,26 BR-1:2.43,0.37,2 I-1:2.64,0.37,2 S-2:2.35,0.37,2 SE-2:2.49,0.37,2 TE-2:2.69,0.37,2 "
         "N-3:2.04,0.37,2 P-3:2.44,0.37,2 AS-3:2.52,0.37,2 H-1:1.73,0.37,2",
    129: "O-2:2.226,0.37,19 F-1:2.129,0.37,19 CL-1:2.619,0.37,19",
    139: "O-2:1.5,0.35,5",
    150: "O-2:1.963,0.49,17 F-1:2.03,0.37,2 CL-1:2.53,0.37,2 BR-1:2.68,0.37,5 I-1:2.83,0.37,5 S-2:2.541,0.37,1 "
         "SE-2:2.69,0.37,5 N-3:2.18,0.4,5",
    199: "O-2:1.624,0.37,2 F-1:1.58,0.37,2 CL-1:2.03,0.37,2 BR-1:2.2,0.37,2 I-1:2.41,0.37,2 S-2:2.126,0.37,1 "
         "SE-2:2.26,0.37,2 TE-2:2.49,0.37,2 N-3:1.724,0.37,1 P-3:2.23,0.37,2 AS-3:2.31,0.37,2 H-1:1.47,0.37,2",
    224: "O-1:2.08,0.37,5",
    228: "O-2:2.051,0.519,18 F-1:1.98,0.4,16 CL-1:2.42,0.4,16 N-3:1.93,0.35,5",
    235: "O-2:1.81,0.34,15 BR-1:2.3,0.37,2 I-1:2.51,0.37,2 S-2:2.23,0.37,2 SE-2:2.33,0.37,2 TE-2:2.57,0.37,2 "
         "N-3:1.86,0.37,2 P-3:2.31,0.37,2 AS-3:2.39,0.37,2 H-1:1.58,0.37,2",
    242: "O-2:1.94,0.37,5",
    247: "O-2:1.928,0.37,1 F-1:1.846,0.37,1 CL-1:2.33,0.37,2 BR-1:2.48,0.37,2 I-1:2.69,0.37,2 S-2:2.41,0.37,2 "
         "SE-2:2.53,0.37,2 TE-2:2.67,0.37,2 N-3:2.11,0.37,2 P-3:2.52,0.37,2 AS-3:2.57,0.37,2 H-1:1.79,0.37,2",
}
PART_PAIRS = {"O-2 ": 182, "F-1 ": 169, "CL-1": 143, "BR-1": 125, "I-1 ": 99, "S-2 ": 128, "SE-2": 78,
              "TE-2": 70, "N-3 ": 109, "P-3 ": 68, "AS-3": 68, "H-1 ": 68, "O-1 ": 1, "SE-1": 4}

SOFT_KEYS = """AG+1 AG+2 AG+3 AL+3 AS+3 AS+5 AU+1 AU+3 B+3 BA+2 BE+2 BI+3 BI+5 BR+7 C+2 C+4 CA+2 CD+2 CE+3 CE+4
CL+3 CL+5 CL+7 CO+1 CO+2 CO+3 CO+4 CR+2 CR+3 CR+4 CR+5 CR+6 CS+1 CU+1 CU+2 CU+3 D+1 DY+3 ER+3 EU+2 EU+3 FE+2
FE+3 FE+4 GA+1 GA+3 GD+3 GE+2 GE+4 H+1 HF+4 HG+1 HG+2 HO+3 HX+1 I+5 I+7 IN+1 IN+3 IR+3 IR+4 IR+5 K+1 LA+3
LI+1 LU+3 MG+2 MN+2 MN+3 MN+4 MN+5 MN+6 MN+7 MO+2 MO+3 MO+4 MO+5 MO+6 N+3 N+5 NA+1 NB+2 NB+3 NB+4 NB+5 ND+3
NH+1 NI+2 NI+3 NI+4 OS+4 OS+5 OS+6 OS+7 OS+8 P+3 P+5 PB+2 PB+4 PD+2 PD+4 PR+3 PT+2 PT+3 PT+4 PT+5 RB+1 RE+3
RE+4 RE+5 RE+6 RE+7 RH+3 RH+4 RU+3 RU+4 RU+5 RU+6 S+4 S+6 SB+3 SB+5 SC+3 SE+4 SE+6 SI+4 SM+3 SN+2 SN+4 SR+2
TA+2 TA+3 TA+4 TA+5 TB+3 TB+4 TC+4 TC+7 TE+2 TE+4 TE+6 TH+4 TI+2 TI+3 TI+4 TL+1 TL+3 TM+3 U+6 V+2 V+3 V+4
V+5 W+2 W+3 W+4 W+5 W+6 XE+2 XE+4 XE+6 Y+3 YB+2 YB+3 ZN+2 ZR+2 ZR+3 ZR+4""".split()

# Softness rows given in full: key -> {anion: (R0, B, Nc, Rcut, Refnum)} over the first nine anions.
SOFT_NINE = ["O-2 ", "F-1 ", "CL-1", "BR-1", "I-1 ", "S-2 ", "SE-2", "TE-2", "N-3 "]


def soft_rows():
    rows = {}

    def table(r0, b, nc, rc, ref):
        return {a: (r0[i], b[i], nc[i], rc[i], ref[i]) for i, a in enumerate(SOFT_NINE) if r0[i] != "0"}

    rows["AG+1"] = table("1.78239 1.58298 1.98819 2.03699 2.08036 2.11006 2.17409 2.34487 0".split(),
                         "0.394 0.498 0.429 0.47 0.53 0.365 0.385 0.42 0".split(),
                         "4.438 9 5.667 5 4.692 3.308 0 0 0".split(),
                         "5 5 5 5.5 6 5 5 5 0".split(), "33 34 34 34 34 34 34 34 0".split())
    rows["LI+1"] = table("1.17096 1.08674 1.39892 1.51288 1.64829 1.46652 1.62021 1.71028 1.1543".split(),
                         "0.516 0.508 0.634 0.675 0.735 0.653 0.684 0.729 0.637".split(),
                         "5.021 5.538 5.867 5.846 5.818 4.385 4.4 4.67 0".split(),
                         "5.5 5.5 6.5 7 7 6 7 7 6".split(), "33 34 34 34 34 34 34 34 34".split())
    hb = "0.457 0.558 0.685 0.725 0.786 0.591 0.625 0.678 0.54".split()
    hr = "4 4.5 5.5 6 6.5 5.5 6 6.5 5".split()
    rows["H+1 "] = table("0.87045 0.70779 1.0104 1.2 1.29 1.19164 1.2975 1.4039 0.91281".split(), hb,
                         "1.923 2 6.333 0 0 1 0 0 0".split(), hr, "33 35 34 34 34 35 34 34 34".split())
    for key, r0 in (("D+1 ", "0.87141 0.70779 1.0104 1.2 1.29 1.19164 1.2975 1.4039 0"),
                    ("HX+1", "0.7815 0.66653 0.96 1.15 1.24 1.09778 1.2128 1.3171 0")):
        rows[key] = table(r0.split(), hb[:8] + ["0"], "1.923 0 0 0 0 0 0 0 0".split(), hr[:8] + ["0"],
                          "34 34 34 34 34 34 34 34 0".split())
    rows["OS+5"] = {"F-1 ": ("1.75815", "0.488", "6", "6", "34")}
    rows["ZR+4"] = table("1.84505 1.83174 2.18437 2.32815 0 2.26265 0 0 0".split(),
                         "0.49 0.388 0.608 0.648 0 0.626 0 0 0".split(), "6.765 7.146 6 6 0 6.333 0 0 0".split(),
                         "5.5 5.5 6.5 7 0 7 0 0 0".split(), "33 34 34 34 0 34 0 0 0".split())
    rows["AL+3"] = {"F-1 ": ("1.4197", "0.519", "0", "5.5", "34")}
    return rows


# O-2 pairs given back by the ion-parameter telling rows (Nc, R0, Rcut, Alpha),
# B = 1/Alpha to three decimals, Refnum 33.
ION_PARAM_GIVEN = {
    "H+1  ": ("1.923", "0.87045", "4", "1.8858", "1.12768", "2.188184"),
    "LI+1 ": ("5.021", "1.17096", "5.5", "0.98816", "1.94001", "1.937984"),
    "B+3  ": ("3.417", "1.35761", "4.5", "2.38924", "1.34003", "2.597403"),
    "NH4+1": ("3.467", "2.0338", "6", "0.40537", "2.45364", "2.262443"),
    "MN+7 ": ("4", "1.87362", "6.5", "4.9163", "1.48171", "1.923077"),
    "FE+3 ": ("5.733", "1.7084", "5", "1.66681", "1.86647", "2.380952"),
    "RE+3 ": ("6", "2.2071", "6", "0.81067", "2.33218", "2.493766"),
    "CS+1 ": ("11.79", "2.25899", "6.5", "0.23307", "3.13121", "2.386635"),
    "W+6  ": ("5.688", "1.90641", "5", "1.84267", "1.77713", "2.493766"),
    # The energy set-up's sodium case gives the record's values back.
    "NA+1 ": ("6.52", "1.56225", "6", "0.57523", "2.37433", "2.074689"),
}

ION_PARAM_KEYS = """H+1 LI+1 BE+2 B+3 C+4 C+2 N+5 N+3 NH4+1 NA+1 MG+2 AL+3 SI+4 P+5 P+3 S+6 S+4 CL+7 CL+5 CL+3 K+1
CA+2 SC+3 TI+4 TI+3 V+5 V+4 V+3 CR+6 CR+5 CR+4 CR+3 MN+7 MN+6 MN+5 MN+4 MN+3 MN+2 FE+4 FE+3 FE+2 NI+3 NI+2
CO+3 CO+2 CU+3 CU+2 CU+1 ZN+2 GA+3 GE+4 AS+5 AS+3 SE+6 SE+4 BR+7 RB+1 SR+2 Y+3 ZR+4 NB+5 NB+4 NB+3 MO+6 W+5
W+4 RE+7 RE+6 RE+5 RE+3 OS+8 OS+7 OS+6 OS+4 IR+5 IR+4 PT+4 PT+2 AU+3 AU+1 HG+2 HG+1 TL+3 TL+1 PB+4 PB+2 BI+5
BI+3 MO+5 MO+4 MO+3 RU+6 RU+5 RU+4 RH+4 RH+3 PD+4 PD+2 AG+1 CD+2 TA+4 IN+3 SN+4 SN+2 SB+5 SB+3 I+7 I+5 TE+6
TE+4 CS+1 BA+2 LA+3 CE+4 CE+3 PR+3 ND+3 SM+3 EU+3 EU+2 GD+3 TB+4 TB+3 DY+3 HO+3 ER+3 TM+3 YB+3 LU+3 HF+4
TA+5 W+6""".split()

ION_KEYS = """H+1 HX+1 D+1 LI+1 BE+2 B+3 C+4 C+2 N+5 N+3 N-3 O-2 OX-2 O+6 F-1 NA+1 MG+2 AL+3 SI+4 P+5 P+3 S-2 S+6
S+4 CL+7 CL+5 CL+3 CL-1 AR-0 K+1 CA+2 SC+3 TI+4 TI+3 TI+2 V+5 V+4 V+3 V+2 CR+6 CR+4 CR+3 CR+2 CR+5 MN+7 MN+6
MN+5 MN+4 MN+3 MN+2 FE+3 FE+2 FE+4 CO+3 CO+4 CO+2 CO+1 NI+2 NI+4 NI+3 CU+2 CU+3 CU+1 ZN+2 GA+3 GA+1 GE+4 GE+2
AS+5 AS+3 SE+6 SE+4 SE-2 BR+7 BR+5 BR-1 KR-0 RB+1 SR+2 Y+3 ZR+4 ZR+3 ZR+2 NB+5 NB+4 NB+3 NB+2 MO+6 MO+5 MO+4
MO+3 MO+2 TC+7 TC+4 RU+6 RU+5 RU+4 RU+3 RH+4 RH+3 PD+2 PD+4 AG+1 AG+3 AG+2 CD+2 IN+3 IN+1 SN+4 SN+2 SB+5 SB+3
TE+6 TE+4 TE+2 TE-2 I+7 I+5 I-1 XE+6 XE+4 XE+2 CS+1 BA+2 LA+3 CE+4 CE+3 PR+3 ND+3 SM+3 EU+3 EU+2 GD+3 TB+3
TB+4 DY+3 HO+3 ER+3 TM+3 YB+3 YB+2 LU+3 HF+4 TA+5 TA+4 TA+3 TA+2 W+6 W+5 W+4 W+3 W+2 RE+7 RE+6 RE+5 RE+4 RE+3
OS+8 OS+7 OS+6 OS+5 OS+4 IR+5 IR+4 IR+3 PT+2 PT+5 PT+4 PT+3 AU+3 AU+1 HG+2 HG+1 TL+3 TL+1 PB+4 PB+2 BI+5 BI+3
TH+4 U+6 NH+1 DU-1""".split()

SOFTNESS = """0 0 0 0.02847 0.01474 0.00903 0.00611 0.08509 0.0044 0.06661 0.197 0.14752 0.14752 0.00333 0.14262
0.04746 0.03072 0.02185 0.01644 0.01287 0.09416 0.22433 0.01037 0.07882 0.00854 0.07909 0.14437 0.21389 0.99999
0.07328 0.05123 0.04104 0.03569 0.12678 0.14372 0.03182 0.1077 0.11507 0.13628 0.02876 0.0985 0.10989 0.13819
0.09446 0.02654 0.08464 0.08653 0.09413 0.11405 0.11097 0.08271 0.13832 0.04856 0.11232 0.07094 0.12182 0.21741
0.11752 0.09464 0.1013 0.12091 0.1089 0.15914 0.0919 0.05998 0.13779 0.04187 0.10936 0.03079 0.0918 0.02714
0.07889 0.24167 0.02228 0.06916 0.23669 0.99999 0.08653 0.06278 0.0499 0.04347 0.17623 0.20355 0.03883 0.16395
0.15029 0.18626 0.03519 0.13945 0.24835 0.10364 0.18239 0.02969 0.12061 0.10721 0.11351 0.12061 0.11008 0.09189
0.13754 0.14821 0.12061 0.14379 0.11774 0.14982 0.09723 0.077 0.15286 0.05473 0.12603 0.03859 0.10603 0.03025
0.09377 0.21252 0.26716 0.02506 0.0804 0.27057 0.07147 0.16081 0.18361 0.10383 0.07324 0.065 0.06946 0.12076
0.11521 0.10902 0.11154 0.11245 0.1463 0.08538 0.11187 0.99999 0.1078 0.10178 0.10019 0.10516 0.10805 0.15535
0.0822 0.05 0.04545 0.17543 0.17543 0.32162 0.03846 0.14843 0.1608 0.17544 0.32154 0.03333 0.14844 0.13784
0.15315 0.17077 0.0303 0.13784 0.12865 0.13784 0.14844 0.13784 0.11351 0.16081 0.19125 0.10156 0.13784 0.17543
0.14844 0.17705 0.12951 0.24034 0.09582 0.13967 0.07547 0.11831 0.06185 0.10135 0.069 0.03 0.06993 0""".split()

COMMON_OX = dict(H=1, LI=1, BE=2, B=3, C=4, N=5, O=-2, F=-1, NA=1, MG=2, AL=3, SI=4, P=5, S=-2, CL=-1, AR=0, K=1,
                 CA=2, SC=3, TI=4, V=5, CR=6, MN=7, FE=3, CO=3, NI=2, CU=2, ZN=2, GA=3, GE=4, AS=5, SE=6, BR=-1,
                 KR=0, RB=1, SR=2, Y=3, ZR=4, NB=5, MO=6, TC=7, RU=6, RH=4, PD=2, AG=1, CD=2, IN=3, SN=4, SB=5,
                 TE=6, I=-1, XE=0, CS=1, BA=2, LA=3, CE=4, PR=3, ND=3, SM=3, EU=3, GD=3, TB=3, DY=3, HO=3, ER=3,
                 TM=3, YB=3, LU=3, HF=4, TA=5, W=6, RE=7, OS=8, IR=5, PT=2, AU=3, HG=2, TL=3, PB=4, BI=5, TH=4, U=6,
                 NH=1, DU=-1)
RADIUS = dict(H=0.37, LI=1.31, BE=0.91, B=0.71, C=0.77, N=0.74, O=0.74, NA=1.66, MG=1.36, AL=1.11, SI=1.17, P=1.1,
              S=1.04, CL=0.99, K=2.06, CA=1.66, SC=1.46, TI=1.26, V=1.21, CR=1.21, MN=1.26, FE=1.26, CO=1.21,
              NI=1.21, CU=1.21, ZN=1.21, GA=1.16, GE=1.22, AS=1.21, SE=1.17, BR=1.14, RB=2.21, SR=1.86, Y=1.66,
              ZR=1.41, NB=1.31, MO=1.31, TC=1.21, RU=1.16, RH=1.21, PD=1.26, AG=1.46, CD=1.41, IN=1.41, SN=1.4,
              SB=1.41, TE=1.37, I=1.33, XE=1.3, CS=2.46, BA=2.01, LA=1.81, CE=1.71, PR=1.71, ND=1.71, SM=1.71,
              EU=1.71, GD=1.66, TB=1.61, DY=1.61, HO=1.61, ER=1.61, TM=1.61, YB=1.61, LU=1.61, HF=1.41, TA=1.31,
              W=1.21, RE=1.21, OS=1.16, IR=1.21, PT=1.21, AU=1.21, HG=1.36, TL=1.76, PB=1.66, BI=1.46, TH=1.66,
              U=1.61, NH=2.1)
ANION_RADIUS = {"N-3 ": 1.32, "O-2 ": 1.33, "OX-2": 1.33, "F-1 ": 1.26, "S-2 ": 1.77, "CL-1": 1.74,
                "SE-2": 1.91, "BR-1": 1.89, "TE-2": 2.14, "I-1 ": 2.13, "AR-0": 0, "KR-0": 0, "DU-1": 0}
ION_TELLING_MASS = {"H+1 ": "1.0079", "D+1 ": "2.0141", "LI+1": "6.941", "N-3 ": "14.0067", "O-2 ": "15.9994",
                    "AR-0": "39.948", "FE+3": "55.845", "CU+2": "63.546", "LA+3": "138.906", "TB+4": "158.9254",
                    "LU+3": "174.967", "NH+1": "18.04", "DU-1": "1.0079", "HX+1": "1.008"}
SYMBOLS = ("H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI CU ZN GA GE AS SE BR KR RB SR "
           "Y ZR NB MO TC RU RH PD AG CD IN SN SB TE I XE CS BA LA CE PR ND PM SM EU GD TB DY HO ER TM YB LU HF TA W "
           "RE OS IR PT AU HG TL PB BI PO AT RN FR RA AC TH PA U").split()

REFERENCE_33_35 = ["Adams and Rao (2011) Phys. Status Solidi A 208, 1746-1753",
                   "Adams (2013) Structure and Bonding 158, 91-128",
                   "Adams, Moretsky and Canadell (2004) Solid State Ionics 168, 281-290"]


def pad4(k):
    return (k + "    ")[:4]


def f32(text):
    return np.float32(float(text))


def lit(x):
    f = np.float32(x)
    s = np.format_float_positional(f, unique=True, trim="-")
    if "." not in s:
        s += "."
    return s + "f"


def c_str(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def element_of(key):
    return re.match(r"[A-Z]+", key).group(0)


def period(z):
    for p, last in enumerate((2, 10, 18, 36, 54, 86, 118), start=1):
        if z <= last:
            return p
    raise ValueError(z)


def iupac_group(z):
    starts = {1: 1, 2: 3, 3: 11, 4: 19, 5: 37, 6: 55, 7: 87}
    p = period(z)
    if p == 1:
        return 1 if z == 1 else 18
    off = z - starts[p]
    if p in (2, 3):
        return off + 1 if off < 2 else off + 11
    if p in (4, 5):
        return off + 1
    # periods 6 and 7: the f block (La/Ac to Yb/No) has no group here
    if off < 2:
        return off + 1
    if off <= 15:
        return 0
    return off - 13


def read_cif():
    lines = open(reference_file("bond_valence/bvparm2011.cif"), encoding="latin-1").read().splitlines()
    notice = []
    in_notice = False
    for ln in lines:
        if ln.startswith("# COPYRIGHT NOTICE"):
            in_notice = True
        if in_notice:
            notice.append(ln.rstrip())
            if ln.startswith("#****") and len(notice) > 1 and "DISCLAIMER" not in ln:
                break
            if "DISCLAIMER" in ln:
                notice.pop()
                break
    refs, rows = {}, []
    loop = 0
    for ln in lines:
        if ln.startswith("loop_"):
            loop += 1
            continue
        s = ln.strip()
        if not s or s.startswith("_") or s.startswith("#"):
            continue
        if loop == 1:
            m = re.match(r"(\w+)\s+'(.*)'\s*$", s)
            if m:
                refs[m.group(1)] = m.group(2)
        elif loop == 2:
            w = s.split()
            num = r"^\d+(\.\d*)?$"
            if len(w) >= 7 and re.match(r"^-?\d+$", w[1]) and re.match(r"^-?\d+$", w[3]) \
                    and re.match(num, w[4]) and re.match(num, w[5]):
                rows.append((w[0].upper(), int(w[1]), w[2].upper(), int(w[3]), w[4], w[5], w[6]))
    return notice, refs, rows


def ref_row(letter):
    """Row of the reference table for a reference code of the accumulated table: a..z are rows 1..26,
    aa..af rows 27..32; later codes have no row."""
    if re.fullmatch(r"[a-z]", letter):
        return ord(letter) - 96
    if re.fullmatch(r"a[a-f]", letter):
        return 27 + ord(letter[1]) - 97
    return None


def element_weights():
    w = {}
    for m in re.finditer(r'\{"([A-Z ]{1,2})",\s*"[^"]*",\s*(\d+),\s*([0-9.]+)f', open(ELEMENTS).read()):
        w[m.group(1).strip()] = m.group(3)
    return w


def build(outdir):
    notice, refs, cif = read_cif()
    log = []
    out = []
    out.append("// Generated by data/gen_bv_tables.py from its transcribed key lists and rows, the element")
    out.append("// weights of the library's element table and the accumulated table of bond-valence")
    out.append("// parameters, edition 2011-06-01 (bvparm2011.cif), whose notice follows unchanged:")
    out.append("//")
    for ln in notice:
        out.append("// " + ln)
    out.append("//")
    out.append("// Changes: the first row of each pair (the table's most reliable) was taken into the fixed")
    out.append("// layout below, its reference code mapped to a row number; rows stated by the system's own")
    out.append("// data replace it; see bv_tables.log for every record's source.")
    out.append("// Do not edit: change the script, rerun it with /usr/bin/python3, commit the")
    out.append("// script, this file and its log together.")
    out.append('#include "library/bond_valence/data/bv_table_rows.h"')
    out.append("")
    out.append("namespace qv::bond_valence::data {")
    out.append("")

    # ---------------- reference table
    ref_texts = ["Unknown"] + [""] * 35
    by_row = {}
    for letter, text in refs.items():
        r = ref_row(letter)
        if r is not None:
            by_row[r] = text
    for r in range(1, 33):
        ref_texts[r] = by_row.get(r, "Unknown")[:80]
    for i, t in enumerate(REFERENCE_33_35):
        ref_texts[33 + i] = t
    out.append("const char* const reference_rows[n_references] = {")
    for r, t in enumerate(ref_texts):
        out.append(f"  {c_str(t)},  // {r}")
    out.append("};")
    out.append("")
    for r, t in enumerate(ref_texts):
        if t == "Unknown" and r > 0:
            log.append(f"reference row {r}: no code in the 2011 edition; 'Unknown'")

    # ---------------- BV_Param_Table
    first = {}
    literal_first = {}  # the table's own first row, whatever its reference code
    for cat, cv, an, av, r0, b, ref in cif:
        literal_first.setdefault((cat, cv, pad4(f"{an}{av:+d}")), (r0, b, ref))
        if an not in ("O", "F", "CL", "BR", "I", "S", "SE", "TE", "N", "P", "AS", "H"):
            continue
        akey = pad4(f"{an}{av:+d}".replace("+", "+"))
        if akey not in ANIONS[:12]:
            continue
        key = (cat, cv, akey)
        row = ref_row(ref)
        if row is None:
            first.setdefault(("skipped",) + key, []).append(ref)
            continue
        if key not in first:
            first[key] = (r0, b, row, ref)
    given = {}
    for rec, text in BV_GIVEN.items():
        d = {}
        for item in text.split():
            a, v = item.split(":")
            r0, b, ref = v.split(",")
            d[pad4(a)] = (r0, b, int(ref))
        given[rec] = d
    bv_rows = []
    counts = {a: 0 for a in ANIONS}
    diffs = []
    src_counts = {"given": 0, "table": 0, "table state 9": 0}
    for idx, key in enumerate(BV_KEYS, start=1):
        k4 = pad4(key)
        el = element_of(key)
        ox = int(key.split("+")[1])
        vals = []
        for a in ANIONS:
            src = None
            if idx in given:
                if a in given[idx]:
                    r0, b, ref = given[idx][a]
                    src = ("given", r0, b, ref)
                    t = literal_first.get((el, ox, a))
                    if t:
                        d = abs(float(r0) - float(t[0]))
                        if d > 0.0 or float(b) != float(t[1]):
                            diffs.append(f"given {idx:3d} {k4}-{a}: given R0 {r0} B {b} ref {ref};"
                                         f" table's first row R0 {t[0]} B {t[1]} ({t[2]}); |dR0| {d:.4f}"
                                         + (" > 0.01" if d > 0.01 + 1e-9 else ""))
                    else:
                        diffs.append(f"given {idx:3d} {k4}-{a}: given R0 {r0} B {b} ref {ref}; not in the table")
            elif a in ANIONS[:12]:
                t = first.get((el, ox, a))
                kind = "table"
                if t is None and ox != 9 and STATE9_FALLBACK:
                    t = first.get((el, 9, a))
                    kind = "table state 9"
                if t is not None:
                    src = (kind, t[0], t[1], t[2], t[3])
            if src is None:
                vals.append(("0", "0.37", 0))
            else:
                vals.append((src[1], src[2], src[3]))
                counts[a] += 1
                src_counts[src[0]] += 1
                if src[0] != "given":
                    log.append(f"bv {idx:3d} {k4}-{a}: {src[0]} ({src[4]}) R0 {src[1]} B {src[2]} ref {src[3]}")
                else:
                    log.append(f"bv {idx:3d} {k4}-{a}: given R0 {src[1]} B {src[2]} ref {src[3]}")
        bv_rows.append((k4, vals))
    out.append("// Key; R0 of the 14 anions; B; reference rows.")
    out.append("const BV_Row bv_rows[n_bv] = {")
    for idx, (k4, vals) in enumerate(bv_rows, start=1):
        r0 = ", ".join(lit(f32(v[0])) for v in vals)
        b = ", ".join(lit(f32(v[1])) for v in vals)
        rf = ", ".join(str(v[2]) for v in vals)
        out.append(f"  {{{c_str(k4)}, {{{r0}}},\n   {{{b}}},\n   {{{rf}}}}},  // {idx}")
    out.append("};")
    out.append("")
    summary = ["bv pairs per anion (reached / stated):"]
    for a in ANIONS:
        summary.append(f"  {a}: {counts[a]} / {PART_PAIRS[a]}")
    summary.append(f"  all: {sum(counts.values())} / 1312; given {src_counts['given']}, from the accumulated table "
                   f"{src_counts['table']}, of them through the state-9 row {src_counts['table state 9']}; "
                   f"estimated 0 (no offline copy of the 1991 compilation's parameters); the rest without parameters")
    empty = [k for k, v in bv_rows if all(x[2] == 0 for x in v)]
    summary.append(f"  records without any pair: {len(empty)}: {' '.join(k.strip() for k in empty)}")
    for k in sorted(first):
        if k[0] == "skipped":
            summary.append(f"  skipped row codes without a reference row: {k[1]}{k[2]:+d}-{k[3]}: {','.join(first[k])}")

    # ---------------- Soft_BV_Table
    soft = soft_rows()
    ion_param_from_soft = {}
    for key5, (nc, r0, rc, d0, rmin, alpha) in ION_PARAM_GIVEN.items():
        if key5.startswith("RE+3"):
            continue
        k4 = "NH+1" if key5 == "NH4+1" else key5[:4]
        b = f"{1.0 / float(alpha):.3f}"
        soft.setdefault(k4, {})
        if "O-2 " not in soft[k4]:
            soft[k4]["O-2 "] = (r0, b, nc, rc, "33")
            log.append(f"soft {k4}-O-2 : from the ion-parameter row {key5!r}: R0 {r0} B {b} (1/{alpha}) Nc {nc}"
                       f" Rcut {rc} Refnum 33 (assumed)")
    out.append("// Key; R0, B, Nc, Rcut of the 14 anions; reference rows.")
    out.append("const Soft_Row soft_rows[n_soft] = {")
    held = {a: 0 for a in ANIONS}
    for idx, key in enumerate(SOFT_KEYS, start=1):
        k4 = pad4(key)
        d = soft.get(k4, {})
        cols = [[], [], [], [], []]
        for a in ANIONS:
            v = d.get(a, ("0", "0", "0", "0", "0"))
            if a in d:
                held[a] += 1
            for c in range(4):
                cols[c].append(lit(f32(v[c])))
            cols[4].append(v[4])
        out.append(f"  {{{c_str(k4)}, {{{', '.join(cols[0])}}},\n   {{{', '.join(cols[1])}}},\n"
                   f"   {{{', '.join(cols[2])}}},\n   {{{', '.join(cols[3])}}},\n"
                   f"   {{{', '.join(cols[4])}}}}},  // {idx}")
    out.append("};")
    out.append("")
    soft_part = {"O-2 ": 148, "F-1 ": 103, "CL-1": 92, "BR-1": 54, "I-1 ": 47, "S-2 ": 88, "SE-2": 55,
                 "TE-2": 41, "N-3 ": 21}
    summary.append("soft pairs per anion (held / stated):")
    for a in ANIONS:
        summary.append(f"  {a}: {held[a]} / {soft_part.get(a, 0)}")
    summary.append(f"  all: {sum(held.values())} / 649")
    missing = [k for k in SOFT_KEYS if pad4(k) not in soft]
    summary.append(f"  records without values ({len(missing)}): {' '.join(missing)}")

    # ---------------- Ion_Property_Table
    weights = element_weights()
    ion_rows = []
    for idx, key in enumerate(ION_KEYS, start=1):
        k4 = pad4(key)
        el = element_of(key)
        sign = -1 if "-" in key else 1
        charge = sign * int(re.search(r"\d", key).group(0))
        elem = {"HX": "H", "D": "H", "OX": "O"}.get(el, el)
        if el in ("NH", "DU"):
            z, pqn, group, block = -1, (4 if el == "NH" else 1), 1, 0
        else:
            z = SYMBOLS.index(elem) + 1
            pqn = period(z)
            g = iupac_group(z)
            if elem == "H":
                group, block = 1, 0
            elif 57 <= z <= 70 or z in (90, 92):
                group, block = 0, 3
            elif 3 <= g <= 12 or z == 71:
                block = 2
                group = {8: 8, 9: 8, 10: 8, 11: 1, 12: 2}.get(g, g)
            else:
                block = 1
                group = g if g <= 2 else (g - 10)
        common = COMMON_OX["H" if el in ("HX", "D") else ("O" if el == "OX" else el)]
        if k4 in ANION_RADIUS:
            radius = ANION_RADIUS[k4]
        else:
            radius = RADIUS[elem if el != "NH" else "NH"]
        if k4 in ION_TELLING_MASS:
            mass = ION_TELLING_MASS[k4]
        else:
            mass = weights[elem]
        if k4 in ("LI+1", "B+3 "):
            log.append(f"ion {idx:3d} {k4}: Princ_Qn {pqn}, the period (the stated 1 would make the softness route"
                       f" disagree with the ion-parameter relation)")
        ion_rows.append((z, k4, charge, common, mass, pqn, group, block, radius, SOFTNESS[idx - 1]))
    out.append("// Z, key, charge, common oxidation state, mass, principal quantum number, group, block,")
    out.append("// radius, softness.")
    out.append("const Ion_Property_Row ion_property_rows[n_ion_property] = {")
    for idx, r in enumerate(ion_rows, start=1):
        out.append(f"  {{{r[0]}, {c_str(r[1])}, {r[2]}, {r[3]}, {lit(f32(r[4]))}, {r[5]}, {r[6]}, {r[7]}, "
                   f"{lit(f32(r[8]))}, {lit(f32(r[9]))}}},  // {idx}")
    out.append("};")
    out.append("")
    ion_by_key = {r[1]: r for r in ion_rows}

    # ---------------- Ion_Param_Table
    out.append("// Key, Nc, R0, Rcut, D0, Rmin, Alpha, reference row, held (0: key only).")
    out.append("const Ion_Param_Row ion_param_rows[n_ion_param] = {")
    n_held = 0
    for idx, key in enumerate(ION_PARAM_KEYS, start=1):
        k5 = (key + "     ")[:5]
        k4 = "NH+1" if k5 == "NH4+1" else k5[:4]
        sr = soft.get(k4, {}).get("O-2 ")
        if k5 == "RE+3 ":
            nc, r0, rc, d0, rmin, alpha = ION_PARAM_GIVEN[k5]
            held = 1
            log.append(f"ionpar {idx:3d} {k5!r}: given row (does not follow the relations)")
        elif sr is not None:
            r0, b, nc, rc, _ = sr
            bf = float(b)
            alpha = f"{1.0 / bf:.6f}"
            ip = ion_by_key[k4]
            v, s = ip[2], float(ip[9])
            n = 4 if k5 == "NH4+1" else (2 if k4 in ("LI+1", "B+3 ") else ip[5])
            rmin_v = float(r0) * (0.9185 + 0.2285 * abs(s - 0.14752)) - bf * math.log(v / float(nc))
            if ip[7] <= 1:
                d0_v = 14.4 * bf * bf * v / (rmin_v * math.sqrt(2 * n))
            else:
                d0_v = 14.4 * bf * bf * math.sqrt(2 * v) / (rmin_v * math.sqrt(n))
            rmin, d0 = f"{rmin_v:.5f}", f"{d0_v:.5f}"
            if k5 in ION_PARAM_GIVEN:
                g = ION_PARAM_GIVEN[k5]
                log.append(f"ionpar {idx:3d} {k5!r}: relations give Rmin {rmin} D0 {d0} Alpha {alpha};"
                           f" stated Rmin {g[4]} D0 {g[3]} Alpha {g[5]}; stated kept")
                nc, r0, rc, d0, rmin, alpha = g
            else:
                log.append(f"ionpar {idx:3d} {k5!r}: from the softness O-2 pair by the relations: Nc {nc} R0 {r0}"
                           f" Rcut {rc} D0 {d0} Rmin {rmin} Alpha {alpha}")
            held = 1
        else:
            nc = r0 = rc = d0 = rmin = alpha = "0"
            held = 0
        n_held += held
        out.append(f"  {{{c_str(k5)}, {lit(f32(nc))}, {lit(f32(r0))}, {lit(f32(rc))}, {lit(f32(d0))}, "
                   f"{lit(f32(rmin))}, {lit(f32(alpha))}, {33 if held else 0}, {held}}},  // {idx}")
    out.append("};")
    out.append("")
    out.append("}  // namespace qv::bond_valence::data")
    summary.append(f"ion-parameter records with values: {n_held} / 132")
    summary.append("given bv pairs against the first row of the accumulated table for the same cation state and anion:")
    summary.extend("  " + d for d in diffs)

    with open(os.path.join(outdir, "bv_tables.cpp"), "w") as f:
        f.write("\n".join(out) + "\n")
    with open(os.path.join(outdir, "bv_tables.log"), "w") as f:
        f.write("\n".join(summary + log) + "\n")


def main():
    args = sys.argv[1:]
    if "--check" in args:
        with tempfile.TemporaryDirectory() as tmp:
            build(tmp)
            ok = all(filecmp.cmp(os.path.join(tmp, n), os.path.join(HERE, n), shallow=False)
                     for n in ("bv_tables.cpp", "bv_tables.log"))
        print("regen: identical" if ok else "regen: DIFFERENT")
        return 0 if ok else 1
    outdir = HERE
    if "--out" in args:
        outdir = args[args.index("--out") + 1]
    build(outdir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
