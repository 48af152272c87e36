#!/usr/bin/python3
"""ViGOL's Save As by hand (real input events) beside another job's control
file:

    flow_save_as.py VIGOL JOB_FOLDER OTHER_PCR WORK        (under xvfb-run)

The editor starts on rutile.pcr with mnf2.pcr (another job) beside it.
- The toolbar's Save As, mnf2 typed (no extension) and Return: the editor
  asks whether to replace mnf2.pcr, naming it; No (Return, the default)
  gives the chooser back with the name, and Escape cancels it: mnf2.pcr is
  byte for byte as it was.
- Save As, mnf2 and Return again; Yes (Alt+Y): mnf2.pcr now holds the
  rutile job, which is the job's file from then on.
- The General button's dialog left with Escape (Cancel), then Exit: the
  program ends without asking about unsaved changes.
Started again on rutile.pcr: Save As into a folder that cannot be written
(blocker/rutile2, blocker a file, which root cannot write into either): the
error box names the file; after it the job keeps its name, and the
toolbar's Save writes rutile.pcr again without a box.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Editor of PCR Files"
CHOOSER = "Quorvane Files (PCR)"  # the choosers' title, and the question's
# Client pixels of the main window: the toolbar's Save and Save As, the
# General button of the main panel, the menu bar's Exit.
SAVE, SAVE_AS, GENERAL, EXIT = (118, 38), (151, 38), (336, 103), (267, 8)


def shown(n):
    return lambda: len(flow.visible_windows()) == n


def chooser():
    return flow.chooser_open(CHOOSER)


def question():
    return flow.question_open(CHOOSER)


def save_as(w, name, work, shot):
    """The toolbar's Save As with `name` typed in the chooser (a folder typed
    first, its completion list let settle before the name follows)."""
    flow.click(w, *SAVE_AS)
    flow.wait_for("the save chooser", chooser)
    flow.keys("ctrl+a")
    folder, base = os.path.split(name)
    if folder:
        flow.type_text(folder + "/")
        time.sleep(2.0)
    flow.type_text(base)
    time.sleep(0.5)
    flow.grab(os.path.join(work, shot))
    flow.keys("Return")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    program, job, other, top = sys.argv[1:]
    files = [os.path.join(job, "rutile.pcr"), os.path.join(job, "rutile.dat"), other]
    work = os.path.join(top, "replace")
    flow.start([program, "rutile.pcr"], work, files)
    mnf2 = os.path.join(work, "mnf2.pcr")
    original = read(mnf2)
    w = flow.find(TITLE, settle=1.5)
    # A bare name: the question names mnf2.pcr; No, then the chooser cancelled.
    save_as(w, "mnf2", work, "typed_mnf2.png")
    flow.wait_for("the question before mnf2.pcr is replaced", question)
    flow.grab(os.path.join(work, "replace_question.png"))
    flow.keys("Return")
    flow.wait_for("the chooser back after No", chooser)
    flow.keys("Escape")
    flow.wait_for("the chooser closed", shown(1))
    if read(mnf2) != original:
        flow.fail("mnf2.pcr was changed after the question was answered No")
    # Yes replaces it with the rutile job.
    w = flow.find(TITLE)
    save_as(w, "mnf2", work, "typed_mnf2_again.png")
    flow.wait_for("the question before mnf2.pcr is replaced", question)
    flow.keys("alt+y")
    text = flow.wait_file(mnf2, "Rutile TiO2")
    if not text.startswith("Rutile TiO2"):
        flow.fail("mnf2.pcr does not hold the rutile job after Yes:\n" + text[:300])
    flow.wait_for("the chooser and the question closed", shown(1))
    # A dialog left with Cancel: Exit asks nothing.
    w = flow.find(TITLE)
    flow.click(w, *GENERAL)
    flow.find("General Information")
    flow.keys("Escape")
    flow.gone("General Information")
    w = flow.find(TITLE)
    flow.click(w, *EXIT)
    flow.ended_cleanly("ViGOL")
    # A folder that cannot be written (for root too: its name is a file's):
    # the box, and the job keeps its name; Save writes the job's own file.
    work = os.path.join(top, "failed")
    flow.start([program, "rutile.pcr"], work, files)
    rutile = os.path.join(work, "rutile.pcr")
    w = flow.find(TITLE, settle=1.5)
    with open(os.path.join(work, "blocker"), "w", encoding="latin-1") as f:
        f.write("a file, where the name typed wants a folder\n")
    save_as(w, "blocker/rutile2", work, "typed_blocked.png")
    flow.find("Error Message", settle=0.5)
    flow.grab(os.path.join(work, "write_failed.png"))
    flow.keys("Return")
    flow.wait_for("the error box closed", shown(1))
    before = os.stat(rutile).st_mtime_ns
    w = flow.find(TITLE)
    flow.grab(os.path.join(work, "after_the_failed_save.png"), w)
    flow.click(w, *SAVE)
    flow.wait_for("rutile.pcr saved again", lambda: os.stat(rutile).st_mtime_ns != before)
    time.sleep(1.0)
    if len(flow.visible_windows()) != 1:
        flow.fail("the Save after the failed Save As showed a box (it wrote the failed name again?)")
    w = flow.find(TITLE)
    flow.click(w, *EXIT)
    flow.ended()  # 0, or 1 where the stop path names the failed write
    print("ViGOL: mnf2.pcr kept after No, replaced after Yes; the failed Save As left the job's name")


if __name__ == "__main__":
    main()
