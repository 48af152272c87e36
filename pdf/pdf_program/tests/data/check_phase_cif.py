#!/usr/bin/python3
"""Reads the CIF of phase 1 that the driver writes (phase_01.cif.golden, the
hematite phase of roundtrip.cfl) with gemmi and checks its cell, space group
and atoms against the job, within 1e-4."""
import os
import sys

try:
    import gemmi
except ImportError:
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
block = gemmi.cif.read(os.path.join(here, "phase_01.cif.golden")).sole_block()
st = gemmi.make_small_structure_from_block(block)
ok = True


def near(a, b, what):
    global ok
    if abs(a - b) > 1e-4:
        print("differs:", what, a, b)
        ok = False


if block.name != "phase_01":
    print("block", block.name)
    ok = False
for got, want, what in zip((st.cell.a, st.cell.b, st.cell.c, st.cell.alpha, st.cell.beta, st.cell.gamma),
                           (5.035, 5.035, 13.75, 90, 90, 120), "a b c alpha beta gamma".split()):
    near(got, want, what)
sg = st.find_spacegroup()
if sg is None or sg.number != 167:
    print("space group", sg)
    ok = False
want = {"Fe1": (0.0, 0.0, 0.3553), "O1": (0.3059, 0.0, 0.25)}
sites = {s.label: s for s in st.sites}
if set(sites) != set(want):
    print("labels", sorted(sites))
    ok = False
for label, xyz in want.items():
    if label in sites:
        for got, w, axis in zip((sites[label].fract.x, sites[label].fract.y, sites[label].fract.z), xyz, "xyz"):
            near(got, w, label + " " + axis)
sys.exit(0 if ok else 1)
