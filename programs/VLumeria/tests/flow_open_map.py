#!/usr/bin/python3
"""VLumeria used by hand on the rutile density file (real input events):

    flow_open_map.py VLUMERIA MAP WORK        (under xvfb-run)

File -> Open and the file typed in the chooser show the map window, its
title naming the map's job and its contour lines drawn; the toolbar's
exit leaves the map window; the map opened again, the main menu's Quit
ends the program from the map window. On disk: a grab
of the screen (map.ppm) holds the red-to-yellow contours of the two
density peaks, about twenty times the pixels of those colours that the
start screen's toolbar has.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

FILE, QUIT, EXIT_MAP = (20, 8), (262, 8), (451, 34)


def warm_pixels(path):
    """The screen's pixels in the colours of the high contour levels (red to
    yellow), which neither the start screen nor the kit's controls use."""
    subprocess.run(["import", "-window", "root", "-depth", "8", path], check=True, timeout=30)
    with open(path, "rb") as f:
        data = f.read()
    body = data[data.find(b"\n255\n") + 5:]
    return sum(1 for i in range(0, len(body) - 2, 3) if body[i] > 200 and body[i + 2] < 120 and body[i + 1] > 60)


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
