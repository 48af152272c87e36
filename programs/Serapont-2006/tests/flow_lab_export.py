#!/usr/bin/python3
"""The plotter used by hand on a laboratory pattern in a file of another
program, the profile then saved as an XY file (real input events):

    flow_lab_export.py SERAPONT CASE WORK        (under xvfb-run)

csv_wavelength: a csv file as HighScore exports it, of a pattern measured
with cobalt radiation, which gives its wavelengths under HighScore's own
keys, the unit in brackets ("K-Alpha1 [A],1.78901", the Angstrom sign in
UTF-8). The reader once passed them over: the pattern had no wavelength,
and its conversion to d-space asked the user for one the file gives. Here
X space -> d-space is clicked before the profile is saved; on disk then,
the profile in d-space, its largest d that of the first point, 10 degrees
2theta, with the file's wavelength, 1.78901 / (2 sin 5 deg).

udf_wide_fields: a Philips UDF file whose intensities stand in fields of
ten columns, eight a line separated by commas. The reader once took them
by column position (eight columns and a separator): 6234, 6185 ... came
out 62, 4 ... without a word. On disk then, the profile's intensities as
the file gives them.

Each time the plotter is started with the file on its command line, the
preferences box answered by Return; File -> Save profile as -> XY / XYS
clicked, the export dialog taken by Return and the new file's name typed
into the chooser; no box after the preferences box.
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


def pattern():
    """Two lines from 10 to 70 degrees at a step of 0.02, as counts."""
    x = [10 + 0.02 * i for i in range(3001)]
    y = [round(100 + 5000 * math.exp(-((t - 52.4) / 0.08) ** 2) + 3000 * math.exp(-((t - 61.2) / 0.09) ** 2))
         for t in x]
    return x, y


def write_csv(path, x, y):
    """HighScore's header (its keys with units in brackets, no "No. of
    points"), then a point a line, CR LF."""
    head = ["[Measurement conditions]", 'File name,"C:\\XRD\\cobalt.xrdml"', 'Sample identification,"cobalt"',
            "Start position [\u00b02Th.],%.4f" % x[0], "End position [\u00b02Th.],%.4f" % x[-1],
            "Step size [\u00b02Th.],0.0200", 'Anode material,"Co"', "K-Alpha1 [\u00c5],%.5f" % LAMBDA,
            "K-Alpha2 [\u00c5],1.79290", "K-Beta [\u00c5],1.62083", "K-A2 / K-A1 Ratio,0.50000", "",
            "[Scan points]", "Angle,Intensity"]
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(head) + "\n")
        for a, b in zip(x, y):
            f.write("%.4f,%d\n" % (a, b))


def write_udf(path, x, y):
    """The UDF header, "RawScan", then the intensities eight a line in
    fields of ten columns, separated by commas, the last ended by "/"."""
    head = ["SampleIdent,cobalt ,/", "Title1,wide fields ,/", "Anode,Co,/",
            "DataAngleRange,  %.4f,  %.4f,/" % (x[0], x[-1]), "ScanStepSize,    0.020,/", "RawScan"]
    rows = []
    for k in range(0, len(y), 8):
        rows.append(",".join("%10d" % v for v in y[k:k + 8]) + ("/" if k + 8 >= len(y) else ","))
    with open(path, "w", newline="\r\n") as f:
        f.write("\n".join(head + rows) + "\n")


def menu(window, top, item, n):
    """A menu of the menu bar clicked, then its item once `n` windows show."""
    flow.click(window, *top)
    flow.wait_for("the menu", lambda: len(flow.visible_windows()) == n)
    flow.click(window, *item)


def save_xys(w, work, out):
    """File -> Save profile as -> XY / XYS, the export dialog taken by
    Return, `out` typed into the chooser; the file's text."""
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
    flow.choose_file(out, "Export Pattern File")
    return flow.wait_file(out, text="\n", timeout=120)


def main():
    program, case, work = sys.argv[1:]
    transcript = os.path.join(work, "transcript.txt")
    read = lambda: open(transcript, errors="replace").read()  # noqa: E731
    x, y = pattern()
    name = "cobalt.csv" if case == "csv_wavelength" else "cobalt.udf"
    with tempfile.TemporaryDirectory() as staging:
        path = os.path.join(staging, name)
        (write_csv if case == "csv_wavelength" else write_udf)(path, x, y)
        flow.start([program, name], work, files=[path],
                   env={"QUORVANE": os.path.join(work, "install"), "GUIKIT_TRANSCRIPT": transcript}, dirs=["install"])
    flow.find("Loading preferences file")
    flow.keys("Return")
    w = flow.find(TITLE)
    flow.wait_for("the pattern shown, or a box",
                  lambda: 'status 5 "single"' in read() or len(flow.visible_windows()) > 1, timeout=120)
    if 'status 5 "single"' not in read():
        flow.grab(os.path.join(work, "not_shown.png"))
        flow.fail("the pattern is not shown (see not_shown.png)")
    if case == "csv_wavelength":
        # The conversion redraws the profile (the plot mode set again), or
        # asks for the wavelength in its grid.
        menu(w, X_SPACE, D_SPACE, 2)
        asked = lambda: "dialog 129 shown" in read()  # noqa: E731
        flow.wait_for("d-space drawn, or the wavelength asked",
                      lambda: asked() or read().count('status 5 "single"') >= 2, timeout=120)
        if asked():
            flow.grab(os.path.join(work, "wavelength_asked.png"))
            flow.fail("the conversion to d-space asked for the wavelength the file gives (see wavelength_asked.png)")
    flow.grab(os.path.join(work, "profile.png"), w)
    out = os.path.join(work, "cobalt_saved.xys")
    text = save_xys(w, work, out)
    flow.find(TITLE)
    flow.keys("alt+f", "x")
    flow.ended_cleanly("the plotter")

    rows = [line.split() for line in text.splitlines() if re.match(r"^\s*[0-9.]+\s+[-0-9.]+", line)]
    faults = []
    if len(rows) != len(x):
        faults.append("%d points written, not %d" % (len(rows), len(x)))
    elif case == "csv_wavelength":
        want = LAMBDA / (2 * math.sin(math.radians(5.0)))
        top = max(float(r[0]) for r in rows)
        if abs(top - want) > 2e-4:
            faults.append("the largest d is %.4f, not %.4f (the file's wavelength %.5f)" % (top, want, LAMBDA))
    else:
        got = [float(r[1]) for r in rows]
        wrong = [i for i in range(len(y)) if got[i] != y[i] or abs(float(rows[i][0]) - x[i]) > 1e-3]
        if wrong:
            i = wrong[0]
            faults.append("%d points differ from the file's; the first, %d: %s %s against %.2f %d"
                          % (len(wrong), i + 1, rows[i][0], rows[i][1], x[i], y[i]))
    boxes = re.findall(r'^box "([^"]*)" [^"]*"(.*)" -> ', read(), re.M)
    if len(boxes) > 1:
        faults.append("a box after the preferences box: %s" % (boxes[1:],))
    if faults:
        flow.fail("; ".join(faults))
    print("Serapont-2006: %s opened and saved as %s: %d points%s" % (
        name, os.path.basename(out), len(rows),
        ", in d-space with the file's wavelength, %.5f" % LAMBDA if case == "csv_wavelength" else ", as the file gives them"))


if __name__ == "__main__":
    main()
