#!/usr/bin/python3
"""zq_studio saving a scene read from a structure file (real input events):

    flow_save_structure.py ZQ_STUDIO CFL WORK        (under xvfb-run)

Twice the rock-salt structure file opened from the command line and its
box changed in Structure -> Box limits:
- File -> Exit asks "Save them first?"; Yes opens the save chooser with
  rocksalt.kvs offered, which Return takes: the program ends, rocksalt.kvs
  holds the scene with the changed box and rocksalt.cfl is byte for byte
  as it was (its title, displacements, occupancies and charges kept);
- the toolbar's Save File opens the same chooser with rocksalt.kvs offered;
  the scene file written is the scene's file from then on: after another
  change Save File writes it at once, without a chooser, and rocksalt.cfl
  is still as it was.
"""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "ZqStudio Ver-2.0"
BOX_TITLE = r"Box limits\.\.\."
CHOOSER = "Save ZqStudio files"
# Client pixels of the main window (its menus, the Save File button of the
# second toolbar) and of the box dialog (the text of x max, OK).
FILE, STRUCTURE, BOX_LIMITS, SAVE_FILE = (20, 8), (72, 8), (98, 73), (16, 137)
X_MAX, OK = (80, 49), (48, 205)


def set_x_max(w, text):
    flow.click(w, *STRUCTURE)
    flow.click(w, *BOX_LIMITS)
    d = flow.find(BOX_TITLE)
    flow.click(d, *X_MAX)
    flow.keys("ctrl+a")
    flow.type_text(text)
    flow.keys("Tab")
    flow.click(d, *OK)
    flow.gone(BOX_TITLE)
    return flow.find(TITLE, settle=1.0)


def take_offered_name(work, shot):
    """The save chooser's name field as it opens: it must offer rocksalt.kvs,
    which Return takes."""
    flow.find(CHOOSER, settle=1.0)
    flow.grab(os.path.join(work, shot))
    flow.keys("ctrl+a", "ctrl+c")
    # Read until the copy is there: it may be late on a loaded machine.
    offered = ""
    end = time.monotonic() + flow.DEADLINE
    while time.monotonic() < end and offered != "rocksalt.kvs":
        time.sleep(0.3)
        offered = flow.clipboard().strip()
    print(f"the save chooser offers '{offered}'")
    if offered != "rocksalt.kvs":
        flow.fail(f"the save chooser offers '{offered}', not rocksalt.kvs")
    flow.keys("Return")
    flow.gone(CHOOSER)


def box_line(path):
    with open(path, encoding="latin-1") as f:
        return [line for line in f.read().splitlines() if line.startswith("BOX")]


def unchanged(cfl, copy):
    with open(cfl, "rb") as a, open(copy, "rb") as b:
        if a.read() != b.read():
            with open(copy, encoding="latin-1") as f:
                flow.fail("rocksalt.cfl was rewritten; it now reads:\n" + f.read())


def main():
    program, cfl, top = sys.argv[1:]
    shutil.rmtree(top, ignore_errors=True)
    # Exit with the change not saved: Yes, and the offered scene file.
    work = os.path.join(top, "exit")
    flow.start([program, "rocksalt.cfl"], work, [cfl])
    w = flow.find(TITLE, settle=3.0)  # the splash's two seconds
    w = flow.find(TITLE)
    w = set_x_max(w, "2.00")
    flow.click(w, *FILE)
    flow.keys("x")
    flow.find("ZqStudio")
    flow.grab(os.path.join(work, "save_them_first.png"))
    flow.keys("alt+y")
    take_offered_name(work, "chooser_on_exit.png")
    flow.ended_cleanly("zq_studio")
    unchanged(cfl, os.path.join(work, "rocksalt.cfl"))
    kvs = os.path.join(work, "rocksalt.kvs")
    if not os.path.exists(kvs) or box_line(kvs) != ["BOX  -0.150   2.000  -0.150   1.150  -0.150   1.150"]:
        flow.fail("rocksalt.kvs does not hold the changed box (x max 2.000)")
    # The toolbar's Save File: the offered scene file, then that file.
    work = os.path.join(top, "toolbar")
    flow.start([program, "rocksalt.cfl"], work, [cfl])
    w = flow.find(TITLE, settle=3.0)
    w = flow.find(TITLE)
    w = set_x_max(w, "3.00")
    flow.click(w, *SAVE_FILE)
    take_offered_name(work, "chooser_on_save.png")
    kvs = os.path.join(work, "rocksalt.kvs")
    flow.wait_file(kvs, "BOX  -0.150   3.000")
    w = flow.find(TITLE, settle=1.0)
    flow.grab(os.path.join(work, "saved_as_scene.png"))
    w = set_x_max(w, "1.50")
    flow.click(w, *SAVE_FILE)
    flow.wait_file(kvs, "BOX  -0.150   1.500")
    flow.running()
    unchanged(cfl, os.path.join(work, "rocksalt.cfl"))
    w = flow.find(TITLE)
    flow.click(w, *FILE)
    flow.keys("x")
    flow.ended_cleanly("zq_studio")
    print("zq_studio: the scene of rocksalt.cfl saved as rocksalt.kvs, the structure file left as it was")


if __name__ == "__main__":
    main()
