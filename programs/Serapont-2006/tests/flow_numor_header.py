#!/usr/bin/python3
"""The plotter's "View Header Numor..." by hand (real input events):

    flow_numor_header.py SERAPONT NUMOR WORK        (under xvfb-run)

NUMOR is a plain Y5R numor (plotter/datafiles/tests/numor_store/data/Y5R/
000100), copied to WORK/data/Y5R, whose folders name its instrument. The
working folder, where the headers were once written to headerinfo.tmp and
that file then deleted, holds a file of the user's of that name. File ->
Numor files -> View Header Numor..., the numor's path typed in the chooser:
the window "Internal Viewer Window" shows the header, and headerinfo.tmp is
left byte for byte. The window is closed, and File -> Exit ends the
program.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Serapont-2006 Version: 0.50-2012"
VIEWER = "Internal Viewer Window"
USERS = "notes of the user's\nrun 100: sample A\n"


def main():
    program, numor, work = sys.argv[1:]
    flow.start([program], work, env={"QUORVANE": os.path.join(work, "install")}, dirs=["install", "data/Y5R"])
    shutil.copy(numor, os.path.join(work, "data", "Y5R", "000100"))
    header = os.path.join(work, "headerinfo.tmp")
    with open(header, "w") as f:
        f.write(USERS)
    flow.find("Loading preferences file")
    flow.keys("Return")
    flow.find(TITLE)
    # File: past the four open items to "Numor files", its third item.
    flow.keys("alt+f", *["Down"] * 4, "Right", "Down", "Down", "Return")
    flow.choose_file(os.path.join(work, "data", "Y5R", "000100"), "Select Numors to open")
    viewer = flow.find(VIEWER)
    flow.grab(os.path.join(work, "numor_header.png"), viewer)
    text = flow.copy_text(viewer, 100, 100, os.path.join(work, "copied.txt"))
    if "Header Information about the NUMOR: 000100 of instrument Y5R" not in text:
        flow.fail("the viewer does not show the numor's header: %r" % text[:300])
    with open(header) as f:
        kept = f.read()
    if kept != USERS:
        flow.fail("headerinfo.tmp of the user's was replaced by: %r" % kept[:200])
    flow.close(viewer)
    flow.gone(VIEWER)
    if not os.path.exists(header):
        flow.fail("headerinfo.tmp of the user's was deleted")
    flow.find(TITLE)
    flow.keys("alt+f", "x")
    flow.ended_cleanly("the plotter")
    print("Serapont-2006: the numor header shown, headerinfo.tmp of the user's kept")


if __name__ == "__main__":
    main()
