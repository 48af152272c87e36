#!/usr/bin/python3
"""gtoluvern used by hand (real input events), with a recording stand-in of
TolUvern first on PATH:

    flow_run.py GTOLUVERN FAKE_TOLUVERN WORK        (under xvfb-run)

The form is filled by clicks and typing: the code of files, the space group,
the k-vector in its grid (kx, ky, kz), the number of atoms and one atom in
the atoms grid; Run (menu bar) starts TolUvern; its listing window is closed (the
window manager's close request); Run again, and Exit chosen while the new
listing window is open ends the program. On disk: the .smb the form wrote holds the group, the
k-vector and the atom, and the stand-in was started as [WORK/bin/TolUvern, abc] in
the work folder.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "TolUvern Gui Interface"
# Client pixels of the form, as the Qt backend lays it out.
CODE, GROUP = (317, 200), (621, 322)
KX, KY, KZ = (160, 385), (260, 385), (449, 385)
ATOMS = (177, 513)
# The atoms grid once it has one row (its row header "Atom # 1" shown).
SYMBOL, X, Y, Z = (217, 560), (317, 560), (417, 560), (575, 560)
RUN_MENU, EXIT_MENU = (56, 8), (193, 8)


def field(w, place, text):
    flow.click(w, *place)
    flow.keys("ctrl+a")
    flow.type_text(text)
    flow.keys("Tab")


def cell(w, place, text):
    flow.click(w, *place, double=True)
    flow.keys("ctrl+a")
    flow.type_text(text)
    flow.keys("Return")


def main():
    program, fake, work = sys.argv[1:]
    record = os.path.join(work, "toluvern.txt")
    env = {"PATH": os.path.join(work, "bin") + os.pathsep + os.environ.get("PATH", ""),
           "TOLU_FAKE_RECORD": record, "GUIKIT_RUNNER": "spawn"}
    os.environ.pop("QUORVANE", None)
    flow.start([program], work, env=env, dirs=["bin"])
    shutil.copy(fake, os.path.join(work, "bin", "TolUvern"))
    w = flow.find(TITLE, settle=1.0)
    field(w, CODE, "abc")
    field(w, GROUP, "P -1")
    cell(w, KX, "0.5")
    cell(w, KY, "0")
    cell(w, KZ, "0")
    field(w, ATOMS, "1")
    cell(w, SYMBOL, "Fe")
    cell(w, X, "0.1")
    cell(w, Y, "0.2")
    cell(w, Z, "0.3")
    flow.grab(os.path.join(work, "filled.png"))
    flow.click(w, *RUN_MENU)
    text = flow.wait_file(record, "arg=abc")
    if text != f"dir={work}\narg={os.path.join(work, 'bin', 'TolUvern')}\narg=abc\n":
        flow.fail("TolUvern was started as:\n" + text)
    with open(os.path.join(work, "abc.smb"), encoding="latin-1") as f:
        smb = f.read()
    for want in ("SPGR  P -1", "KVEC   0.5000  0.0000  0.0000", "ATOM Fe   Fe    0.10000  0.20000  0.30000"):
        if want not in smb:
            flow.fail(f"abc.smb lacks '{want}':\n{smb}")
    flow.close(flow.find("TolUvern Text Editor"))
    flow.gone("TolUvern Text Editor")
    # Run again; this time Exit is chosen while the listing window is open
    # (moved aside, since it opens over the menu bar when no window manager runs).
    w = flow.find(TITLE)
    flow.click(w, *RUN_MENU)
    listing = flow.find("TolUvern Text Editor")
    flow.xdotool("windowmove", listing, 600, 450)
    w = flow.find(TITLE)
    flow.click(w, *EXIT_MENU)
    flow.ended_cleanly("gtoluvern")
    print("gtoluvern: the form filled with its k-vector grid, TolUvern run on abc.smb")


if __name__ == "__main__":
    main()
