#!/usr/bin/python3
"""ViGOL used by hand on the rutile job (real input events), and the saved
file run by the refinement program:

    flow_refinement.py VIGOL ZQ2K JOB_FOLDER WORK        (under xvfb-run)

The editor starts on rutile.pcr; the main panel's Refinement button opens
"Refinement Information", where the cycles field is typed 3 and the atomic
relaxation factor 0.80, and OK closes it; the toolbar's Save writes the
job and Exit ends the program. On disk: the control file holds the new
values on its NCY line, and zq2k run on it does three cycles with the
coordinates' relaxation factor 0.80.

Before that, ViGOL is started (in WORK_refused) on a file that is no
control file: after its error box the toolbar's Save, Save As and Print
are greyed, as their menu items are: Save's and Save As's pictures have
lost the colour they show once a job is loaded, and Print's grey printer
is faded to a third of its contrast; resting the mouse on the greyed Print
shows no help in the status bar (the kit's transcript has no highlight of
it), and a click on it starts nothing.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

# Client pixels of the main window and of the dialog, as the Qt backend
# lays them out.
REFINEMENT, SAVE, EXIT = (336, 312), (118, 38), (267, 8)
CYCLES, ATOMIC, OK = (180, 20), (115, 200), (447, 732)


OPEN, SAVE_AS, PRINT = (86, 38), (151, 38), (257, 38)


def pixels(picture, place):
    """The red, green and blue bytes of the 16x16 square at `place`."""
    x, y = place
    return flow.Picture(picture, crop="16x16+%d+%d" % (x - 8, y - 8)).pixels()


def colour(picture, place):
    """How coloured a toolbar button's picture is: the mean spread of its
    pixels' red, green and blue."""
    spreads = [max(p) - min(p) for p in pixels(picture, place)]
    return sum(spreads) / len(spreads)


def contrast(picture, place):
    """How strongly a toolbar button's picture shows against the toolbar: the
    spread of its pixels' grey levels (standard deviation)."""
    grey = [sum(p) / 3 for p in pixels(picture, place)]
    mean = sum(grey) / len(grey)
    return (sum((g - mean) ** 2 for g in grey) / len(grey)) ** 0.5


def failed_load(vigol, work):
    with tempfile.TemporaryDirectory() as d:
        bad = os.path.join(d, "not_a_job.pcr")
        with open(bad, "w", encoding="latin-1") as f:
            f.write("this is no control file\n")
        transcript = os.path.join(work, "transcript.txt")
        flow.start([vigol, "not_a_job.pcr"], work, [bad], env={"GUIKIT_TRANSCRIPT": transcript})
    flow.find("Error Message", timeout=60, settle=1.0)
    flow.grab(os.path.join(work, "load_refused.png"))
    flow.keys("Return")
    flow.gone("Error Message")
    w = flow.find("Editor of PCR Files", settle=1.5)
    picture = os.path.join(work, "buttons_after_refused_load.png")
    flow.grab(picture, w)
    # The greyed Print: no help while the mouse rests on it, nothing on a
    # click (its live press opens the chooser "Print Quorvane Files").
    flow.click(w, *PRINT)
    flow.xdotool("mousemove", "--window", w, *OPEN)  # a live button: its help is written down
    flow.wait_file(transcript, "toolbar button 40007 highlighted")
    with open(transcript, encoding="latin-1") as f:
        seen = [line for line in f.read().split("\n") if "40022" in line]
    if seen:
        flow.fail("the greyed Print answered the mouse: " + repr(seen))
    flow.click(w, *EXIT)
    rc = flow.ended()
    if rc != 0:
        flow.fail(f"Exit after the refused load ended ViGOL with status {rc}")
    return picture


def main():
    vigol, zq2k, job, work = sys.argv[1:]
    greyed = failed_load(vigol, work + "_refused")
    flow.start([vigol, "rutile.pcr"], work, [os.path.join(job, n) for n in ("rutile.pcr", "rutile.dat")])
    w = flow.find("Editor of PCR Files", settle=1.5)
    live = os.path.join(work, "buttons_with_a_job.png")
    flow.grab(live, w)
    for name, place in (("Save", SAVE), ("Save As", SAVE_AS)):
        if not colour(greyed, place) < 0.5 * colour(live, place):
            flow.fail(f"the toolbar's {name} is not greyed after a refused load "
                      f"(colour {colour(greyed, place):.1f}, with a job {colour(live, place):.1f})")
    for name, place in (("Save", SAVE), ("Print", PRINT)):
        if not contrast(greyed, place) < 0.5 * contrast(live, place):
            flow.fail(f"the toolbar's {name} does not look greyed after a refused load "
                      f"(contrast {contrast(greyed, place):.1f}, with a job {contrast(live, place):.1f})")
    flow.click(w, *REFINEMENT)
    d = flow.find("Refinement Information")
    flow.click(d, *CYCLES)
    flow.keys("ctrl+a")
    flow.type_text("3")
    flow.click(d, *ATOMIC)
    flow.keys("ctrl+a")
    flow.type_text("0.80")
    flow.keys("Tab")
    flow.click(d, *OK)
    flow.gone("Refinement Information")
    pcr = os.path.join(work, "rutile.pcr")
    stamp = os.stat(pcr).st_mtime_ns
    w = flow.find("Editor of PCR Files")
    flow.click(w, *SAVE)
    flow.wait_for("rutile.pcr saved", lambda: os.stat(pcr).st_mtime_ns != stamp)
    text = flow.wait_file(pcr, "  3  0.05  0.80  1.00  1.00  1.00")
    if "!NCY" not in text:
        flow.fail("the saved rutile.pcr has no NCY line")
    flow.click(w, *EXIT)
    flow.ended_cleanly("ViGOL")
    r = subprocess.run([zq2k, "rutile"], cwd=work, capture_output=True, text=True, timeout=240)
    if r.returncode != 0:
        flow.fail(f"zq2k on the saved job ended with {r.returncode}\n{r.stdout}\n{r.stderr}")
    with open(os.path.join(work, "rutile.out"), encoding="latin-1") as f:
        out = f.read()
    for want in ("Number of cycles:    3", "for coordinates:  0.80", "CYCLE No.:    3", "Run finished at"):
        if want not in out:
            flow.fail(f"rutile.out of the saved job lacks '{want}'")
    if "CYCLE No.:    4" in out:
        flow.fail("the saved job ran more than three cycles")
    print("ViGOL: the Refinement dialog's fields saved; zq2k ran three cycles of the saved job")


if __name__ == "__main__":
    main()
