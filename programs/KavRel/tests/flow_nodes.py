#!/usr/bin/python3
"""KavRel used by hand on a P 21/c input (real input events):

    flow_nodes.py KAVREL DATA_FOLDER WORK        (under xvfb-run)

Ctrl+O and the input typed in the chooser read the job and its reflections;
the plane view shows the reciprocal-lattice nodes; the input is closed
(toolbar), an input with a cell and no reflection file is opened and the
3-D view chosen (toolbar): it shows the nodes of the cell, not only the
axes; the toolbar's exit ends the program. On disk: a grab of the window
(nodes.ppm) shows nodes in the colour scale's blues and greens over the
black view, which the title screen before (start.ppm) has at most a
twentieth of, and the lattice nodes as white discs some 6 pixels across
(300 white pixels or more; about 580 drawn, where dots of a tenth of a
pixel's radius gave hardly any); the grab of the 3-D view (space.ppm) has 500 such pixels
or more (its axes alone, before the nodes were shown, none).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Reciprocal Space Visualizer Program"
EXIT = (287, 38)  # client pixels: the toolbar's exit button
CLOSE, SPACE = (52, 38), (205, 38)  # the toolbar's close and 3-D view buttons


def node_pixels(window, path):
    """Pixels of the view (below the toolbar, right of the side bar) in the
    blues and greens of the nodes; the title screen's texts are yellow."""
    subprocess.run(["import", "-window", str(window), "-depth", "8", path], check=True, timeout=30)
    with open(path, "rb") as f:
        data = f.read()
    head = data.split(b"\n", 3)
    width, height = (int(v) for v in head[1].split())
    body = head[3]
    n = 0
    for y in range(70, min(height - 120, 600)):
        row = body[3 * width * y:3 * width * (y + 1)]
        for x in range(45, width - 40):
            r, g, b = row[3 * x:3 * x + 3]
            n += r < 160 and max(g, b) > 150
    return n


def white_pixels(path):
    """Pixels of the plane view (below the toolbar, right of the side bar,
    above the status bar and the legend) in the white of the lattice nodes."""
    with open(path, "rb") as f:
        head = f.read().split(b"\n", 3)
    width, height = (int(v) for v in head[1].split())
    body = head[3]
    n = 0
    for y in range(70, min(height - 120, 600)):
        row = body[3 * width * y:3 * width * (y + 1)]
        for x in range(160, width - 120):
            r, g, b = row[3 * x:3 * x + 3]
            n += r > 200 and g > 200 and b > 200
    return n


def main():
    program, data, work = sys.argv[1:]
    flow.start([program], work, [os.path.join(data, n) for n in ("p21c.cfl", "p21c.hkl")], env={"QUORVANE": None})
    w = flow.find(TITLE, settle=1.0)
    before = node_pixels(w, os.path.join(work, "start.ppm"))
    flow.keys("ctrl+o")
    flow.choose_file("p21c.cfl", "KavRel Files")
    w = flow.find(TITLE, settle=1.5)
    after = node_pixels(w, os.path.join(work, "nodes.ppm"))
    flow.grab(os.path.join(work, "nodes.png"), w)  # for review
    white = white_pixels(os.path.join(work, "nodes.ppm"))
    print(f"white pixels of the lattice nodes: {white}")
    if white < 300:
        flow.fail(f"the lattice nodes are dots of a pixel or so ({white} white pixels)")
    print(f"node-coloured pixels of the view: {before} on the title screen, {after} with the job")
    if after < 1000 or after < 20 * before:
        flow.fail("the reciprocal-lattice nodes are not drawn visibly")
    flow.click(w, *CLOSE)
    with open(os.path.join(work, "cell_only.cfl"), "w") as f:
        f.write("TITLE no reflections\nCELL 5.0 6.0 7.0 90.0 100.0 90.0\nSPGR P 1 21/c 1\nD_MIN 1.45\n")
    flow.keys("ctrl+o")
    flow.choose_file("cell_only.cfl", "KavRel Files")
    w = flow.find(TITLE, settle=1.0)
    flow.click(w, *SPACE)
    w = flow.find(TITLE, settle=1.0)
    space = node_pixels(w, os.path.join(work, "space.ppm"))
    print(f"node-coloured pixels of the 3-D view of a cell without reflections: {space}")
    if space < 500:
        flow.fail("the 3-D view of a cell without reflections shows no nodes")
    flow.click(w, *EXIT)
    rc = flow.ended()
    if rc != 0:
        flow.fail(f"the exit button ended KavRel with status {rc}")
    print("KavRel: the P 21/c input loaded and its nodes shown")


if __name__ == "__main__":
    main()
