#!/usr/bin/python3
"""The bytes of a two-atom list in the binary atom-list form, packed with
struct from the field table (little-endian; logical true with all bits set).
Writes atom_list_two.bin beside this script; --check compares instead.

Field values follow a rule the test repeats: numeric word q of atom k (q
counted from 0 over the integer and real words after Active) is the integer
1000 k + q or the real 100 k + q / 4.
"""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "atom_list_two.bin")

# (kind, count) after Active, in block order; "t<n>" is a text of n bytes.
LAYOUT = [("i", 1), ("i", 1), ("r", 3), ("r", 3), ("r", 3), ("i", 3),
          ("r", 1), ("r", 1), ("r", 1), ("i", 1), ("r", 1), ("r", 1), ("r", 1), ("i", 1),
          ("U_Type", 4), ("Thermal_Type", 5),
          ("r", 6), ("r", 6), ("r", 1), ("r", 6), ("i", 6), ("r", 1), ("r", 1), ("i", 5), ("i", 1),
          ("r", 25), ("r", 25), ("i", 25), ("Info", 40)]

TEXTS = {1: {"Label": "Fe1_a", "Chem": "Fe", "Species": "Fe3+", "U_Type": "u_ij",
             "Thermal_Type": "aniso", "Info": "first atom"},
         2: {"Label": "O2", "Chem": "O", "Species": "O2-", "U_Type": "beta",
             "Thermal_Type": "isotr", "Info": "second atom, with a comment"}}


def text(s, n):
    return s.encode("ascii").ljust(n, b" ")[:n]


def block(k):
    t = TEXTS[k]
    b = text(t["Label"], 20) + text(t["Chem"], 2) + text(t["Species"], 4)
    b += struct.pack("<i", -1 if k == 1 else 0)
    q = 0
    for kind, n in LAYOUT:
        if kind == "i":
            for _ in range(n):
                b += struct.pack("<i", 1000 * k + q)
                q += 1
        elif kind == "r":
            for _ in range(n):
                b += struct.pack("<f", 100 * k + q / 4)
                q += 1
        else:
            b += text(t[kind], n)
    assert len(b) == 599, len(b)
    return b


data = struct.pack("<i", 2) + block(1) + block(2)
assert len(data) == 4 + 2 * 599
if "--check" in sys.argv:
    sys.exit(0 if open(out, "rb").read() == data else 1)
open(out, "wb").write(data)
