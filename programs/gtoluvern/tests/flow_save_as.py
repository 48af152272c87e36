#!/usr/bin/python3
"""gtoluvern's Save as beside another job's .smb, and Save while the results
window is open, by hand (real input events):

    flow_save_as.py GTOLUVERN JOB_SMB WORK        (under xvfb-run)

The form starts on abc.smb (a copy of JOB_SMB) with other.smb, another
job's input, and abc.bsr, a listing, beside it.
- The toolbar's Save as, other typed (no extension) and Return: the front
  end asks whether to replace other.smb, naming it; No (Return, the
  default) gives the chooser back, and Escape cancels it: other.smb is byte
  for byte as it was.
- The toolbar's View results opens "TolUvern Text Editor" on abc.bsr;
  while it is open the title typed anew and the toolbar's Save writes
  abc.smb with it, and File -> Save as ..., other and Yes (Alt+Y) replace
  other.smb with the job.
- The results window closed, Exit (menu bar) ends the program.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "TolUvern Gui Interface"  # the main window's, the choosers' and the question's title
VIEWER = "TolUvern Text Editor"
# Client pixels: the toolbar's Save, Save as and View results; the File
# menu and its Save as; the Exit of the menu bar; the form's Title field.
SAVE, SAVE_AS, VIEW_RESULTS = (66, 34), (91, 34), (149, 34)
FILE, FILE_SAVE_AS, EXIT = (20, 8), (64, 97), (193, 8)
TITLE_FIELD = (458, 290)
OTHER = "TITLE another job's input\nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 G \nBASIR\n"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def name_in_chooser(name):
    flow.wait_for("the save chooser", lambda: flow.chooser_open(TITLE, 1))
    flow.keys("ctrl+a")
    flow.type_text(name)
    flow.keys("Return")
    flow.wait_for("the question before other.smb is replaced", lambda: flow.question_open(TITLE, 1))


def main():
    program, job, work = sys.argv[1:]
    inputs = work + "_inputs"  # the files the work folder starts with
    shutil.rmtree(inputs, ignore_errors=True)
    os.makedirs(inputs)
    shutil.copy(job, os.path.join(inputs, "abc.smb"))
    with open(os.path.join(inputs, "other.smb"), "w", encoding="latin-1") as f:
        f.write(OTHER)
    with open(os.path.join(inputs, "abc.bsr"), "w", encoding="latin-1") as f:
        f.write("a listing of the abc job\n")
    flow.start([program, "abc.smb"], work, [os.path.join(inputs, n) for n in ("abc.smb", "other.smb", "abc.bsr")],
               env={"QUORVANE": None})
    other = os.path.join(work, "other.smb")
    w = flow.find(TITLE, settle=1.0)
    # No: other.smb kept.
    flow.click(w, *SAVE_AS)
    name_in_chooser("other")
    flow.grab(os.path.join(work, "replace_question.png"))
    flow.keys("Return")
    flow.wait_for("the chooser back after No", lambda: flow.chooser_open(TITLE, 1))
    flow.keys("Escape")
    flow.wait_for("the chooser closed", lambda: len(flow.visible_windows()) == 1)
    if read(other).decode("latin-1") != OTHER:
        flow.fail("other.smb was changed after the question was answered No")
    # The results window open: Save and Save as work.
    w = flow.find(TITLE)
    flow.click(w, *VIEW_RESULTS)
    viewer = flow.find(VIEWER)
    flow.xdotool("windowmove", viewer, 700, 450)
    w = flow.find(TITLE, settle=1.0)
    flow.click(w, *TITLE_FIELD)
    flow.keys("ctrl+a")
    flow.type_text("Saved while the results are shown")
    flow.keys("Tab")
    flow.click(w, *SAVE)
    flow.wait_file(os.path.join(work, "abc.smb"), "TITLE Saved while the results are shown")
    flow.grab(os.path.join(work, "saved_with_results_shown.png"))
    flow.click(w, *FILE)
    flow.click(w, *FILE_SAVE_AS)
    name_in_chooser("other")
    flow.keys("alt+y")
    flow.wait_file(other, "TITLE Saved while the results are shown")
    flow.wait_for("the chooser and the question closed", lambda: len(flow.visible_windows()) == 2)
    flow.close(flow.find(VIEWER))
    flow.gone(VIEWER)
    w = flow.find(TITLE)
    flow.click(w, *EXIT)
    flow.ended_cleanly("gtoluvern")
    print("gtoluvern: other.smb kept after No, replaced after Yes; Save and Save as work beside the results")


if __name__ == "__main__":
    main()
