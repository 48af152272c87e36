#!/usr/bin/python3
"""Checks the special orbits that the calculator derives from the operators
of the 230 first settings (wyckoff_derived.txt, written by the test
WyckoffCheck.TheOrbitsOfEveryFirstSettingAreTheTablesCount with
QV_WYCKOFF_LISTING_OUT set) against cctbx, and writes the summary
wyckoff_cctbx_check.txt:

- each group is built by cctbx from the Hall symbol the listing gives;
- each orbit's first position, its variables set to generic values, has a
  site symmetry of order above 1 (sgtbx.site_symmetry) and the multiplicity
  the listing gives;
- the number of special orbits equals cctbx's (the Wyckoff table less its
  general position); a group where it differs is listed with the numbers.

  /usr/bin/python3 check_wyckoff_cctbx.py [--check]

With --check the summary must already hold exactly what would be written
(exit 1 otherwise); exit 77 without cctbx."""
import os
import re
import sys

try:
    from cctbx import sgtbx, uctbx
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from summary_file import write_or_check  # noqa: E402
VALUES = {"x": 0.1237, "y": 0.3011, "z": 0.0713}


def cell_for(group):
    system = group.crystal_system()
    return uctbx.unit_cell({
        "Triclinic": (9.1, 10.3, 11.7, 81.0, 86.0, 95.0),
        "Monoclinic": (9.1, 10.3, 11.7, 90.0, 104.0, 90.0),
        "Orthorhombic": (9.1, 10.3, 11.7, 90.0, 90.0, 90.0),
        "Tetragonal": (9.1, 9.1, 11.7, 90.0, 90.0, 90.0),
        "Trigonal": (9.1, 9.1, 11.7, 90.0, 90.0, 120.0),
        "Hexagonal": (9.1, 9.1, 11.7, 90.0, 90.0, 120.0),
        "Cubic": (9.1, 9.1, 9.1, 90.0, 90.0, 90.0),
    }[system])


def site_of(text):
    out = []
    for coord in text.split(","):
        expr = re.sub(r"(\d)([xyz])", r"\1*\2", coord)
        out.append(eval(expr, {"__builtins__": {}}, dict(VALUES)))
    return tuple(v % 1.0 for v in out)


def main():
    groups = []
    with open(os.path.join(HERE, "wyckoff_derived.txt")) as f:
        for line in f:
            words = line.split()
            if words[0] == "group":
                groups.append((int(words[1]), line.split(None, 2)[2].strip(), []))
            else:
                groups[-1][2].append((int(words[0]), words[1]))
    lines = ["# Special orbits derived by the calculator, checked with cctbx (check_wyckoff_cctbx.py)."]
    positions = bad = 0
    differ = []
    for number, hall, orbits in groups:
        info = sgtbx.space_group_info(symbol="Hall: " + hall)
        group = info.group()
        if group.type().number() != number:
            lines.append("group %d: the Hall symbol %s is group %d" % (number, hall, group.type().number()))
            bad += 1
        cell = cell_for(group)
        for mult, text in orbits:
            positions += 1
            ss = sgtbx.site_symmetry(cell, group, site_of(text), min_distance_sym_equiv=0.01)
            if ss.is_point_group_1() or ss.multiplicity() != mult:
                lines.append("group %d: %s: cctbx multiplicity %d, site order %d; derived %d" % (
                    number, text, ss.multiplicity(), len(ss.matrices()), mult))
                bad += 1
        special = info.wyckoff_table().size() - 1
        if special != len(orbits):
            differ.append("group %d (%s): %d special orbits derived, cctbx lists %d" % (
                number, info.symbol_and_number(), len(orbits), special))
    lines.append("groups %d, orbits %d, positions not special or of another multiplicity: %d" % (
        len(groups), positions, bad))
    lines.append("groups whose count of special orbits differs from cctbx's: %d" % len(differ))
    lines += differ
    text = "\n".join(lines) + "\n"
    write_or_check(os.path.join(HERE, "wyckoff_cctbx_check.txt"), text)


if __name__ == "__main__":
    main()
