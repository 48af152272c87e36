#!/usr/bin/python3
"""tarvo_lemis used by hand on a committed P 21/c reflection file (real
input events):

    flow_check.py TARVO_LEMIS HKL WORK        (under xvfb-run)

The code and the cell are typed in the form, Browse... loads the reflection
file through the chooser, Run checks the groups and Exit ends the program.
On disk: the listing (<code>.spg) has P 21/c among the accepted groups.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Tarvo Lemis Program"
# Client pixels of the form.
CODE, CELL, BROWSE, RUN, EXIT = (342, 48), (342, 104), (466, 255), (306, 489), (392, 489)


def main():
    program, hkl, work = sys.argv[1:]
    flow.start([program], work, [hkl])
    w = flow.find(TITLE, settle=1.0)
    for place, text in ((CODE, "p21c"), (CELL, "5.24 6.81 8.90 90 109 90")):
        flow.click(w, *place)
        flow.keys("ctrl+a")
        flow.type_text(text)
        flow.keys("Tab")
    flow.click(w, *BROWSE)
    flow.choose_file(os.path.basename(hkl), "Load Reflections File")
    w = flow.find(TITLE)
    flow.click(w, *RUN)
    listing = flow.wait_file(os.path.join(work, "p21c.spg"), "P 1 21/c 1", timeout=120)
    if "        14                   P 1 21/c 1" not in listing:
        flow.fail("P 21/c is not among the accepted groups of p21c.spg")
    w = flow.find(TITLE)
    flow.click(w, *EXIT)
    rc = flow.ended()
    if rc != 0:
        flow.fail(f"Exit ended tarvo_lemis with status {rc}")
    print("tarvo_lemis: the reflections loaded by Browse..., the check run, P 21/c accepted")


if __name__ == "__main__":
    main()
