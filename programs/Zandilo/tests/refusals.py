#!/usr/bin/python3
"""Zandilo on molecules cut short, as a file cut in a copy or a line lost in
an edit leaves them: the example's molecules.cfl without its last line (the
water's third atom), and molecules whose last atom line is missing before
their frame, the next molecule or the cell, which the molecule would take
for its last atom. Each is refused with status 1, the molecule named on the
console and on standard error, nothing converted and the .tpcr of an
earlier run left as it was; the whole file still converts.

    refusals.py ZANDILO SOURCE_DIR WORK
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import console_cases as cc  # noqa: E402

program, source, work = sys.argv[1], sys.argv[2], sys.argv[3]
with open(os.path.join(source, "examples", "rigid_bodies", "molecules.cfl")) as f:
    EXAMPLE = f.read().splitlines(keepends=True)
EARLIER = "an earlier .tpcr that must survive\n"
CELL = "Cell  7.5 8.2 9.1 90 98.5 90\n"
PYRAMID = ("MOLEX  4  Pyramid  Cartesian\n  0.0 0.0 0.0   0.0 0.0 0.0   P  0\n  0 0 0 0 0 0\n"
           "  N1  N   0.00  0.000  0.00   0 0 0  1.2 1.0\n  H1  H   0.94  0.000  0.38   0 0 0  2.5 1.0\n"
           "  H2  H  -0.47  0.814  0.38   0 0 0  2.5 1.0\n")  # its H3 is missing
FRAME = "xyz_frame  0.20 0.30 0.45   0.33 0.25 0.40   0.21 0.24 0.40\n"
WATER = "MOLE  3  Water  Fractional\n  O1 O 0.70 0.60 0.10\n  H2 H 0.79 0.61 0.12\n  H3 H 0.68 0.71 0.12\n"
REFUSED = " is cut short: "


def kept(folder, out, err):
    with open(os.path.join(folder, "mol.tpcr")) as f:
        return [] if f.read() == EARLIER else ["mol.tpcr was changed"]


def case(name, text, err):
    return cc.Case(name, files={"mol.cfl": text, "mol.tpcr": EARLIER}, args=["mol"], status=1,
                   err=err + ": nothing is converted", out=err, check=kept)


CASES = [
    case("the example without its last line", "".join(EXAMPLE[:-1]),
         " => Molecule 2 (Water) of mol.cfl" + REFUSED + "the file ends inside it"),
    case("a molecule cut short before its frame", CELL + PYRAMID + FRAME + WATER,
         " => Molecule 1 (Pyramid) of mol.cfl" + REFUSED + "its atom 4 is the line 'xyz_frame 0.20 ...'"),
    case("a molecule cut short before the next", CELL + PYRAMID + WATER,
         " => Molecule 1 (Pyramid) of mol.cfl" + REFUSED + "its atom 4 is the line 'MOLE 3 ...'"),
    case("a molecule cut short before the cell", PYRAMID + CELL,
         " => Molecule 1 (Pyramid) of mol.cfl" + REFUSED + "its atom 4 is the line 'Cell 7.5 ...'"),
    case("the only molecule cut short at the end", CELL + "MOLE  3  Water  Fractional\n  O1 O 0.70 0.60 0.10\n",
         " => Molecule 1 (Water) of mol.cfl" + REFUSED + "the file ends inside it"),
    cc.Case("the example whole", files={"mol.cfl": "".join(EXAMPLE), "mol.tpcr": EARLIER}, args=["mol"], status=0,
            out=" => Program finished ... see output file: mol.tpcr", not_err=REFUSED),
]

sys.exit(cc.run_table(program, work, CASES))
