#!/usr/bin/python3
"""Moltheo used by hand (real input events):

    flow_listing.py MOLTHEO WORK        (under xvfb-run)

"Write into File" is ticked, the BNS number 195.1 typed as the magnetic
space group and Go! pressed; "Symbol Operators" lists the group's
operators, which the output pane shows and the program writes into
Tor_Pelu.txt; the output pane is copied as a user copies it; Exit ends the
program. Before Exit, the group 230.149 (Ia'-3'd') is set by Go! and its
magnetic point group copied from its field; "List Magnetic Groups" is opened
and left by Escape, which lists nothing; opened again, OK lists the
triclinic groups, each on one line of the pane. On disk: Tor_Pelu.txt lists the
twelve operators of P23 with their symbols, the copy of the pane holds the
same listing, the point group copied is m'-3'm' and the pane copied after
Escape still shows the group's general information.
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Magnetic Symmetry Calculator"
# Client pixels of the window.
WRITE, GROUP, GO, OPERATORS, OUTPUT, EXIT = (36, 17), (240, 46), (858, 48), (379, 94), (580, 375), (106, 591)
LIST, POINT_GROUP = (382, 17), (186, 297)
SELECTION = "Selection of Magnetic Groups"


def main():
    program, work = sys.argv[1:]
    # Without QUORVANE the program finds its data base beside itself.
    flow.start([program], work, env={"QUORVANE": None})
    w = flow.find(TITLE, settle=1.0)
    flow.click(w, *WRITE)
    flow.click(w, *GROUP)
    flow.type_text("195.1")
    flow.click(w, *GO)
    flow.click(w, *OPERATORS)
    text = flow.wait_file(os.path.join(work, "Tor_Pelu.txt"), "SymmOp  12:")
    if "Full List of Symmetry Operators and Symbols of Group: P23" not in text:
        flow.fail("Tor_Pelu.txt does not list the operators of P23:\n" + text)
    ops = re.findall(r"^SymmOp\s+(\d+):", text, re.M)
    if ops != [str(i) for i in range(1, 13)]:
        flow.fail(f"Tor_Pelu.txt lists the operators {ops}, not 1 to 12")
    shown = flow.copy_text(w, *OUTPUT, os.path.join(work, "pane.txt"))
    if "SymmOp  12:  -z,x,-y, 1" not in shown:
        flow.fail("the output pane does not show the listing:\n" + shown)
    flow.click(w, *GROUP)
    flow.keys("ctrl+a")
    flow.type_text("230.149")
    flow.click(w, *GO)
    time.sleep(0.5)
    flow.grab(os.path.join(work, "group_230_149.png"), w)
    point = flow.copy_text(w, *POINT_GROUP, os.path.join(work, "point_group.txt"))
    if point.strip() != "m'-3'm'":
        flow.fail(f"the magnetic point group of 230.149 shows '{point}', not m'-3'm'")
    flow.click(w, *LIST)
    flow.find(SELECTION)
    flow.keys("Escape")
    flow.gone(SELECTION)
    w = flow.find(TITLE)
    after = flow.copy_text(w, *OUTPUT, os.path.join(work, "pane_after_escape.txt"))
    if "Lattice centring vector #   1   (1/2,1/2,1/2)" not in after or "List of Magnetic Space Group" in after:
        flow.fail("after Escape in the group selection the pane does not show the group as before:\n" + after)
    # OK lists the triclinic groups, a line each ("Type:1" on its line: the
    # pane is as wide as a line; a picture is kept for review).
    flow.click(w, *LIST)
    flow.find(SELECTION)
    flow.keys("Return")
    flow.gone(SELECTION)
    w = flow.find(TITLE, settle=1.0)
    flow.grab(os.path.join(work, "groups_listed.png"), w)
    listed = flow.copy_text(w, *OUTPUT, os.path.join(work, "groups_listed.txt"))
    if not re.search(r"BNS: 1\.1 .*OG: 1\.1\.1 .*Type:1", listed):
        flow.fail("List Magnetic Groups did not list P1 on one line:\n" + listed)
    flow.click(w, *EXIT)
    flow.ended_cleanly("Moltheo")
    print("Moltheo: the operators of 195.1 (P23) listed on screen and in Tor_Pelu.txt")


if __name__ == "__main__":
    main()
