#!/usr/bin/python3
"""The plotter used by hand on a csv file as HighScore exports it, of a
pattern measured with cobalt radiation (real input events):

    flow_csv_wavelength.py SERAPONT WORK        (under xvfb-run)

The file gives its wavelengths under HighScore's own keys, the unit in
brackets ("K-Alpha1 [A],1.78901", the Angstrom sign in UTF-8), which the
reader once passed over: the pattern then had no wavelength, and its
conversion to d-space asked the user for one the file gives. The plotter
is started with the file on its command line, the preferences box answered
by Return; X space -> d-space clicked; File -> Save profile as -> XY / XYS
clicked, the export dialog taken by Return and the new file's name typed
into the chooser. On disk then: the profile in d-space, its largest d that
of the first point, 10 degrees 2theta, with the file's wavelength,
1.78901 / (2 sin 5 deg); no box after the preferences box.
"""
import math
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Serapont-2006 Version: 0.50-2012"
# Client pixels of the main window on a screen without a window manager:
# the X space menu and its d-space item; the File menu and its "Save
# profile as" item; and the XY / XYS item in the pixels of that submenu
# (the File menu is as wide as its longest recent file: the submenu's place
# varies).
X_SPACE, D_SPACE = (163, 8), (187, 73)
FILE, SAVE_PROFILE_AS, XYS_IN_SUBMENU = (20, 8), (78, 139), (70, 32)
LAMBDA = 1.78901


def write_csv(path):
    """Two lines of a Co pattern from 10 to 70 degrees, HighScore's header
    (its keys with units in brackets, no "No. of points"), CR LF."""
    x = [10 + 0.02 * i for i in range(3001)]
    y = [100 + 5000 * math.exp(-((t - 52.4) / 0.08) ** 2) + 3000 * math.exp(-((t - 61.2) / 0.09) ** 2) for t in x]
    head = ["[Measurement conditions]", 'File name,"C:\\XRD\\cobalt.xrdml"', 'Sample identification,"cobalt"',
            "Start position [\u00b02Th.],%.4f" % x[0], "End position [\u00b02Th.],%.4f" % x[-1],
            "Step size [\u00b02Th.],0.0200", 'Anode material,"Co"', "K-Alpha1 [\u00c5],%.5f" % LAMBDA,
            "K-Alpha2 [\u00c5],1.79290", "K-Beta [\u00c5],1.62083", "K-A2 / K-A1 Ratio,0.50000", "",
            "[Scan points]", "Angle,Intensity"]
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(head) + "\n")
        for a, b in zip(x, y):
            f.write("%.4f,%.2f\n" % (a, b))


def menu(window, top, item, n):
    """A menu of the menu bar clicked, then its item once `n` windows show."""
    flow.click(window, *top)
    flow.wait_for("the menu", lambda: len(flow.visible_windows()) == n)
    flow.click(window, *item)


def main():
    program, work = sys.argv[1:]
    transcript = os.path.join(work, "transcript.txt")
    read = lambda: open(transcript, errors="replace").read()  # noqa: E731
    with tempfile.TemporaryDirectory() as staging:
        path = os.path.join(staging, "cobalt.csv")
        write_csv(path)
        flow.start([program, "cobalt.csv"], work, files=[path],
                   env={"QUORVANE": os.path.join(work, "install"), "GUIKIT_TRANSCRIPT": transcript}, dirs=["install"])
    flow.find("Loading preferences file")
    flow.keys("Return")
    w = flow.find(TITLE)
    flow.wait_for("the pattern shown", lambda: 'status 5 "single"' in read(), timeout=120)
    # The conversion redraws the profile (the plot mode set again), or asks
    # for the wavelength in its grid.
    menu(w, X_SPACE, D_SPACE, 2)
    asked = lambda: "dialog 129 shown" in read()  # noqa: E731
    flow.wait_for("d-space drawn, or the wavelength asked",
                  lambda: asked() or read().count('status 5 "single"') >= 2, timeout=120)
    if asked():
        flow.grab(os.path.join(work, "wavelength_asked.png"))
        flow.fail("the conversion to d-space asked for the wavelength the file gives (see wavelength_asked.png)")
    flow.grab(os.path.join(work, "d_space.png"), w)
    flow.click(w, *FILE)
    flow.wait_for("the File menu", lambda: len(flow.visible_windows()) == 2)
    shown = set(flow.visible_windows())
    flow.click(w, *SAVE_PROFILE_AS)
    flow.wait_for("the Save profile as submenu", lambda: len(flow.visible_windows()) == 3)
    submenu = (set(flow.visible_windows()) - shown).pop()
    flow.grab(os.path.join(work, "save_menu.png"))
    flow.click(submenu, *XYS_IN_SUBMENU)
    d = flow.find("Export Data as \\*\\.xys")
    flow.grab(os.path.join(work, "export_dialog.png"), d)
    flow.keys("Return")
    out = os.path.join(work, "cobalt_d.xys")
    flow.choose_file(out, "Export Pattern File")
    text = flow.wait_file(out, text="\n", timeout=120)
    flow.find(TITLE)
    flow.keys("alt+f", "x")
    flow.ended_cleanly("the plotter")

    xs = [float(line.split()[0]) for line in text.splitlines() if re.match(r"^\s*[0-9.]+\s+[-0-9.]+", line)]
    want = LAMBDA / (2 * math.sin(math.radians(5.0)))
    faults = []
    if len(xs) != 3001:
        faults.append("%d points written, not 3001" % len(xs))
    elif abs(max(xs) - want) > 2e-4:
        faults.append("the largest d is %.4f, not %.4f (the file's wavelength %.5f)" % (max(xs), want, LAMBDA))
    boxes = re.findall(r'^box "([^"]*)" [^"]*"(.*)" -> ', read(), re.M)
    if len(boxes) > 1:
        faults.append("a box after the preferences box: %s" % (boxes[1:],))
    if faults:
        flow.fail("; ".join(faults))
    print("Serapont-2006: HighScore's cobalt.csv converted to d-space with its own wavelength, %.5f; d up to %.4f"
          % (LAMBDA, max(xs)))


if __name__ == "__main__":
    main()
