#!/usr/bin/python3
"""ViGOL's SHELX import by hand (real input events) on a SHELXL-2018 result
file as Olex2 leaves it:

    flow_import_shelx.py VIGOL RES WORK        (under xvfb-run)

Tools -> Conversions -> "INS -> PCR", the file typed in the chooser: the
Simple Calculation Template shows the imported cell, group and atoms (its
Atoms Information page grabbed); OK takes the job, File -> Save As with a
new name writes it. On disk: the control file holds the cell, the group
P 1 21/c 1 and the atoms below with the labels, types, coordinates, Biso
and occupancies cctbx reads from the file. Exit (menu bar) then asks
nothing and ends the program.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Editor of PCR Files"
IMPORT_CHOOSER = "Quorvane Editor Files"
SAVE_CHOOSER = "Quorvane Files (PCR)"
TEMPLATE = "Simple Calculation Template"
ERROR = "Error Message"
# Client pixels of the main window: the menu bar's File, Tools and Exit,
# Tools' Conversions and its "INS -> PCR", File's Save As; of the template:
# the Atoms Information tab and OK.
FILE, TOOLS, EXIT = (20, 8), (109, 8), (267, 8)
CONVERSIONS, INS_TO_PCR, SAVE_AS = (155, 143), (291, 165), (63, 119)
ATOMS_TAB, OK = (275, 135), (219, 592)

B_PER_U = 8.0 * math.pi ** 2
# The atoms as cctbx reads them (library/structure_files/tests/data/
# shx_reference.txt, block shelxl_2018.res: label, x y z, U, occupancy,
# site and general multiplicities). The control file holds B = 8 pi^2 U and
# the occupancy times the site's multiplicity over the general one (4 in
# P 1 21/c 1), which is SHELX's own occupancy.
ATOMS = {
    # On the inversion centre (site 2 of 4): occupancy 1 is 0.5; SFAC 5,
    # the symbol "FE" on SFAC's continued line; first atom after the REM
    # line ending in "==" (Olex2's packed extras).
    "FE1": ("Fe", (0.0, 0.0, 0.0), 0.012, 1.0 * 2 / 4),
    # The tab-separated line, then the first atom after it.
    "c2": ("C", (0.4, 0.6, 0.7), 0.021, 1.0),
    "H2A": ("H", (0.41, 0.61, 0.71), 0.0315, 1.0),
    # Riding on c2 (U -1.5: 1.5 x 0.021), SFAC 6, "D" on the continued line.
    "D2B": ("D", (0.42, 0.62, 0.72), 0.0315, 1.0),
    "H2C": ("H", (0.43, 0.63, 0.73), 0.0315, 1.0),
    # U 10.018: a fixed 0.018.
    "N1": ("N", (0.51, 0.52, 0.53), 0.018, 1.0),
    # Occupancies 21.0 and -21.0: fv(2) = 0.62 and 1 - fv(2).
    "O1": ("O", (0.25, 0.11, 0.42), 0.018, 0.62),
    "O1'": ("O", (0.26, 0.12, 0.43), 0.019, 0.38),
    # Occupancy 30.5: 0.5 fv(3) = 0.15; U 31.0: fv(3) = 0.3.
    "C3": ("C", (0.11, 0.71, 0.21), 0.025, 0.15),
    "C4": ("C", (0.111, 0.711, 0.211), 0.3, 0.5),
}
CELL = [7.5, 9.2, 10.1, 90.0, 105.0, 90.0]
LABELS = ["FE1", "C1", "H1", "c2", "H2A", "D2B", "H2C", "N1", "O1", "O1'", "C3", "C4"]


def titled(title):
    return bool(flow.heights(title))


def shown(n):
    return lambda: len(flow.visible_windows()) == n


def atom_records(text):
    """The atom lines of the control file's phase (label first, the lines of
    codes and betas below them indented), split in words."""
    lines = text.splitlines()
    start = next((i for i, l in enumerate(lines) if l.startswith("!Atom")), None)
    if start is None:
        flow.fail("the saved control file has no atom block:\n" + text)
    records = []
    for line in lines[start + 1:]:
        if line.startswith("!-------"):
            break
        if line and not line.startswith((" ", "!")):
            records.append(line.split())
    return records


def check_job(text):
    lines = text.splitlines()
    group = next((l for l in lines if "<--Space group symbol" in l), "")
    if group.split("<--")[0].strip().upper() != "P 1 21/C 1":
        flow.fail(f"the saved group line is '{group}', not P 1 21/c 1")
    at = next((i for i, l in enumerate(lines) if l.startswith("!     a          b         c")), None)
    cell = [float(v) for v in lines[at + 1].split()] if at is not None else []
    if len(cell) != 6 or any(abs(c - e) > 1e-6 for c, e in zip(cell, CELL)):
        flow.fail(f"the saved cell is {cell}, not {CELL}")
    records = atom_records(text)
    wrong = []
    if [r[0] for r in records] != LABELS:
        wrong.append(f"the saved atoms are {[r[0] for r in records]}, not {LABELS}")
    for r in records:
        if r[0] not in ATOMS:
            continue
        typ, xyz, u, occ = ATOMS[r[0]]
        got = [float(v) for v in r[2:7]]
        # Coordinates as written (five decimals); B to 1e-4, a fifth of the
        # step of the file's U (five decimals) in B.
        if (r[1] != typ or any(abs(g - e) > 6e-6 for g, e in zip(got[:3], xyz))
                or abs(got[3] - B_PER_U * u) > 1e-4 or abs(got[4] - occ) > 6e-6):
            wrong.append(f"{' '.join(r[:7])} (expected {typ} {xyz} B {B_PER_U * u:.5f} occ {occ:.5f})")
    if wrong:
        flow.fail("the saved atoms are not those cctbx reads:\n" + "\n".join(wrong))


def main():
    program, res, work = sys.argv[1:]
    flow.start([program], work, [res])
    name = os.path.basename(res)
    w = flow.find(TITLE, settle=1.0)
    flow.click(w, *TOOLS)
    flow.wait_for("the Tools menu", shown(2))
    flow.click(w, *CONVERSIONS)
    flow.wait_for("the Conversions submenu", shown(3))
    flow.click(w, *INS_TO_PCR)
    flow.wait_for("the SHELX chooser", lambda: flow.chooser_open(IMPORT_CHOOSER))
    flow.choose_file(name, IMPORT_CHOOSER)
    # A box instead of the template is a fault of the import: it is grabbed
    # and answered as a user would, and the flow goes on to show what the
    # job then holds before it fails.
    flow.wait_for("the template or an error box", lambda: titled(TEMPLATE) or titled(ERROR))
    box = titled(ERROR)
    if box:
        flow.find(ERROR)
        flow.grab(os.path.join(work, "import_error.png"))
        flow.keys("Return")
    t = flow.find(TEMPLATE, settle=1.0)
    flow.grab(os.path.join(work, "template_cell.png"), t)
    flow.click(t, *ATOMS_TAB)
    flow.grab(os.path.join(work, "template_atoms.png"), t)
    flow.click(t, *OK)
    flow.gone(TEMPLATE)
    w = flow.find(TITLE)
    flow.grab(os.path.join(work, "imported.png"))
    flow.click(w, *FILE)
    flow.wait_for("the File menu", shown(2))
    flow.click(w, *SAVE_AS)
    flow.wait_for("the save chooser", lambda: flow.chooser_open(SAVE_CHOOSER))
    flow.keys("ctrl+a")
    flow.type_text("olex_job")
    flow.keys("Return")
    text = flow.wait_file(os.path.join(work, "olex_job.pcr"), "Pattern to plot")
    flow.wait_for("the save chooser closed", shown(1))
    check_job(text)
    w = flow.find(TITLE)
    flow.grab(os.path.join(work, "saved.png"))
    if box:
        flow.fail("the import showed an error box (import_error.png) on a valid file")
    w = flow.find(TITLE)
    flow.click(w, *EXIT)
    flow.ended_cleanly("ViGOL")
    print(f"ViGOL: {name} imported from Tools -> Conversions and saved as olex_job.pcr with cctbx's values")


if __name__ == "__main__":
    main()
