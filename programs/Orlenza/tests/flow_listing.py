#!/usr/bin/python3
"""Orlenza used by hand (real input events):

    flow_listing.py ORLENZA WORK        (under xvfb-run)

"P 21/c" is typed in the symbol field and Go! pressed; "Wyckoff positions"
lists the group's special positions in "Other Information", which is
copied as a user copies it (Ctrl+A, Ctrl+C) into listing.txt; a cell typed
into "Cell axes" and "Cell angles" and "Metrics Data" (the right-most button,
which a window narrower than its form used to hide) list its metrics, copied
into metrics.txt; "F m -3 m" with its 192 operators leaves the window's
size and place as they were (it grew and moved up the screen); the
window's close request ends the program. On disk:
listing.txt names the group and its four special positions a to d of
multiplicity 2; metrics.txt gives the cell's volume (5 x 6 x 7 sin 100 =
206.8096).
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Symmetry Calculator"
# Client pixels of the window.
SYMBOL, GO, WYCKOFF, LISTING = (430, 48), (596, 48), (846, 528), (800, 380)
METRICS, AXES, ANGLES = (1125, 556), (953, 584), (953, 612)


def main():
    program, work = sys.argv[1:]
    flow.start([program], work)
    w = flow.find(TITLE, settle=1.0)
    flow.click(w, *SYMBOL)
    flow.type_text("P 21/c")
    flow.click(w, *GO)
    flow.click(w, *WYCKOFF)
    text = flow.copy_text(w, *LISTING, os.path.join(work, "listing.txt"))
    if "Special Wyckoff Positions for P 21/c" not in text:
        flow.fail("the listing does not name P 21/c:\n" + text)
    sites = re.findall(r"^\s+(\d+)\s+([a-z])\s", text, re.M)
    if sorted(sites) != [("2", "a"), ("2", "b"), ("2", "c"), ("2", "d")]:
        flow.fail(f"the special positions listed are {sites}")
    flow.click(w, *AXES)
    flow.type_text("5 6 7")
    flow.click(w, *ANGLES)
    flow.type_text("90 100 90")
    flow.click(w, *METRICS)
    text = flow.copy_text(w, *LISTING, os.path.join(work, "metrics.txt"))
    if "Direct Cell Volume =     206.8096" not in text:
        flow.fail("Metrics Data did not list the cell's volume:\n" + text)
    # A group of 192 operators fills the operators' grid: it scrolls inside
    # its pane, and the window keeps its size and place.
    before = flow.xdotool("getwindowgeometry", w)
    flow.click(w, *SYMBOL)
    flow.keys("ctrl+a")
    flow.type_text("F m -3 m")
    flow.click(w, *GO)
    flow.click(w, *WYCKOFF)
    w = flow.find(TITLE, settle=1.0)
    after = flow.xdotool("getwindowgeometry", w)
    if after != before:
        flow.fail(f"the window moved or changed its size after F m -3 m: {before} -> {after}")
    flow.close(w)
    rc = flow.ended()
    if rc != 0:
        flow.fail(f"closing the window ended Orlenza with status {rc}")
    print("Orlenza: the Wyckoff listing of P 21/c shown and copied")


if __name__ == "__main__":
    main()
