#!/usr/bin/python3
"""VLumeria used by hand on the rutile density file (real input events):

    flow_open_map.py VLUMERIA MAP WORK        (under xvfb-run)

File -> Open and the file typed in the chooser show the map window, its
title naming the map's job and its contour lines drawn; Simulation Show
(toolbar) passes the layers at a pace a person follows, the legend off
meanwhile and back after them; the toolbar's exit leaves the map window; the map opened again, the main menu's Quit
ends the program from the map window. On disk: a grab
of the screen (map.ppm) holds the red-to-yellow contours of the two
density peaks, about twenty times the pixels of those colours that the
start screen's toolbar has.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

FILE, QUIT, EXIT_MAP, SHOW = (20, 8), (262, 8), (451, 34), (223, 34)
# Screen pixels (the window at the top left): the section and the legend.
MAP_BOX, LEGEND_BOX = (200, 130, 720, 630), (860, 110, 1022, 620)
# The status bar's first part, where the layer shown is named.
LAYER_BOX = (4, 692, 490, 711)


def warm_pixels(path):
    """The screen's pixels in the colours of the high contour levels (red to
    yellow), which neither the start screen nor the kit's controls use."""
    subprocess.run(["import", "-window", "root", "-depth", "8", path], check=True, timeout=30)
    with open(path, "rb") as f:
        data = f.read()
    body = data[data.find(b"\n255\n") + 5:]
    return sum(1 for i in range(0, len(body) - 2, 3) if body[i] > 200 and body[i + 2] < 120 and body[i + 1] > 60)


def screen(path):
    subprocess.run(["import", "-window", "root", "-depth", "8", path], check=True, timeout=30)
    with open(path, "rb") as f:
        head = f.read().split(b"\n", 3)
    width, height = (int(v) for v in head[1].split())
    return width, head[3]


def lit(shot, box):
    """The pixels of a region of a screen grab that are not black."""
    width, body = shot
    x0, y0, x1, y1 = box
    n = 0
    for y in range(y0, y1):
        row = body[3 * width * y:3 * width * (y + 1)]
        for x in range(x0, x1):
            n += max(row[3 * x:3 * x + 3]) > 60
    return n


def inked(shot, box):
    """The pixels of a region of a screen grab in dark ink (text on the
    status bar's light grey)."""
    width, body = shot
    x0, y0, x1, y1 = box
    n = 0
    for y in range(y0, y1):
        row = body[3 * width * y:3 * width * (y + 1)]
        for x in range(x0, x1):
            n += max(row[3 * x:3 * x + 3]) < 110
    return n


def show(w, work):
    """Simulation Show: the layers pass at a pace a person follows (the
    section differs between two grabs a second apart, the program still
    answering), the legend is off meanwhile and back after the last layer;
    the status bar names the layer shown meanwhile and after the show, the
    pointer still resting on the toolbar's button."""
    flow.click(w, *SHOW)
    time.sleep(0.6)
    early = screen(os.path.join(work, "show_early.ppm"))
    time.sleep(1.0)
    later = screen(os.path.join(work, "show_later.ppm"))
    flow.running()
    if early[1][3 * early[0] * MAP_BOX[1]:3 * early[0] * MAP_BOX[3]] == later[1][3 * later[0] * MAP_BOX[1]:3 * later[0] * MAP_BOX[3]]:
        flow.fail("the section did not change during the show: the layers are not seen passing")
    if lit(early, LEGEND_BOX) > 200:
        flow.fail("the legend is drawn while the layers pass")
    if inked(early, LAYER_BOX) < 40:
        flow.fail("the status bar names no layer while the layers pass")
    time.sleep(5.0)
    end = screen(os.path.join(work, "show_end.ppm"))
    flow.grab(os.path.join(work, "show_end.png"))
    print(f"legend pixels: {lit(early, LEGEND_BOX)} during the show, {lit(end, LEGEND_BOX)} after it")
    if lit(end, LEGEND_BOX) < 500:
        flow.fail("the legend did not come back after the show")
    print(f"status ink: {inked(early, LAYER_BOX)} during the show, {inked(end, LAYER_BOX)} after it")
    if inked(end, LAYER_BOX) < 40:
        flow.fail("the status bar names no layer after the show")


def main():
    program, bin_map, work = sys.argv[1:]
    flow.start([program], work, [bin_map])
    w = flow.find("VLumeria Program", settle=1.0)
    before = warm_pixels(os.path.join(work, "start.ppm"))
    flow.click(w, *FILE)
    flow.keys("o")
    flow.choose_file(os.path.basename(bin_map), "Load Input File")
    w = flow.find("VLumeria Program: Rutile TiO2.*", settle=1.5)
    after = warm_pixels(os.path.join(work, "map.ppm"))
    print(f"pixels of the high levels' colours: {before} before, {after} with the map")
    if after < 500 or after < 5 * before:
        flow.fail("the map's contour lines are not on the screen")
    show(w, work)
    flow.click(w, *EXIT_MAP)  # the toolbar's "Exit on Graphics part"
    w = flow.find("VLumeria Program")
    flow.click(w, *FILE)
    flow.keys("o")
    flow.choose_file(os.path.basename(bin_map), "Load Input File")
    w = flow.find("VLumeria Program: Rutile TiO2.*", settle=1.5)
    flow.grab(os.path.join(work, "map_menu.png"))
    flow.click(w, *QUIT)  # the main menu's Quit, with the map shown
    rc = flow.ended()
    if rc != 0:
        flow.fail(f"Quit ended VLumeria with status {rc}")
    print("VLumeria: the density map opened from the File menu and shown")


if __name__ == "__main__":
    main()
