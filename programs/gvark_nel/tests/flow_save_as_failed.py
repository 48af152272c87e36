#!/usr/bin/python3
"""gvark_nel's Browse cancelled and a Save as that fails, by hand (real
input events):

    flow_save_as_failed.py GVARK_NEL JOB_FILE WORK        (under xvfb-run)

The job file given on the command line is opened.
- Browse..., then Escape in the directory chooser: the Working Directory
  field still names the work folder.
- File -> Save as ..., job2 typed, where job2.cfl is a folder (a name whose
  write fails for root too, for whom a read-only folder is writable): the
  question whether to replace job2.cfl, Yes, and the box that says the job
  could not be written. The job keeps its code and its folder: the code and
  Working Directory fields show them, and File -> Save then writes the
  job's file again without a box. Exit ends the program.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Vark_Nel GUI-Interface"  # the main window's and the choosers' title
# Client pixels: the File menu, its Save and Save as, the Exit of the menu
# bar; the code and Working Directory fields and the Browse button.
FILE, SAVE, SAVE_AS, EXIT = (20, 8), (48, 97), (64, 119), (273, 8)
CODE, WORKING_DIRECTORY, BROWSE = (268, 84), (225, 140), (368, 140)


def shown():
    """The number of visible windows of the program."""
    return len(flow.visible_windows())


def field(w, place, work, name):
    return flow.copy_text(w, *place, os.path.join(work, name)).strip()


def main():
    program, job, work = sys.argv[1:]
    name = os.path.basename(job)
    code = name[:name.rfind(".")]
    flow.start([program, name], work, [job], env={"QUORVANE": None}, dirs=["job2.cfl"])
    w = flow.find(TITLE, settle=1.0)
    # Browse cancelled: the field keeps the folder.
    flow.click(w, *BROWSE)
    flow.find("Select Working Directory", settle=1.0)
    flow.keys("Escape")
    flow.gone("Select Working Directory")
    w = flow.find(TITLE)
    shown_folder = field(w, WORKING_DIRECTORY, work, "folder_after_cancel.txt")
    if shown_folder != work:
        flow.fail(f"Browse -> Cancel left the Working Directory field '{shown_folder}', not {work}")
    # Save as onto a name whose write fails.
    flow.click(w, *FILE)
    flow.click(w, *SAVE_AS)
    flow.wait_for("the save chooser", lambda: flow.chooser_open(TITLE, 1))
    flow.choose_file("job2", TITLE)
    flow.wait_for("the question before job2.cfl is replaced", lambda: flow.question_open(TITLE, 1))
    flow.grab(os.path.join(work, "replace_question.png"))
    flow.keys("alt+y")
    flow.find("Error Message", settle=0.5)
    flow.grab(os.path.join(work, "not_written.png"))
    flow.keys("Return")
    flow.gone("Error Message")
    w = flow.find(TITLE, settle=1.0)
    flow.grab(os.path.join(work, "after_the_failed_save.png"), w)
    shown_code = field(w, CODE, work, "code_after_failure.txt")
    shown_folder = field(w, WORKING_DIRECTORY, work, "folder_after_failure.txt")
    if shown_code != code or shown_folder != work:
        flow.fail(f"after the failed Save as the job is '{shown_code}' in '{shown_folder}', not {code} in {work}")
    path = os.path.join(work, name)
    before = os.stat(path).st_mtime_ns
    flow.click(w, *FILE)
    flow.click(w, *SAVE)
    flow.wait_for(name + " saved again", lambda: os.stat(path).st_mtime_ns != before)
    if shown() != 1:
        flow.fail("the Save after the failed Save as showed a box")
    flow.click(w, *EXIT)
    flow.ended()
    print(f"gvark_nel: Browse -> Cancel kept the folder; the failed Save as kept the job {code} and its folder")


if __name__ == "__main__":
    main()
