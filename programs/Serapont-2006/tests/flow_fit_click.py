#!/usr/bin/python3
"""A peak clicked out of, or into, the job the automatic detection made,
with the plotter's profile-fitting tool, and the fit started (real input
events):

    flow_fit_click.py SERAPONT PATTERN [out:|in:]X WORK     (under xvfb-run)

PATTERN is a pattern of examples/peak_fitting (two columns); the plotter is
started in WORK on a copy of it in WORK.job, the first start's preferences
box answered by Return. With the mouse: the background detected, the peaks
of the fitting job detected (Tools -> Profile fitting -> Auto detection,
whose status line says "Insert or delete peaks can be done before fitting
procedure"); a drag across the plot over 0.3 % of the pattern's range
either side of the place zooms in on it; a click on the pattern's point
nearest it: for out:X (or X alone) on the detected peak nearest X (its
place in the detection's peak.aps), which takes it out of the job, for
in:X at X, which puts a peak in there; Start/Repeat Refinement with 500
cycles typed in (for constant wavelength "Vary all backg. points" clicked
too) and "OK/Start Refinement"; the result box taken by Return; File ->
Exit. The mouse is placed on the plot through the read-out of the status
bar (its X= and Y= of two places, from the transcript).
Held, besides a result box and no error box:
  out:X  (constant wavelength) the job the fit starts from, as its listing
         gives it, is the detected one (peak.aps, the peaks on the
         window's points) less that peak, with no position twice (the
         start dialog took the job's number of peaks from the peak marks,
         which the click left as they were, and the fit started from the
         detected count with the last peak twice);
  in:X   X a place where the data show no line: the result box names the
         peak clicked in there, which the automatic path takes out ("The
         peak clicked in at ... is not in the fit: the data do not show
         it"); the path once took it out without a word.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

from flow_auto_fit import (FITTING, START_TITLE, TITLE, TOF_START_TITLE, detect, start_either,  # noqa: E402
                           start_on_copy, tool)
from flow_tof_fit import boxes  # noqa: E402

# Two places inside the plot frame of the main window, in client pixels,
# whose read-out gives the frame's scales.
PROBES = ((250, 150), (600, 380))


def readouts(transcript):
    """The X= and Y= read-outs of the status bar so far, in order."""
    text = open(transcript).read() if os.path.exists(transcript) else ""
    return re.findall(r'^status 3 " X= *(-?[0-9.]+)"\nstatus 4 " Y= *(-?[0-9.]+)"', text, re.M)


def scales(w, transcript):
    """The plot's user coordinates as functions of client pixels are
    straight lines: two read-outs fix them. Returns the pixel of (x, y)."""
    got = []
    for px, py in PROBES:
        n = len(readouts(transcript))
        flow.xdotool("mousemove", "--window", w, px, py)
        flow.wait_for(f"the read-out at pixel ({px}, {py})", lambda: len(readouts(transcript)) > n)
        x, y = (float(v) for v in readouts(transcript)[-1])
        got.append((px, py, x, y))
    (p0, q0, x0, y0), (p1, q1, x1, y1) = got
    if x1 == x0 or y1 == y0:
        flow.fail(f"the read-outs {got} give no scale")
    return lambda x, y: (round(p0 + (x - x0) * (p1 - p0) / (x1 - x0)), round(q0 + (y - y0) * (q1 - q0) / (y1 - y0)))


def column_file(path):
    with open(path) as f:
        return [[float(v) for v in l.split()] for l in f if l.strip() and l.lstrip()[0] not in "!#"]


def started_job(listing):
    """The number of peaks and the positions of the job a constant-wavelength
    listing starts from."""
    text = open(listing).read()
    n = re.search(r"=> Number of peaks : *(\d+)", text)
    at = text.find("Position      Intensity")
    if n is None or at < 0:
        flow.fail("the listing gives no starting job")
    positions = [float(l.split()[0]) for l in text[at:].split("\n")[1:1 + int(n.group(1))] if l.split()]
    return int(n.group(1)), positions


def clicked_out(job, name, detected, out, transcript):
    """What is wrong with the job a constant-wavelength fit started from,
    after `out` was clicked out of the `detected` peaks."""
    n, positions = started_job(os.path.join(job, name + "_pf.out"))
    # The detected peaks the fit takes: those on the window's points (one
    # the detection read before the first point or after the last is left
    # out), less the one clicked out.
    fitted_x = [r[0] for r in column_file(os.path.join(job, "LM_fit.xy"))]
    want = sorted(p for p in detected if fitted_x[0] <= p <= fitted_x[-1] and p != out)
    faults = []
    if n != len(want) or any(abs(a - b) > 1e-3 for a, b in zip(sorted(positions), want)):
        faults.append(f"the fit started from {n} peaks {positions}, not the {len(want)} detected but {out}: {want}")
    twice = sorted({p for p in positions if positions.count(p) > 1})
    if twice:
        faults.append(f"the job has {twice} twice")
    return faults, f"the peak at {out} clicked out of the detected job, the fit started from the other {n}"


def clicked_in(at, transcript):
    """What is wrong with the result box of a fit after a peak was clicked
    in at `at` where the data show no line: it names that peak."""
    text = boxes(transcript)[-1][1]
    named = [float(v) for v in re.findall(r"The peak clicked in at *([0-9.]+) is not in the fit: the data do not show it",
                                          text)]
    if len(named) != 1 or abs(named[0] - at) > 0.01 * abs(at) + 0.05:
        return [f"the result box does not name the peak clicked in at {at}: {text[:400]}"], ""
    return [], f"the peak clicked in at {named[0]} where the data show no line is named in the result box"


def main():
    program, pattern, click, work = sys.argv[1:5]
    mode, at = click.split(":") if ":" in click else ("out", click)
    at = float(at)
    job, transcript, name = start_on_copy(program, pattern, work)
    aps = detect(job, peak_file=True)
    detected = [r[0] for r in column_file(aps)]
    out = min(detected, key=lambda p: abs(p - at))
    where = out if mode == "out" else at
    # Zoom in on the place: a drag from above the highest point near it on
    # its left to under the lowest on its right.
    rows = column_file(os.path.join(job, os.path.basename(pattern)))
    half = 0.003 * (rows[-1][0] - rows[0][0])
    points = [r for r in rows if abs(r[0] - where) <= half]
    top, low = max(r[1] for r in points), min(r[1] for r in points)
    w = flow.find(TITLE)
    pixel = scales(w, transcript)
    (x0, y0), (x1, y1) = pixel(where - half, top + 0.2 * (top - low)), pixel(where + half, low - 0.2 * (top - low))
    # A place of low counts on a plot of strong lines spans a few pixels
    # in height: the drag takes 80 at least, upwards.
    flow.drag(w, x0, min(y0, y1 - 80), x1, y1)
    pixel = scales(w, transcript)
    flow.grab(os.path.join(work, "zoomed.png"), w)
    # On the pattern's point nearest the place (a peak's mark).
    flow.click(w, *pixel(where, min(points, key=lambda r: abs(r[0] - where))[1]))
    flow.wait_file(transcript, 'status 1 "A peak was ' + ("deleted" if mode == "out" else "added") + '"', timeout=30)
    flow.grab(os.path.join(work, "clicked.png"), w)
    tool(FITTING, 6)  # Start/Repeat Refinement
    start_either(flow.find(f"({START_TITLE}|{TOF_START_TITLE})"), work)
    flow.wait_for("the result box written down", lambda: len(boxes(transcript)) >= 2, timeout=60)
    flow.find(TITLE)
    flow.keys("alt+f", "x")
    flow.ended_cleanly("the plotter")
    faults, done = clicked_out(job, name, detected, out, transcript) if mode == "out" else clicked_in(at, transcript)
    kinds = [k for k, _ in boxes(transcript)[1:]]
    if kinds[-1:] not in (["Information Message"], ["Warning Message"]) or "Error Message" in kinds:
        faults.append(f"the boxes {kinds}")
    if faults:
        flow.fail(f"{name}: " + "; ".join(faults))
    print(f"Serapont-2006: {name}: {done}")


if __name__ == "__main__":
    main()
