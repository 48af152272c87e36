#!/usr/bin/python3
"""Energy-dispersive StE1 = hc / (2 sin theta), hc from scipy.constants.

Writes ed_reference.txt: the bank angle as the control file gives it (a
2theta in degrees above 2, else 2 sin theta) and StE1 in keV Angstrom.
With --check, compares with the committed file instead (exit 1 on a
difference, 77 when scipy is missing).
"""
import math
import pathlib
import sys

try:
    from scipy import constants
except ImportError:
    sys.exit(77)

HC = constants.h * constants.c / (constants.e * 1.0e3) * 1.0e10  # keV Angstrom
BANKS = ["1.9", "150.0", "90.0", "1.0"]


def text():
    lines = ["# bank  StE1 = hc / (2 sin theta), hc = %.9f keV Angstrom (scipy.constants)" % HC]
    for bank in BANKS:
        b = float(bank)
        two_sin = b if b <= 2.0 else 2.0 * math.sin(math.radians(b / 2.0))
        lines.append("%s %.9f" % (bank, HC / two_sin))
    return "\n".join(lines) + "\n"


target = pathlib.Path(__file__).with_name("ed_reference.txt")
if "--check" in sys.argv:
    sys.exit(0 if target.read_text() == text() else 1)
target.write_text(text())
