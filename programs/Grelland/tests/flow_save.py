#!/usr/bin/python3
"""Grelland's Save on another program's structure file, by hand (real input
events):

    flow_save.py GRELLAND STRUCTURE_FILE WORK        (under xvfb-run)

File -> Open reads the crystal calculator's rocksalt.cfl (a title, a
comment line, Spin and Charge columns: a file Grelland does not write back
whole). File -> Save asks for a name, offering rocksalt.cfl; taking it, the
chooser asks whether to replace it, and No keeps it; nacl.cfl typed is
written. The title changed and File -> Save again writes nacl.cfl with no
question. File -> Exit ends the program. On disk: rocksalt.cfl byte for
byte as it was, nacl.cfl Grelland's job of the rock salt with the new title.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Powder Pattern Calculator"
CHOOSER = "Powder Pattern Calculation"
FILE, OPEN, SAVE, EXIT = (20, 8), (50, 73), (50, 119), (50, 189)  # client pixels
TITLE_FIELD = (500, 106)


def shown(title):
    """The number of visible windows titled `title`."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"],
                       capture_output=True, text=True)
    return len(r.stdout.split()) if r.returncode == 0 else 0


def main():
    program, structure, work = sys.argv[1:]
    flow.start([program], work, [structure], env={"QUORVANE": None})
    name = os.path.basename(structure)
    with open(structure, "rb") as f:
        original = f.read()
    w = flow.find(TITLE, settle=1.0)
    flow.click(w, *FILE)
    flow.click(w, *OPEN)
    flow.choose_file(name, CHOOSER)
    w = flow.find(TITLE)
    flow.click(w, *FILE)
    flow.click(w, *SAVE)
    flow.find(CHOOSER)
    flow.grab(os.path.join(work, "offered.png"))
    # The offered name taken: the chooser asks before it replaces the file.
    flow.keys("Return")
    flow.wait_for("the question before " + name + " is replaced", lambda: shown(CHOOSER) == 2)
    flow.grab(os.path.join(work, "replace_question.png"))
    flow.keys("Escape")  # No: back in the chooser
    flow.wait_for("the chooser without its question", lambda: shown(CHOOSER) == 1)
    flow.choose_file("nacl.cfl", CHOOSER)
    text = flow.wait_file(os.path.join(work, "nacl.cfl"), "Atom")
    if not text.startswith("Title  Rock salt, NaCl\n") or "Spgr F m -3 m\n" not in text:
        flow.fail("nacl.cfl is not the rock salt's job:\n" + text)
    flow.gone(CHOOSER)
    # nacl.cfl is the job's own now: Save writes it without a question.
    w = flow.find(TITLE)
    flow.click(w, *TITLE_FIELD)
    flow.keys("ctrl+a")
    flow.type_text("Rock salt for the pattern")
    flow.click(w, *FILE)
    flow.click(w, *SAVE)
    flow.wait_file(os.path.join(work, "nacl.cfl"), "Title  Rock salt for the pattern\n")
    if shown(CHOOSER):
        flow.fail("the second Save asked for a name")
    with open(os.path.join(work, name), "rb") as f:
        if f.read() != original:
            flow.fail(name + " was changed by the Save")
    flow.click(w, *FILE)
    flow.click(w, *EXIT)
    flow.ended_cleanly("Grelland")
    print(f"Grelland: {name} kept byte for byte; the job saved as nacl.cfl, then in place")


if __name__ == "__main__":
    main()
