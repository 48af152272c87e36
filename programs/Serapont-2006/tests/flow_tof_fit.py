#!/usr/bin/python3
"""The plotter's automatic path by hand on a time-of-flight pattern
(real input events):

    flow_tof_fit.py ZQ2K SERAPONT TOF_EXAMPLE [GSAS_FILE | PATTERN.xy] WORK   (under xvfb-run)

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
With PATTERN.xy, one of the banks of examples/peak_fitting/tof/
make_tof_cubic.py, the plotter is started on a copy of it in WORK.job and
the same clicks fit it; held then are check_tof_cubic.py's checks: a result
box and no error box, the chi-square within 3 times the generating
model's, every clear line fitted and no area of 0 or less.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

# The main window's menus as the automatic-fit flow clicks them.
from flow_auto_fit import TITLE, answer_result_box, detect_and_start, start_fit  # noqa: E402
from flow_forms import open_in_format  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "examples",
                                "peak_fitting", "tof"))
import check_tof_cubic  # noqa: E402

# Dialog 178 as flow_auto_fit.py clicks it.
from flow_auto_fit import TOF_CYCLES as CYCLES, TOF_START as START, TOF_START_TITLE as START_TITLE  # noqa: E402
# "GSAS (TOF)" in the format dialog, in its window's pixels.
GSAS_TOF_RADIO = (127, 125)


def fit_files(stem):
    return [stem + "_pf.out", stem + ".pik", "LM_fit.xy", "background.xy", "peak.aps"]


def boxes(transcript):
    text = open(transcript).read() if os.path.exists(transcript) else ""
    return re.findall(r'^box "([^"]*)" [^"]*"(.*)" -> ', text, re.M)


def main():
    zq2k, program, example = sys.argv[1:4]
    pattern = sys.argv[4] if len(sys.argv) > 5 else None
    xy = pattern if pattern and pattern.endswith(".xy") else None
    gsas = pattern if pattern and not xy else None
    work = sys.argv[-1]
    job = work + ".job"
    transcript = os.path.join(work, "transcript.txt")
    env = {"QUORVANE": os.path.join(work, "install"), "GUIKIT_TRANSCRIPT": transcript}
    shutil.rmtree(job, ignore_errors=True)
    os.makedirs(job)
    if xy:
        shutil.copy(xy, job)
        stem = os.path.splitext(os.path.basename(xy))[0]
        flow.start([program, os.path.join(job, stem + ".xy")], work, env=env, dirs=["install"])
    elif gsas:
        shutil.copy(gsas, job)
        name = os.path.basename(gsas)
        stem = os.path.splitext(name)[0]
        flow.start([program], work, env=env, dirs=["install"])
        open_in_format(work, os.path.join(job, name), GSAS_TOF_RADIO)
    else:
        # The refinement's profile, made before the plotter starts and reads it.
        for f in ("tof_rutile.pcr", "tof_rutile.dat"):
            shutil.copy(os.path.join(example, f), job)
        r = subprocess.run([zq2k, "tof_rutile"], cwd=job, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=600)
        if r.returncode != 0 or not os.path.exists(os.path.join(job, "tof_rutile.prf")):
            flow.fail(f"zq2k tof_rutile: status {r.returncode}, no tof_rutile.prf")
        stem = "tof_rutile"
        flow.start([program, os.path.join(job, "tof_rutile.prf")], work, env=env, dirs=["install"])
    d = detect_and_start(job, START_TITLE, work, preferences_box=not gsas)
    start_fit(d, START_TITLE, CYCLES, START)
    answer_result_box(work)
    flow.wait_for("the result box written down", lambda: len(boxes(transcript)) >= 2, timeout=60)
    flow.find(TITLE)
    flow.keys("alt+f", "x")
    flow.ended_cleanly("the plotter")
    kind, text = boxes(transcript)[-1]
    faults = []
    if xy:
        faults += check_tof_cubic.faults(stem, job, boxes(transcript)[1:])
    elif kind != "Warning Message" or "The model lies under the data from" not in text:
        faults.append(f"the result box is '{kind}': {text[:300]}")
    for f in fit_files(stem):
        if not os.path.exists(os.path.join(job, f)):
            faults.append(f"no {f} beside the pattern")
        if os.path.exists(os.path.join(work, f)):
            faults.append(f"{f} in the folder the plotter ran in")
    if faults:
        flow.fail("; ".join(faults))
    chi2 = re.search(r"Final   Chi2: *([0-9.]+)", text)
    if xy:
        print(f"Serapont-2006: the automatic time-of-flight fit by hand of {stem} keeps its clear lines "
              f"(chi-square {chi2.group(1) if chi2 else '?'}, {kind}), its files beside the pattern")
    else:
        print("Serapont-2006: the automatic time-of-flight fit by hand ends on the Warning that names where the "
              f"model misses the data (chi-square {chi2.group(1) if chi2 else '?'}), its files beside the pattern")


if __name__ == "__main__":
    main()
