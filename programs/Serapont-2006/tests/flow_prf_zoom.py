#!/usr/bin/python3
"""The plotter used by hand on the rutile example's profile file (real input
events):

    flow_prf_zoom.py SERAPONT PRF WORK        (under xvfb-run)

The first start's preferences box is answered by Return; File -> "Open
Pattern file (*.dat)" on a small XYDATA file shows the format chooser, which
must be no larger than its content (its fourteen formats and the OK/Cancel
row: about 530x225 pixels, where its resource's size would make it some
450x680) and is left by Escape; File -> "Open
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


def main():
    program, prf, work = sys.argv[1:]
    flow.start([program], work, env={"QUORVANE": os.path.join(work, "install")}, dirs=["install"])
    shutil.copy(prf, os.path.join(work, "rutile.prf"))
    flow.find("Loading preferences file")
    flow.keys("Return")
    chooser_size(work)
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
