#!/usr/bin/python3
"""The plotter used by hand on a pair distribution function G(r) as PDFgetX3
writes it (real input events):

    flow_pdf_gr.py SERAPONT WORK        (under xvfb-run)

The file holds PDFgetX3's settings, "#### start data", a column-label line
that names r and G in TeX ("#L r($\\AA$)  G($\\AA^{-2}$)") and two columns,
r and G(r), which the G(r) reader once took for data lines from the
settings on and refused. The plotter started bare, the preferences box
answered by Return, File -> Open Pattern file, the .gr file chosen and
"XYSIGMA" clicked in the format dialog, OK by Return. On screen and in the
transcript: no error box, and the main window shows the pattern; File ->
Exit ends the program.
"""
import math
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Serapont-2006 Version: 0.50-2012"
XYSIGMA_RADIO = (330, 99)  # "XYSIGMA (Inst. 10)" in the format dialog, in its window's pixels

SETTINGS = """[DEFAULT]

version = 2.1.1

# input and output specifications
dataformat = QA
inputfile = nickel.chi
backgroundfile = 
outputtype = gr

# PDF calculation setup
mode = xray
composition = Ni
qmaxinst = 24.0
qmin = 0.6
qmax = 24.0
rmin = 0.0
rmax = 20.0
rstep = 0.01

#### start data
#S 1
#L r($\\AA$)  G($\\AA^{-2}$)
"""


def write_gr(path):
    """A G(r) of damped oscillations at nickel's first four distances."""
    with open(path, "w") as f:
        f.write(SETTINGS)
        for i in range(2001):
            r = 0.01 * i
            g = sum(a * math.exp(-((r - d) / 0.08) ** 2) for d, a in ((2.49, 9.0), (3.52, 3.0), (4.31, 5.5), (4.98, 4.0)))
            f.write("%.2f %.6f\n" % (r, g - 0.35 * r * math.exp(-r / 6.0)))


def main():
    program, work = sys.argv[1:]
    transcript = os.path.join(work, "transcript.txt")
    with tempfile.TemporaryDirectory() as staging:
        path = os.path.join(staging, "nickel.gr")
        write_gr(path)
        flow.start([program], work, files=[path],
                   env={"QUORVANE": os.path.join(work, "install"), "GUIKIT_TRANSCRIPT": transcript}, dirs=["install"])
    flow.find("Loading preferences file")
    flow.keys("Return")
    flow.find(TITLE)
    flow.keys("alt+f", "Return")
    flow.choose_file("nickel.gr", ".*")
    d = flow.find("Format of the data file")
    flow.click(d, *XYSIGMA_RADIO)
    flow.grab(os.path.join(work, "format_chosen.png"), d)
    flow.keys("Return")
    flow.gone("Format of the data file")
    w = flow.find(TITLE)
    # A pattern shown sets the plot mode "single" in the status bar; an
    # error box is shown before it and keeps the main window from standing
    # alone.
    shown = lambda: 'status 5 "single"' in open(transcript).read()  # noqa: E731
    flow.wait_for("the pattern shown, or a box", lambda: shown() or len(flow.visible_windows()) > 1, timeout=120)
    flow.grab(os.path.join(work, "pattern.png"), w if shown() else "root")
    if not shown() or len(flow.visible_windows()) != 1:
        flow.fail("the pattern is not shown alone (see pattern.png)")
    boxes = re.findall(r'^box "([^"]*)" [^"]*"(.*)" -> ', open(transcript).read(), re.M)
    if len(boxes) > 1:
        flow.fail("a box after the preferences box: %s" % (boxes[1:],))
    flow.keys("alt+f", "x")
    flow.ended_cleanly("the plotter")
    print("Serapont-2006: PDFgetX3's nickel.gr opened, no box")


if __name__ == "__main__":
    main()
