#!/usr/bin/python3
"""gvark_nel's Save on another program's job file, by hand (real input
events):

    flow_save.py GVARK_NEL JOB_FILE WORK        (under xvfb-run)

The job file given on the command line is Grelland's (Jobtype, Lambda,
UVWX, Pattern, Backgd, Size_LG: lines gvark_nel does not write back).
File -> Save asks for a name, offering it; taking it, the chooser asks
whether to replace it, and No keeps it; rutile_bv.cfl typed is written and
named the job's code. The title changed and File -> Save again writes
rutile_bv.cfl with no question. Exit (menu bar) ends the program. On disk:
the Grelland file byte for byte as it was, rutile_bv.cfl the bond-valence
job of its structure with the new title.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Vark_Nel GUI-Interface"  # the main window's and the choosers' title
FILE, SAVE, EXIT = (20, 8), (48, 97), (273, 8)  # client pixels
TITLE_FIELD = (268, 168)


def shown():
    """The number of visible windows titled as the main window is."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + TITLE + "$"],
                       capture_output=True, text=True)
    return len(r.stdout.split()) if r.returncode == 0 else 0


def main():
    program, job, work = sys.argv[1:]
    name = os.path.basename(job)
    flow.start([program, name], work, [job], env={"QUORVANE": None})
    with open(job, "rb") as f:
        original = f.read()
    w = flow.find(TITLE, settle=1.0)
    flow.click(w, *FILE)
    flow.click(w, *SAVE)
    flow.wait_for("the save chooser", lambda: shown() == 2)
    flow.find(TITLE)  # the chooser, raised
    flow.grab(os.path.join(work, "offered.png"))
    # The offered name taken: the chooser asks before it replaces the file.
    flow.keys("Return")
    flow.wait_for("the question before " + name + " is replaced", lambda: shown() == 3)
    flow.grab(os.path.join(work, "replace_question.png"))
    flow.keys("Escape")  # No: back in the chooser
    flow.wait_for("the chooser without its question", lambda: shown() == 2)
    flow.choose_file("rutile_bv.cfl", TITLE)
    text = flow.wait_file(os.path.join(work, "rutile_bv.cfl"), "DMAX")
    if not text.startswith("Title Rutile for the powder pattern\n") or "Spgr  P 42/m n m\n" not in text:
        flow.fail("rutile_bv.cfl is not the bond-valence job of the rutile:\n" + text)
    flow.wait_for("the chooser closed", lambda: shown() == 1)
    # rutile_bv.cfl is the job's own now: Save writes it without a question.
    w = flow.find(TITLE)
    flow.click(w, *TITLE_FIELD)
    flow.keys("ctrl+a")
    flow.type_text("Rutile for Vark_Nel")
    flow.click(w, *FILE)
    flow.click(w, *SAVE)
    flow.wait_file(os.path.join(work, "rutile_bv.cfl"), "Title Rutile for Vark_Nel\n")
    if shown() != 1:
        flow.fail("the second Save asked for a name")
    with open(os.path.join(work, name), "rb") as f:
        if f.read() != original:
            flow.fail(name + " was changed by the Save")
    flow.click(w, *EXIT)
    flow.ended_cleanly("gvark_nel")
    print(f"gvark_nel: {name} kept byte for byte; the job saved as rutile_bv.cfl, then in place")


if __name__ == "__main__":
    main()
