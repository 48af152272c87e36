#!/usr/bin/python3
"""The plotter used by hand on the rutile example's profile file (real input
events):

    flow_prf_zoom.py SERAPONT PRF WORK        (under xvfb-run)

The first start's preferences box is answered by Return; File -> "Open
Pattern file (*.dat)" on a small XYDATA file
shows the format chooser, which must be no larger than its content (its
fourteen formats and the OK/Cancel row: about 530x225 pixels, where its
resource's size would make it some 450x680) and is left by Escape;
Options -> Preferences... on its "Graphic 2D" page is no wider than its
columns (its picture kept as preferences_graphic_2d.png) and is left by
Escape; a file of no format with OK in the format chooser and nothing
chosen gives a message naming the file; File -> "Open
Rietveld/Profile file (*.prf)" (keyboard) and the file typed in the chooser
open the profile; File -> "Save Graphic into file..." writes it as SVG; a
drag across the plot from 60 to 80 degrees zooms in, and a second SVG is
written; File -> Exit ends the program. On disk: both pictures are SVG of the
window's plot, and the zoomed one draws under 0.6 of the whole one's
elements (about a quarter).
"""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Serapont-2006 Version: 0.50-2012"
# Client pixels: the plot frame spans 20..140 degrees over x 186..647.
ZOOM_FROM, ZOOM_TO = (340, 140), (416, 470)
SVG_RADIO = (147, 47)  # in "Select Graphic Format File"
GRAPHIC_2D_TAB = (155, 22)  # in "Preferences"
OPTIONS_MENU, PREFERENCES_ITEM = (463, 8), (505, 29)


def export(name):
    flow.find(TITLE)
    flow.keys("alt+f")
    # Past the open items, Numor files, Save profile as, Save Buffer file.
    flow.keys(*["Down"] * 7, "Return")
    d = flow.find("Select Graphic Format File")
    flow.click(d, *SVG_RADIO)
    flow.keys("Return")
    flow.choose_file(name, "Exporting Graphics")
    flow.find("Hard copy options")
    flow.keys("Return")  # the name proposed is the one typed
    path = os.path.join(flow._work, name)
    text = flow.wait_file(path, "</svg>")
    if not text.startswith("<?xml") or "<svg" not in text:
        flow.fail(name + " is not an SVG picture")
    return text


def marks(svg):
    """The number of drawing elements of the picture."""
    return len(re.findall(r"<(?:path|use|line|polyline|circle)\b", svg))


def chooser_size(work):
    """The format chooser of a .dat file fits its content."""
    with open(os.path.join(work, "small.dat"), "w") as f:
        f.write("XYDATA\nTITLE three points\n20.0 100.0 10.0\n20.1 120.0 11.0\n20.2 90.0 9.5\n")
    flow.find(TITLE)
    flow.keys("alt+f", "Return")
    flow.choose_file("small.dat", ".*")
    d = flow.find("Format of the data file")
    flow.grab(os.path.join(work, "format_chooser.png"), d)
    geometry = flow.xdotool("getwindowgeometry", d)
    m = re.search(r"Geometry: (\d+)x(\d+)", geometry)
    if m is None:
        flow.fail("no geometry of the format chooser: " + geometry)
    width, height = int(m.group(1)), int(m.group(2))
    print(f"format chooser: {width}x{height} pixels")
    if width > 640 or height > 300:
        flow.fail(f"the format chooser is {width}x{height} pixels, larger than its content")
    flow.keys("Escape")
    flow.gone("Format of the data file")


def window_size(w):
    m = re.search(r"Geometry: (\d+)x(\d+)", flow.xdotool("getwindowgeometry", w))
    if m is None:
        flow.fail("no geometry of window " + w)
    return int(m.group(1)), int(m.group(2))


def preferences(work):
    """Options -> Preferences..., its "Graphic 2D" page: the dialog fits the
    screen, as wide as its columns (it opened 1264 pixels wide with its
    labels a screen away from their fields); Exit closes it."""
    w = flow.find(TITLE)
    flow.click(w, *OPTIONS_MENU)
    flow.click(w, *PREFERENCES_ITEM)
    d = flow.find("Preferences")
    flow.click(d, *GRAPHIC_2D_TAB)
    flow.grab(os.path.join(work, "preferences_graphic_2d.png"), d)
    width, height = window_size(d)
    print(f"preferences: {width}x{height} pixels")
    if width > 900 or height > 760:
        flow.fail(f"the preferences dialog is {width}x{height} pixels, wider than its columns")
    flow.keys("Escape")
    flow.gone("Preferences")


def no_format(work, transcript):
    """A file of no format the plotter reads: the format chooser, OK with
    nothing chosen, and a message naming the file."""
    with open(os.path.join(work, "notes.dat"), "w") as f:
        f.write("a letter to a friend\nwith no numbers in it\n")
    flow.find(TITLE)
    flow.keys("alt+f", "Return")
    flow.choose_file("notes.dat", ".*")
    flow.find("Format of the data file")
    flow.keys("Return")
    flow.find("Error Message")
    flow.keys("Return")
    flow.gone("Error Message")
    # The box is written down once answered.
    flow.wait_file(transcript, "No format was chosen for the file " + os.path.join(work, "notes.dat"), timeout=10)


def main():
    program, prf, work = sys.argv[1:]
    transcript = os.path.join(work, "transcript.txt")
    flow.start([program], work, env={"QUORVANE": os.path.join(work, "install"), "GUIKIT_TRANSCRIPT": transcript},
               dirs=["install"])
    shutil.copy(prf, os.path.join(work, "rutile.prf"))
    flow.find("Loading preferences file")
    flow.keys("Return")
    chooser_size(work)
    preferences(work)
    no_format(work, transcript)
    flow.find(TITLE)
    flow.keys("alt+f", "Down", "Return")
    flow.choose_file("rutile.prf", "Select PRF files to open")
    full = export("full.svg")
    w = flow.find(TITLE)
    flow.drag(w, *ZOOM_FROM, *ZOOM_TO)
    zoomed = export("zoomed.svg")
    a, b = marks(full), marks(zoomed)
    print(f"drawing elements: {a} of the whole profile, {b} zoomed to 60-80 degrees")
    if full == zoomed:
        flow.fail("the zoom drag left the picture as it was")
    if not b < 0.6 * a:
        flow.fail(f"the zoomed picture draws {b} elements, the whole one {a}: not zoomed in")
    flow.find(TITLE)
    flow.keys("alt+f", "x")
    rc = flow.ended()
    if rc != 0:
        flow.fail(f"Exit ended the plotter with status {rc}")
    print("Serapont-2006: the profile opened, zoomed and exported")


if __name__ == "__main__":
    main()
