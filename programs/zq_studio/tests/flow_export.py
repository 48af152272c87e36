#!/usr/bin/python3
"""zq_studio's Export Graphics by hand (real input events):

    flow_export.py ZQ_STUDIO CFL WORK        (under xvfb-run)

The rock-salt structure opened from the command line; the view on screen
grabbed; File -> Export Graphics and view.bmp typed in the chooser "Save as
Bitmap". Then:
- the view on screen after the export is the view before it (the same
  pixels within a small tolerance): the export leaves the view's drawing as
  it was;
- the exported picture (600 x 480) is the view as shown: every pixel of it
  against the screen's pixel at the same place of the scene (the view's
  square viewport, of the side of its longer edge, centred, mapped onto the
  picture's), and the shaded atoms' colours in the same shares.
File -> Exit ends the program.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "ZqStudio Ver-2.0"
CHOOSER = "Save as Bitmap"
# Client pixels of the main window: the File menu and its Export Graphics.
FILE, EXPORT = (20, 8), (82, 141)
BACKGROUND = (229, 230)  # the view's clear colour, 0.9 of full scale


def screen(path):
    subprocess.run(["import", "-window", "root", path], check=True, timeout=60)
    return flow.Picture(path)


def view_box(p):
    """The view's pane on the screen: the rows and columns mostly of its
    clear colour (a toolbar's pixel of that colour is no part of it)."""

    def clear(x, y):
        r, g, b = p.pixel(x, y)
        return r in BACKGROUND and g in BACKGROUND and b in BACKGROUND

    rows = [sum(clear(x, y) for x in range(0, p.width, 2)) for y in range(p.height)]
    if max(rows) == 0:
        flow.fail("no view of the clear colour on the screen")
    ys = [y for y, n in enumerate(rows) if n >= 0.5 * max(rows)]
    cols = [sum(clear(x, y) for y in range(ys[0], ys[-1] + 1, 2)) for x in range(p.width)]
    xs = [x for x, n in enumerate(cols) if n >= 0.5 * max(cols)]
    return xs[0], ys[0], xs[-1] + 1, ys[-1] + 1


def differences(a, b, box):
    """The mean difference of the two screens' pixels in the box (0-255)."""
    x0, y0, x1, y1 = box
    total = n = 0
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            total += sum(abs(u - v) for u, v in zip(a.pixel(x, y), b.pixel(x, y))) / 3
            n += 1
    return total / n


def kind(rgb):
    """The atoms' colours as the eye sorts them: sodium's yellow, chlorine's
    green, or anything else."""
    r, g, b = rgb
    if r > 120 and g > 120 and b < 90 and abs(r - g) < 60:
        return "yellow"
    if g > 150 and r < 100 and b < 100:
        return "green"
    return "other"


def against_screen(picture, shown, box):
    """The exported picture against the screen at the same places of the
    scene: the mean difference and the colour shares of both."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0

    def square(width, height):  # the viewport: side, left, bottom
        side = max(width, height)
        return side, (width - side) // 2, (height - side) // 2

    s_side, s_left, s_bottom = square(w, h)
    p_side, p_left, p_bottom = square(picture.width, picture.height)
    total = n = 0
    counts = {"picture": {}, "screen": {}}
    for v in range(0, picture.height, 2):
        for u in range(0, picture.width, 2):
            sx = (u + 0.5 - p_left) / p_side
            sy = (picture.height - 1 - v + 0.5 - p_bottom) / p_side
            px = int(s_left + sx * s_side)
            py = h - 1 - int(s_bottom + sy * s_side)
            if not (0 <= px < w and 0 <= py < h):
                continue
            a, b = picture.pixel(u, v), shown.pixel(x0 + px, y0 + py)
            total += sum(abs(c - d) for c, d in zip(a, b)) / 3
            n += 1
            for where, rgb in (("picture", a), ("screen", b)):
                k = kind(rgb)
                counts[where][k] = counts[where].get(k, 0) + 1
    shares = {where: {k: c.get(k, 0) / n for k in ("yellow", "green")} for where, c in counts.items()}
    return total / n, shares


def main():
    program, cfl, work = sys.argv[1:]
    flow.start([program, "rocksalt.cfl"], work, [cfl])
    w = flow.find(TITLE, settle=3.0)  # the splash's two seconds
    w = flow.find(TITLE, settle=1.0)
    before = screen(os.path.join(work, "before.ppm"))
    box = view_box(before)
    flow.click(w, *FILE)
    flow.click(w, *EXPORT)
    flow.find(CHOOSER, settle=1.0)
    flow.keys("ctrl+a")
    flow.type_text("view.bmp")
    flow.keys("Return")
    flow.gone(CHOOSER)
    exported = os.path.join(work, "view.bmp")
    flow.wait_for("view.bmp written", lambda: os.path.exists(exported) and os.path.getsize(exported) > 600 * 480 * 3)
    w = flow.find(TITLE, settle=1.0)
    flow.xdotool("mousemove", "--window", w, 5, 700)  # the view drawn again, no tooltip over it
    flow.find(TITLE, settle=1.0)
    after = screen(os.path.join(work, "after.ppm"))
    change = differences(before, after, box)
    print(f"the view on screen after the export differs from it before by {change:.2f} on average")
    if change > 2.0:
        flow.fail(f"the view changed with the export (mean difference {change:.1f} of 255)")
    picture = flow.Picture(exported)
    if (picture.width, picture.height) != (600, 480):
        flow.fail(f"the exported picture is {picture.width} x {picture.height}, not 600 x 480")
    mean, shares = against_screen(picture, before, box)
    print(f"the exported picture against the screen: mean difference {mean:.2f}, shares {shares}")
    if mean > 2.0:
        flow.fail(f"the exported picture is not the view as shown (mean difference {mean:.1f} of 255)")
    for k in ("yellow", "green"):
        p, s = shares["picture"][k], shares["screen"][k]
        if s < 0.005 or abs(p - s) > 0.25 * s:
            flow.fail(f"the exported picture's {k} share is {p:.4f}, the screen's {s:.4f}")
    flow.click(w, *FILE)
    flow.keys("x")
    flow.ended_cleanly("zq_studio")
    print("zq_studio: the exported picture is the view as shown, and the view is unchanged by it")


if __name__ == "__main__":
    main()
