#!/usr/bin/python3
"""The plotter's automatic path by hand on a time-of-flight pattern
(real input events):

    flow_tof_fit.py ZQ2K SERAPONT TOF_EXAMPLE WORK        (under xvfb-run)

TOF_EXAMPLE is examples/time_of_flight: zq2k refines tof_rutile in the
folder WORK.job and writes tof_rutile.prf there; the plotter is started in
WORK with that file, so the pattern lies in another folder than the one it
runs in. The first start's preferences box answered by Return; then with
the mouse: Tools -> Background -> Enable, Auto detection (its conditions
dialog taken by Return), Disabled; Tools -> Profile fitting -> Enable, Auto
detection (its dialog taken by Return), Start/Repeat Refinement, whose
dialog (178) gets 500 typed as the number of cycles and "OK/Start
Refinement" clicked; the result box answered by Return; File -> Exit.
Global peak shapes cannot follow the rise of rutile's peaks, which grows
as 1/d, over the whole bank: the fit ends with the model under the data
over stretches of the pattern, and the result box must be the Warning that
says so, naming them. The fit's files (listing, .pik, LM_fit.xy) and the
detection's (background.xy, peak.aps) are beside the pattern, none in the
folder the plotter runs in.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Serapont-2006 Version: 0.50-2012"
# Client pixels of the main window on a screen without a window manager:
# the Tools menu, its Background and Profile fitting items, and the column
# of their submenus (rows 22 pixels apart from the item's own row).
TOOLS, BACKGROUND, FITTING, SUBMENU_X, ROW = (296, 8), (341, 139), (344, 73), 530, 22
# Client pixels of dialog 178: the number of cycles, "OK/Start Refinement".
CYCLES, START = (163, 20), (1102, 739)
START_TITLE = "Starting parameters for TOF data profile fitting procedure"
FILES = ["tof_rutile_pf.out", "tof_rutile.pik", "LM_fit.xy", "background.xy", "peak.aps"]


def windows(n, what):
    """Waits until the program shows n windows (the main one, its menus)."""
    flow.wait_for(what, lambda: len(flow.visible_windows()) == n)


def tool(submenu, row):
    """Tools -> submenu -> its row-th item (0 the first), each menu waited
    for before it is clicked."""
    w = flow.find(TITLE)
    windows(1, "the main window alone")
    flow.click(w, *TOOLS)
    windows(2, "the Tools menu")
    flow.click(w, *submenu)
    windows(3, "the submenu")
    flow.click(w, SUBMENU_X, submenu[1] + ROW * row)


def take_dialog(title):
    """The conditions dialog `title` taken as it stands, by Return."""
    flow.find(title)
    flow.keys("Return")
    flow.gone(title)


def boxes(transcript):
    text = open(transcript).read() if os.path.exists(transcript) else ""
    return re.findall(r'^box "([^"]*)" [^"]*"(.*)" -> ', text, re.M)


def main():
    zq2k, program, example, work = sys.argv[1:]
    job = work + ".job"
    transcript = os.path.join(work, "transcript.txt")
    # The refinement's profile, made before the plotter starts and reads it.
    shutil.rmtree(job, ignore_errors=True)
    os.makedirs(job)
    for f in ("tof_rutile.pcr", "tof_rutile.dat"):
        shutil.copy(os.path.join(example, f), job)
    r = subprocess.run([zq2k, "tof_rutile"], cwd=job, stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
    if r.returncode != 0 or not os.path.exists(os.path.join(job, "tof_rutile.prf")):
        flow.fail(f"zq2k tof_rutile: status {r.returncode}, no tof_rutile.prf")
    flow.start([program, os.path.join(job, "tof_rutile.prf")], work,
               env={"QUORVANE": os.path.join(work, "install"), "GUIKIT_TRANSCRIPT": transcript}, dirs=["install"])
    flow.find("Loading preferences file")
    flow.keys("Return")
    tool(BACKGROUND, 0)  # Enable
    tool(BACKGROUND, 2)  # Auto detection
    take_dialog("Background detect condition")
    flow.wait_file(os.path.join(job, "background.xy"))
    tool(BACKGROUND, 1)  # Disabled
    tool(FITTING, 0)  # Enable
    tool(FITTING, 2)  # Auto detection
    take_dialog("Peaks detection condition")
    tool(FITTING, 6)  # Start/Repeat Refinement
    d = flow.find(START_TITLE)
    flow.grab(os.path.join(work, "start_dialog.png"), d)
    flow.click(d, *CYCLES)
    flow.keys("ctrl+a")
    flow.type_text("500")
    flow.click(d, *START)
    flow.gone(START_TITLE)
    box = flow.find("(Information Message|Warning Message|Error Message)", timeout=300)
    flow.grab(os.path.join(work, "result_box.png"), box)
    flow.keys("Return")
    flow.wait_for("the result box written down", lambda: len(boxes(transcript)) >= 2, timeout=60)
    flow.find(TITLE)
    flow.keys("alt+f", "x")
    flow.ended_cleanly("the plotter")
    kind, text = boxes(transcript)[-1]
    faults = []
    if kind != "Warning Message" or "The model lies under the data from" not in text:
        faults.append(f"the result box is '{kind}': {text[:300]}")
    for f in FILES:
        if not os.path.exists(os.path.join(job, f)):
            faults.append(f"no {f} beside the pattern")
        if os.path.exists(os.path.join(work, f)):
            faults.append(f"{f} in the folder the plotter ran in")
    if faults:
        flow.fail("; ".join(faults))
    chi2 = re.search(r"Final   Chi2: *([0-9.]+)", text)
    print("Serapont-2006: the automatic time-of-flight fit by hand ends on the Warning that names where the model "
          f"misses the data (chi-square {chi2.group(1) if chi2 else '?'}), its files beside the pattern")


if __name__ == "__main__":
    main()
