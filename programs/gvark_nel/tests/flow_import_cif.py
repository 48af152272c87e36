#!/usr/bin/python3
"""gvark_nel used by hand on a CIF (real input events):

    flow_import_cif.py GVARK_NEL CIF [O1_OCC] WORK        (under xvfb-run)

File -> Import CIF and the file typed in the chooser read the structure;
the form's space-group and cell fields are copied as a user copies them;
Exit (menu bar) ends the program. On disk: the imported job
(<name>_cfl.cfl) holds the cell, the group and both atoms of rutile, the
copied fields the group and the six numbers of the cell one blank apart,
which the cell field shows whole (the job file's wide columns would hide
the last of them). With O1_OCC, the occupancy the job gives O1, with its
uncertainty, as the CIF's scaled to the site (a CIF of two data blocks, a
GSAS-II project, whose first block holds no structure, was once refused).
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Vark_Nel GUI-Interface"
FILE, IMPORT, GROUP, CELL, EXIT = (20, 8), (65, 73), (903, 53), (903, 135), (273, 8)  # client pixels


def main():
    program, cif, *o1_occupancy, work = sys.argv[1:]
    flow.start([program], work, [cif], env={"QUORVANE": None})
    name = os.path.splitext(os.path.basename(cif))[0]
    w = flow.find(TITLE, settle=1.0)
    flow.click(w, *FILE)
    flow.click(w, *IMPORT)
    flow.choose_file(os.path.basename(cif), "Vark_Nel GUI-Interface")
    text = flow.wait_file(os.path.join(work, name + "_cfl.cfl"), "DMAX")
    records = [line.split() for line in text.splitlines() if line and not line.startswith("!")]
    cell = next((r for r in records if r[0] == "Cell"), None)
    atoms = [r[1:3] for r in records if r[0] == "Atom"]
    if cell is None or [float(v.split("(")[0]) for v in cell[1:7]] != [4.594, 4.594, 2.959, 90.0, 90.0, 90.0]:
        flow.fail(f"the imported cell is {cell}")
    if "Spgr  P 42/m n m" not in text or atoms != [["Ti1", "Ti"], ["O1", "O"]]:
        flow.fail("the imported job is not rutile's:\n" + text)
    o1 = next(r for r in records if r[0] == "Atom" and r[1] == "O1")
    if o1_occupancy and o1[7] != o1_occupancy[0]:
        flow.fail(f"the imported job gives O1 the occupancy {o1[7]}, not {o1_occupancy[0]}:\n" + text)
    w = flow.find(TITLE)
    shown = flow.copy_text(w, *GROUP, os.path.join(work, "group.txt"))
    if shown.strip() != "P 42/m n m":
        flow.fail(f"the form's space group reads '{shown}'")
    flow.grab(os.path.join(work, "imported.png"), w)
    shown = flow.copy_text(w, *CELL, os.path.join(work, "cell.txt"))
    # A CIF's uncertainties are shown with the values.
    if re.sub(r"\(\d+\)", "", shown) != "4.59400 4.59400 2.95900 90.0000 90.0000 90.0000":
        flow.fail(f"the form's cell reads '{shown}'")
    flow.click(w, *EXIT)
    flow.ended_cleanly("gvark_nel")
    print(f"gvark_nel: {name}.cif imported into the form and {name}_cfl.cfl")


if __name__ == "__main__":
    main()
