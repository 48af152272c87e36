#!/usr/bin/python3
"""zq_studio used by hand on a .cfl file (real input events):

    flow_bond.py ZQ_STUDIO CFL WORK        (under xvfb-run)

File -> Open and the file typed in the chooser read the rock-salt
structure, its name shown in the status field of the strip above the view
(one line of text) and the view filling its pane; Structure -> Bonds opens the bonds dialog with only "-New bond-"
listed, where the atoms Na and Cl and the distances 2.5 and 3.0 are typed
in the fields and OK takes the bond, which is drawn at once (the file writes
the species NA and CL). The window made taller than the room left for a
title bar is drawn whole at its new size. The bonds dialog opened again, a
click in the main window and one back in the dialog, Escape closes it.
File -> Exit with the bond not saved asks about the unsaved scene, and
Escape keeps the program; File -> Save as writes the scene and File -> Exit
then ends the program without a question. On disk:
the scene file holds both atoms and the bond's CONN line.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "ZqStudio Ver-2.0"
# Client pixels of the main window (its menus) and of the bonds dialog.
FILE, STRUCTURE, BONDS = (20, 8), (72, 8), (87, 117)
ATOM1, ATOM2, DMIN, DMAX, OK = (176, 336), (176, 364), (175, 393), (175, 422), (138, 500)
LABEL = (30, 15)  # "Bond definitions:" in the bonds dialog
# Screen pixels of the window at the top left of a screen without a window
# manager: the rows of the strip above the view, the status field across
# it, the bottom edge of the view (the window's client area is 760 high).
STRIP, STATUS_X, VIEW_BOTTOM = (52, 90), (370, 780), 760


def colour_counts(path):
    """The screen's pixels of the rock-salt atoms' colours: the sodium's
    yellow (the bonds' halves at sodium too) and the chlorine's green."""
    subprocess.run(["import", "-window", "root", "-depth", "8", path], check=True, timeout=30)
    with open(path, "rb") as f:
        data = f.read()
    body = data[data.find(b"\n255\n") + 5:]
    yellow = green = 0
    for i in range(0, len(body) - 2, 3):
        r, g, b = body[i], body[i + 1], body[i + 2]
        if r > 120 and g > 120 and b < 90 and abs(r - g) < 60:
            yellow += 1
        elif g > 150 and r < 100 and b < 100:
            green += 1
    return yellow, green


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    head = data.split(b"\n", 3)  # P6, width height, 255, pixels
    width, height = (int(v) for v in head[1].split())
    return width, height, head[3]


def status_field(work, name):
    """The status field of the strip above the view shows the file's name
    (dark blue on white, one line high), and the view fills the pane below
    the strip to the window's bottom edge (no band of another colour)."""
    path = os.path.join(work, "status_field.ppm")
    subprocess.run(["import", "-window", "root", "-depth", "8", path], check=True, timeout=30)
    flow.grab(os.path.join(work, "status_field.png"))
    width, height, body = read_ppm(path)
    blue = 0
    for y in range(STRIP[0], STRIP[1]):
        for x in range(STATUS_X[0], STATUS_X[1]):
            i = 3 * (y * width + x)
            r, g, b = body[i], body[i + 1], body[i + 2]
            blue += r < 60 and g < 60 and 90 < b < 170
    print(f"status field: {blue} dark blue pixels of '{name}'")
    if blue < 40:
        flow.fail(f"the status field does not show the file name '{name}'")
    i = 3 * ((VIEW_BOTTOM - 2) * width + 500)
    if body[i:i + 3] == b"\xff\xff\xff":
        flow.fail("the view leaves a white band at the bottom of its pane")


def main():
    program, cfl, work = sys.argv[1:]
    flow.start([program], work, [cfl])
    name = os.path.basename(cfl)
    w = flow.find(TITLE, settle=3.0)  # the splash's two seconds
    w = flow.find(TITLE)  # the window is made again when the view is put in it
    flow.click(w, *FILE)
    flow.keys("o")
    flow.choose_file(name, "Open ZqStudio files")
    w = flow.find(TITLE, settle=1.0)
    status_field(work, name)
    before = colour_counts(os.path.join(work, "before_bond.ppm"))
    flow.click(w, *STRUCTURE)
    flow.click(w, *BONDS)
    d = flow.find("Bonds...")
    for place, text in ((ATOM1, "Na"), (ATOM2, "Cl"), (DMIN, "2.5"), (DMAX, "3.0")):
        flow.click(d, *place)
        flow.keys("ctrl+a")
        flow.type_text(text)
    flow.keys("Tab")
    flow.click(d, *OK)
    flow.gone("Bonds...")
    w = flow.find(TITLE, settle=1.0)
    after = colour_counts(os.path.join(work, "after_bond.ppm"))
    print(f"yellow and green pixels: {before} before the bond, {after} after")
    if after[0] < before[0] + 300 or after[1] < before[1] + 300:
        flow.fail("the bond taken by OK is not drawn")
    # Taller than the free area leaves room for with a title bar: kept, and
    # the view drawn whole at its new size.
    flow.xdotool("windowsize", w, 1000, 790)
    w = flow.find(TITLE, settle=1.5)
    grown = colour_counts(os.path.join(work, "grown.ppm"))
    print(f"yellow and green pixels after the window grew: {grown}")
    if grown[1] < after[1]:
        flow.fail("the view is not drawn whole after the window grew")
    # Escape closes the dialog after a click in the main window and one back
    # in the dialog.
    flow.click(w, *STRUCTURE)
    flow.click(w, *BONDS)
    d = flow.find("Bonds...")
    flow.click(w, 100, 400)
    flow.click(d, *LABEL)
    flow.keys("Escape")
    flow.gone("Bonds...", timeout=5)
    # Exit with the bond not saved asks first; Escape (Cancel) keeps the
    # program and its scene.
    w = flow.find(TITLE)
    flow.click(w, *FILE)
    flow.keys("x")
    flow.find("ZqStudio")
    flow.grab(os.path.join(work, "unsaved_question.png"))
    flow.keys("Escape")
    flow.gone("ZqStudio", timeout=5)
    flow.running()
    w = flow.find(TITLE)
    flow.click(w, *FILE)
    flow.keys("a")
    flow.choose_file("scene.kvs", "Save ZqStudio files")
    text = flow.wait_file(os.path.join(work, "scene.kvs"), "CONN")
    conn = [line.split() for line in text.splitlines() if line.startswith("CONN")]
    if len(conn) != 1 or conn[0][1:5] != ["Na", "Cl", "2.500", "3.000"]:
        flow.fail("the saved scene's bonds are " + repr(conn) + ", not Na Cl 2.500 3.000")
    for atom in ("ATOM Na", "ATOM Cl"):
        if atom not in text:
            flow.fail(f"the saved scene lacks '{atom}'")
    w = flow.find(TITLE)
    flow.click(w, *FILE)
    flow.keys("x")
    flow.ended_cleanly("zq_studio")
    print("zq_studio: the .cfl opened, a bond added in its dialog and saved")


if __name__ == "__main__":
    main()
