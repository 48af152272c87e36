#!/usr/bin/python3
"""The plotter's automatic path by hand, and then the fit started again as
a user repeats it (real input events):

    flow_repeat_fit.py SERAPONT PATTERN WORK        (under xvfb-run)

PATTERN is a constant-wavelength or time-of-flight pattern of
examples/peak_fitting (two columns or three); the plotter is started in
WORK on a copy of it in WORK.job, and the first start's preferences box
answered by Return. Then with the mouse, as flow_auto_fit.py and
flow_tof_fit.py do: the background detected, the peaks detected,
Start/Repeat Refinement with 500 cycles typed in (for constant wavelength
"Vary all backg. points" clicked too) and "OK/Start Refinement"; the result
box taken by Return. The fit's report window, which the plotter opens over
its menus, is closed by its close button. Then Tools -> Profile fitting ->
Start/Repeat Refinement once more, its dialog taken as it stands ("OK/Start
Refinement" clicked), the second result box taken by Return; File -> Exit.
Held, as check_repeat_fit.py holds them headless: two result boxes and no
error box, the second fit's chi-square at most 1 % above the first's, and
the second fit's peak file beside the first's, with as many peaks.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

from flow_auto_fit import (FITTING, TITLE, START_TITLE as CW_TITLE, TOF_START, TOF_START_TITLE as TOF_TITLE,  # noqa: E402
                           answer_result_box, detect_and_start, start_either, start_on_copy, start_places, tool)
from flow_tof_fit import boxes  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "examples",
                                "peak_fitting"))
import check_repeat_fit  # noqa: E402


def main():
    program, pattern, work = sys.argv[1:4]
    job, transcript, name = start_on_copy(program, pattern, work)
    either = f"({CW_TITLE}|{TOF_TITLE})"
    tof = start_either(detect_and_start(job, either, work), work)
    title = TOF_TITLE if tof else CW_TITLE
    flow.wait_for("the result box written down", lambda: len(boxes(transcript)) >= 2, timeout=60)
    report = flow.find("Info Window")
    flow.grab(os.path.join(work, "report_window.png"), report)
    flow.close(report)
    flow.gone("Info Window")
    tool(FITTING, 6)  # Start/Repeat Refinement
    d = flow.find(title)
    flow.grab(os.path.join(work, "start_dialog_again.png"), d)
    flow.click(d, *(TOF_START if tof else start_places(d)[2]))
    flow.gone(title)
    answer_result_box(work, "result_box_again.png")
    flow.wait_for("the second result box written down", lambda: len(boxes(transcript)) >= 3, timeout=60)
    flow.find(TITLE)
    flow.keys("alt+f", "x")
    flow.ended_cleanly("the plotter")
    got = boxes(transcript)[1:]
    faults = check_repeat_fit.faults(name, job, got)
    chi2 = check_repeat_fit.box_chi2s(got)
    if faults:
        flow.fail(f"{name}: " + "; ".join(faults))
    print(f"Serapont-2006: the fit of {name} started again by hand after the automatic path goes on from its "
          f"whole job (chi-square {' then '.join(chi2)})")


if __name__ == "__main__":
    main()
