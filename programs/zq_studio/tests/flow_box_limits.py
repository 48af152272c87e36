#!/usr/bin/python3
"""zq_studio's box limits typed by hand (real input events):

    flow_box_limits.py ZQ_STUDIO CFL WORK        (under xvfb-run)

The rock-salt structure opened from the command line; Structure -> Box
limits; numbers typed over x max are taken as typed (2.00 over 1.15, 0.50
over 2.00, 1 over 0.50: the field then shows 2.00, 0.50 and 1.00), and a
click on its up arrow still steps by 0.1 (1.10); OK takes the box. Opened
again, 3.00 typed over y max redraws the view; Cancel gives back the limits
the dialog opened with: the view is drawn as before the change, and the
dialog opened once more shows y max 1.15 and x max 1.10. File -> Save as
writes box.kvs, whose BOX line holds the box taken by OK.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "ZqStudio Ver-2.0"
BOX_TITLE = r"Box limits\.\.\."
# Client pixels of the main window (its menus) and of the box dialog: the
# text of each limit's field, the up arrow of x max, OK and Cancel.
FILE, STRUCTURE, BOX_LIMITS = (20, 8), (72, 8), (98, 73)
FIELD_X = 80
ROWS = {"x min": 20, "x max": 49, "y min": 78, "y max": 107, "z min": 136, "z max": 165}
X_MAX_UP = (137, 44)
OK, CANCEL = (48, 205), (134, 205)


def view_picture(work, name):
    """The pixels of the view (the main window below the strip above it)."""
    path = os.path.join(work, name + ".ppm")
    subprocess.run(["import", "-window", "root", "-depth", "8", path], check=True, timeout=30)
    with open(path, "rb") as f:
        data = f.read()
    head = data.split(b"\n", 3)
    width = int(head[1].split()[0])
    body = head[3]
    rows = [body[3 * (y * width + 40):3 * (y * width + 900)] for y in range(100, 750)]
    return b"".join(rows)


def settled_view(work, name):
    """The view once two pictures in a row are the same (a loaded machine
    may be late to paint what a closed dialog covered)."""
    last = view_picture(work, name)
    end = time.monotonic() + flow.DEADLINE
    while time.monotonic() < end:
        time.sleep(0.5)
        now = view_picture(work, name)
        if now == last:
            flow.grab(os.path.join(work, name + ".png"))
            return now
        last = now
    flow.fail(f"the view is still changing after {flow.DEADLINE:.0f} s")


def open_box_dialog(w):
    flow.click(w, *STRUCTURE)
    flow.click(w, *BOX_LIMITS)
    return flow.find(BOX_TITLE)


def type_limit(d, row, text):
    flow.click(d, FIELD_X, ROWS[row])
    flow.keys("ctrl+a")
    flow.type_text(text)
    flow.keys("Tab")


def shown(d, row, work, want):
    """The text of a limit's field as a user copies it (a click, Ctrl+A,
    Ctrl+C) must be `want`; the clipboard is read until it is (the copy may
    be late on a loaded machine; each check expects another text than the
    one before, so an old copy is never taken for it)."""
    flow.click(d, FIELD_X, ROWS[row])
    flow.keys("ctrl+a", "ctrl+c")
    end = time.monotonic() + flow.DEADLINE
    got = ""
    while time.monotonic() < end:
        got = flow.clipboard().strip()
        if got == want:
            print(f"{row}: {got}")
            return
        time.sleep(0.3)
    flow.grab(os.path.join(work, "wrong_limit.png"))
    flow.fail(f"the box dialog's {row} shows {got}, not {want}")


def main():
    program, cfl, work = sys.argv[1:]
    flow.start([program, os.path.basename(cfl)], work, [cfl])
    w = flow.find(TITLE, settle=3.0)  # the splash's two seconds
    w = flow.find(TITLE)
    d = open_box_dialog(w)
    shown(d, "x max", work, "1.15")
    for typed, want in (("2.00", "2.00"), ("0.50", "0.50"), ("1", "1.00")):
        type_limit(d, "x max", typed)
        shown(d, "x max", work, want)
    flow.click(d, *X_MAX_UP)
    shown(d, "x max", work, "1.10")
    flow.grab(os.path.join(work, "typed_limits.png"))
    flow.click(d, *OK)
    flow.gone(BOX_TITLE)
    w = flow.find(TITLE, settle=1.0)
    taken = settled_view(work, "view_taken")
    # A change cancelled: the view and the dialog as they were.
    d = open_box_dialog(w)
    type_limit(d, "y max", "3.00")
    flow.grab(os.path.join(work, "before_cancel.png"))
    flow.click(d, *CANCEL)
    flow.gone(BOX_TITLE)
    w = flow.find(TITLE, settle=1.0)
    flow.wait_for("the view drawn with the box it had before the cancelled change",
                  lambda: view_picture(work, "view_cancelled") == taken, timeout=30)
    flow.grab(os.path.join(work, "view_cancelled.png"))
    d = open_box_dialog(w)
    shown(d, "y max", work, "1.15")
    shown(d, "x max", work, "1.10")
    flow.keys("Escape")
    flow.gone(BOX_TITLE)
    w = flow.find(TITLE)
    flow.click(w, *FILE)
    flow.keys("a")
    flow.choose_file("box.kvs", "Save ZqStudio files")
    text = flow.wait_file(os.path.join(work, "box.kvs"), "BOX")
    box = [line for line in text.splitlines() if line.startswith("BOX")]
    if box != ["BOX  -0.150   1.100  -0.150   1.150  -0.150   1.150"]:
        flow.fail(f"the saved box is {box}, not x max 1.100 with the others as they were")
    w = flow.find(TITLE)
    flow.click(w, *FILE)
    flow.keys("x")
    flow.ended_cleanly("zq_studio")
    print("zq_studio: typed box limits taken as typed, the arrow steps, Cancel gives back the box")


if __name__ == "__main__":
    main()
