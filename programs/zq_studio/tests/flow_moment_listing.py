#!/usr/bin/python3
"""zq_studio's list of magnetic moments by hand (real input events):

    flow_moment_listing.py ZQ_STUDIO CFL WORK        (under xvfb-run)

The rock-salt structure opened from the command line in a folder that
holds a pattern of the user's named temp.dat; Magnetic -> List magnetic
moments opens the window "Zq-Studio Magnetic list" with the listing ("No
moments found": the structure has none), and temp.dat is left byte for
byte (the listing was once written over it). The window is closed, and
File -> Exit ends the program.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "ZqStudio Ver-2.0"
LISTING = "Zq-Studio Magnetic list"
# Client pixels of the main window: the Magnetic menu and its fifth item,
# "List magnetic moments"; the File menu.
FILE, MAGNETIC, LIST_MOMENTS = (20, 8), (142, 8), (157, 117)
PATTERN = "10.00 120 11.0\n10.02 131 11.4\n10.04 127 11.3\n"


def main():
    program, cfl, work = sys.argv[1:]
    flow.start([program, os.path.basename(cfl)], work, files=[cfl])
    with open(os.path.join(work, "temp.dat"), "w") as f:
        f.write(PATTERN)
    w = flow.find(TITLE, settle=3.0)  # the splash's two seconds
    w = flow.find(TITLE)
    flow.click(w, *MAGNETIC)
    flow.click(w, *LIST_MOMENTS)
    listing = flow.find(LISTING)
    flow.grab(os.path.join(work, "moment_listing.png"), listing)
    text = flow.copy_text(listing, 100, 100, os.path.join(work, "copied.txt"))
    if "No moments found" not in text:
        flow.fail("the listing window does not show the listing: %r" % text[:200])
    with open(os.path.join(work, "temp.dat")) as f:
        kept = f.read()
    if kept != PATTERN:
        flow.fail("temp.dat of the user's was replaced by: %r" % kept[:200])
    flow.close(listing)
    flow.gone(LISTING)
    w = flow.find(TITLE)
    flow.click(w, *FILE)
    flow.keys("x")
    flow.ended_cleanly("zq_studio")
    print("zq_studio: the moment listing shown, temp.dat of the user's kept")


if __name__ == "__main__":
    main()
