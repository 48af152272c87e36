#!/usr/bin/python3
"""The plotter's automatic path used by hand on a pattern of one very strong
narrow peak (real input events):

    flow_auto_fit.py SERAPONT STEM CHECKER_DIR WORK        (under xvfb-run)

STEM names a pattern of examples/peak_fitting/auto (STEM.xy, .truth and
.model: strong_peak_3_66000_0.3, six peaks, one 800 times its background,
where the automatic background once ended at 29 degrees with points on the
strong peak's flanks); CHECKER_DIR holds check_auto_patterns.py, whose
checks judge the run. The pattern is given on the command line and the
first start's preferences box answered by Return; then with the mouse:
Tools -> Background -> Enable, Auto detection (its conditions dialog taken
by Return), Disabled; Tools -> Profile fitting -> Enable, Auto detection
(its dialog taken by Return), Start/Repeat Refinement, whose dialog gets 500
typed as the number of cycles, "Vary all backg. points" clicked and
"OK/Start Refinement" clicked; the result box answered by Return; File ->
Exit. On disk, as the headless check holds them: the fitting window over
the whole pattern, every true peak recovered (centre within 0.05 degrees,
area within 10 %), no area of 0 or less, no error box, the chi-square at
most 3 % above the generating model's, no background point inside a true
peak; and the result box is "Information".
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Serapont-2006 Version: 0.50-2012"
# Client pixels of the main window on a screen without a window manager:
# the Tools menu, its Background and Profile fitting items, and the column
# of their submenus (rows 22 pixels apart from the item's own row).
TOOLS, BACKGROUND, FITTING, SUBMENU_X, ROW = (296, 8), (341, 139), (344, 73), 530, 22
# Client pixels of the start dialog of the fit: the number of cycles from
# its top left corner, "Vary all backg. points" from its bottom left and
# "OK/Start Refinement" from its bottom right (the dialog grows with the
# job's tables; its buttons keep their places from its edges).
CYCLES, VARY_BACKGROUND_FROM_BOTTOM, START_FROM_BOTTOM_RIGHT = (163, 20), (77, 115), (162, 21)
START_TITLE = "Starting parameters for CWL data profile fitting procedure"
# Client pixels of the time-of-flight start dialog (178): the number of
# cycles, "OK/Start Refinement".
TOF_CYCLES, TOF_START = (163, 20), (1102, 739)
TOF_START_TITLE = "Starting parameters for TOF data profile fitting procedure"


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


def start_on_copy(program, pattern, work):
    """The plotter started in `work` on a copy of `pattern` in work.job, its
    transcript in work/transcript.txt: the folder, the transcript and the
    pattern's name without its extension."""
    job = work + ".job"
    transcript = os.path.join(work, "transcript.txt")
    shutil.rmtree(job, ignore_errors=True)
    os.makedirs(job)
    shutil.copy(pattern, job)
    name = os.path.splitext(os.path.basename(pattern))[0]
    flow.start([program, os.path.join(job, os.path.basename(pattern))], work,
               env={"QUORVANE": os.path.join(work, "install"), "GUIKIT_TRANSCRIPT": transcript}, dirs=["install"])
    return job, transcript, name


def detect(pattern_dir, preferences_box=True, peak_file=False):
    """From the preferences box (or, without `preferences_box`, from a
    pattern opened after it), by the menus: the background detected (its
    file awaited in pattern_dir), the tool disabled, the peaks of the
    fitting job detected; with `peak_file`, the detection's peak.aps of
    pattern_dir removed before and awaited after, and its path returned."""
    if preferences_box:
        flow.find("Loading preferences file")
        flow.keys("Return")
    tool(BACKGROUND, 0)  # Enable
    tool(BACKGROUND, 2)  # Auto detection
    take_dialog("Background detect condition")
    flow.wait_file(os.path.join(pattern_dir, "background.xy"))
    tool(BACKGROUND, 1)  # Disabled
    tool(FITTING, 0)  # Enable
    aps = os.path.join(pattern_dir, "peak.aps")
    if peak_file and os.path.exists(aps):
        os.remove(aps)
    tool(FITTING, 2)  # Auto detection
    take_dialog("Peaks detection condition")
    if peak_file:
        flow.wait_file(aps)
        return aps
    return None


def detect_and_start(pattern_dir, start_title, work, preferences_box=True):
    """detect(), then Start/Repeat Refinement; the dialog `start_title`'s
    picture in work/start_dialog.png. Returns the dialog."""
    detect(pattern_dir, preferences_box)
    tool(FITTING, 6)  # Start/Repeat Refinement
    d = flow.find(start_title)
    flow.grab(os.path.join(work, "start_dialog.png"), d)
    return d


def start_places(d):
    """The number of cycles, "Vary all backg. points" and "OK/Start
    Refinement" in the start dialog `d` as it is sized."""
    w, h = flow.size(d)
    return (CYCLES, (VARY_BACKGROUND_FROM_BOTTOM[0], h - VARY_BACKGROUND_FROM_BOTTOM[1]),
            (w - START_FROM_BOTTOM_RIGHT[0], h - START_FROM_BOTTOM_RIGHT[1]))


def start_fit(d, title, cycles_at, start_at, clicks=()):
    """The fit started from its dialog `d`: 500 cycles typed into the box
    at cycles_at, each place of `clicks` clicked, then Start at start_at."""
    flow.click(d, *cycles_at)
    flow.keys("ctrl+a")
    flow.type_text("500")
    for place in clicks:
        flow.click(d, *place)
    flow.click(d, *start_at)
    flow.gone(title)


def start_either(d, work):
    """The fit started from the start dialog `d` of either fitter: 500
    cycles typed in (for constant wavelength "Vary all backg. points"
    clicked too) and "OK/Start Refinement"; the result box taken by Return.
    Returns whether the fit was of time of flight."""
    tof = flow.xdotool("getwindowname", d).strip() == TOF_START_TITLE
    if tof:
        start_fit(d, TOF_START_TITLE, TOF_CYCLES, TOF_START)
    else:
        cycles, vary, start = start_places(d)
        start_fit(d, START_TITLE, cycles, start, [vary])
    answer_result_box(work)
    return tof


def answer_result_box(work, picture="result_box.png"):
    """The result box pictured in work/`picture` and taken by Return."""
    box = flow.find("(Information Message|Warning Message|Error Message)", timeout=300)
    flow.grab(os.path.join(work, picture), box)
    flow.keys("Return")


def main():
    program, stem, checker_dir, work = sys.argv[1:]
    sys.path.insert(0, checker_dir)
    import check_auto_patterns as checker  # noqa: E402

    name = os.path.basename(stem)
    transcript = os.path.join(work, "transcript.txt")
    # The pattern is in the work folder before the plotter starts and reads it.
    with tempfile.TemporaryDirectory() as staging:
        data, model, truth = checker.write_pattern(stem, 1.0, staging)
        flow.start([program, name + ".xy"], work, files=[os.path.join(staging, name + ".xy")],
                   env={"QUORVANE": os.path.join(work, "install"), "GUIKIT_TRANSCRIPT": transcript}, dirs=["install"])
    d = detect_and_start(work, START_TITLE, work)
    cycles, vary, start = start_places(d)
    start_fit(d, START_TITLE, cycles, start, [vary])
    answer_result_box(work)
    flow.wait_for("the result box written down",
                  lambda: len(checker.transcript_boxes(transcript)) >= 2, timeout=60)
    flow.find(TITLE)
    flow.keys("alt+f", "x")
    flow.ended_cleanly("the plotter")
    boxes = checker.transcript_boxes(transcript)[1:]
    tag, kind, chi2, chi2_model, faults = checker.judge(name + " by hand", work, data, model, truth, 1.0, 0, boxes)
    if chi2 is not None:
        print(f"{tag}: {kind}, chi-square {chi2:.5g} against the generating model's {chi2_model:.5g}")
    if kind != "Information":
        faults.append(f"the result box is '{kind}': " + (boxes[-1][1][:300] if boxes else "none"))
    if faults:
        flow.fail("; ".join(faults))
    print("Serapont-2006: the automatic background and fit by hand over the whole pattern, every peak recovered")


if __name__ == "__main__":
    main()
