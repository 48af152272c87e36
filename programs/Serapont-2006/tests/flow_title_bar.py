#!/usr/bin/python3
"""The plotter's main window opens inside the screen under a window manager
(twm, with a frame and a title bar), before any file is loaded:

    flow_title_bar.py SERAPONT WORK        (under xvfb-run, 1280x800)

Two starts, each in a fresh folder: the first start with no preferences
(an 800x500 window asked for at the screen's top-left corner, the
preferences box over it) and one naming a file the plotter does not load and
a window of 1000x1400, taller than the screen. For each, the main window's
frame, title bar included, lies inside the screen as it first shows; then,
as soon as it is seen, its client area is moved to (40, -30), the title bar
above the screen, as a window manager that places a client at y 0 does,
and within a few seconds the frame is back inside the screen (a picture
title_bar_CASE.png of the screen is kept); the preferences box, and for
the file not loaded the box that says so, are answered by Return, and File
-> Exit ends the program.
"""
import atexit
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Serapont-2006 Version: 0.50-2012"
SCREEN = (1280, 800)
# Windows go where they ask (no interactive placement), the server is not
# grabbed while a window is placed.
TWMRC = 'UsePPosition "on"\nRandomPlacement\nNoGrabServer\n'


def window_manager(work):
    if shutil.which("twm") is None:
        print("no window manager (package twm): skipped")
        sys.exit(77)
    os.makedirs(work, exist_ok=True)
    rc = os.path.join(work, "twmrc")
    with open(rc, "w") as f:
        f.write(TWMRC)
    wm = subprocess.Popen(["twm", "-f", rc], env=dict(os.environ, LC_ALL="C"), stderr=subprocess.DEVNULL)

    def end():
        if wm.poll() is None:
            wm.terminate()
            wm.wait(timeout=10)

    atexit.register(end)
    time.sleep(0.5)
    if wm.poll() is not None:
        flow.fail(f"twm ended at once with status {wm.returncode}")


def xwininfo(*args):
    r = subprocess.run(["xwininfo", *args], capture_output=True, text=True, timeout=10)
    return r.stdout if r.returncode == 0 else ""


def frame(window):
    """The window manager's frame of a window (its ancestor that is a child
    of the root) as (x, y, width, height) on the screen, or None."""
    w = str(window)
    for _ in range(8):
        tree = xwininfo("-tree", "-id", w)
        root = re.search(r"Root window id: (0x[0-9a-f]+)", tree)
        parent = re.search(r"Parent window id: (0x[0-9a-f]+)", tree)
        if root is None or parent is None:
            return None
        if parent.group(1) == root.group(1):
            break
        w = parent.group(1)
    return geometry(w)


def geometry(window):
    """A window's (x, y, width, height) on the screen, or None."""
    info = xwininfo("-id", str(window))
    keys = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
    found = [re.search(k + r":\s+(-?\d+)", info) for k in keys]
    if None in found:
        return None
    return tuple(int(m.group(1)) for m in found)


def inside(g):
    return g is not None and g[0] >= 0 and g[1] >= 0 and g[0] + g[2] <= SCREEN[0] and g[1] + g[3] <= SCREEN[1]


def framed(g, client):
    """The frame has its title bar: it reaches above the client area."""
    c = geometry(client)
    return g is not None and c is not None and g[1] < c[1]


def mapped(timeout=60.0):
    """The main window, as soon as it is shown (polled, no settling time)."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        flow.running()
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + TITLE + "$"],
                           capture_output=True, text=True, timeout=10)
        if r.returncode == 0 and r.stdout.strip():
            return r.stdout.split()[0]
        time.sleep(0.05)
    flow.fail(f"the main window was not shown within {timeout:.0f} s")


def wait_inside(what, w, timeout):
    """The frame's place once inside the screen, polled for `timeout` s."""
    g = None
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        g = frame(w)
        if inside(g) and framed(g, w):
            return g
        time.sleep(0.05)
    flow.fail(f"{what}: the main window's frame is at {g} (x, y, width, height), not inside the "
              f"{SCREEN[0]}x{SCREEN[1]} screen with its title bar, after {timeout:.0f} s")


def case(program, work, name, args, boxes):
    folder = os.path.join(work, name)
    flow.start([program, *args], folder, env={"QUORVANE": os.path.join(folder, "install")}, dirs=["install"])
    w = mapped()
    seen = time.monotonic()
    first = wait_inside(name + ", as it first shows", w, 3)
    # The window manager's move: the client area at (40, -30), the title bar
    # above the screen.
    flow.xdotool("windowmove", "--sync", w, 40, -30)
    moved = time.monotonic() - seen
    g = wait_inside(name + ", moved to (40, -30)", w, 4)
    print(f"{name}: first shown at {first}, moved {moved:.2f} s after it was seen, brought back to {g}")
    time.sleep(0.3)
    flow.grab(os.path.join(work, f"title_bar_{name}.png"))
    for b in boxes:
        flow.find(b)
        flow.keys("Return")
        flow.gone(b)
    flow.find(TITLE)
    flow.keys("alt+f", "x")
    rc = flow.ended()
    if rc != 0:
        flow.fail(f"{name}: Exit ended the plotter with status {rc}")
    flow.gone(TITLE)


def main():
    program, work = sys.argv[1:]
    if not os.environ.get("DISPLAY") or shutil.which("xdotool") is None or shutil.which("xwininfo") is None:
        print("no X display, xdotool or xwininfo (packages xdotool, x11-utils): skipped")
        sys.exit(77)
    shutil.rmtree(work, ignore_errors=True)
    window_manager(work)
    # name, arguments, the boxes over the window at start, in turn (a file
    # of an extension the plotter does not open is said)
    for name, args, boxes in (("first_start", [], ["Loading preferences file"]),
                              ("taller_than_screen", ["nothing.txt", "1000", "1400"],
                               ["Loading preferences file", "Serapont-2006"])):
        case(program, work, name, args, boxes)
    print("Serapont-2006: the main window opens inside the screen and is kept there while it settles")


if __name__ == "__main__":
    main()
