#!/usr/bin/python3
"""The plotter's automatic path by hand on a pattern whose folder already
holds files of the names the detection and the fit write, none of them
theirs (real input events):

    flow_kept_files.py SERAPONT PATTERN WORK        (under xvfb-run)

PATTERN is a two-column pattern (examples/peak_fitting/lab/lab_six.xy). Beside
it lie a background the user measured, "background.xy" (two columns, no
header); a peak list saved by the plotter's own peak-list writer under its
default name, "peak.aps"; and a file "LM_fit.xy" of the user's. The menus,
dialogs and keys are those of flow_auto_fit.py; each file is asked about by
name when the detection or the fit would replace it, and each question is
taken by Return, which answers No. On disk then: the three files byte for
byte as they were, and the fit's own files (its listing and .pik) written;
the result box came as for any fit.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402
import flow_auto_fit as auto  # noqa: E402

FOREIGN = {
    "background.xy": "  10.00   97.5\n  40.00   88.0\n  80.00   71.2\n",
    "peak.aps": "! Data file : /data/lab_six.xy\n! Format    : DATA\n"
                "! peak_position   peak_intensity    peak_background\n"
                "       28.44000     1200.00000      150.00000\n",
    "LM_fit.xy": "my fit of last week, kept for the paper\n1 2 3 4\n",
}


def question(title, path, work, picture):
    """The question of `title` about `path`, pictured and taken by Return
    (No, its default)."""
    box = flow.find(title, timeout=300)
    flow.grab(os.path.join(work, picture), box)
    flow.keys("Return")
    flow.gone(title)


def main():
    program, pattern, work = sys.argv[1:]
    name = os.path.basename(pattern)
    transcript = os.path.join(work, "transcript.txt")
    with tempfile.TemporaryDirectory() as staging:
        files = [pattern]
        for f, text in FOREIGN.items():
            with open(os.path.join(staging, f), "w") as out:
                out.write(text)
            files.append(os.path.join(staging, f))
        flow.start([program, name], work, files=files,
                   env={"QUORVANE": os.path.join(work, "install"), "GUIKIT_TRANSCRIPT": transcript}, dirs=["install"])
    flow.find("Loading preferences file")
    flow.keys("Return")
    auto.tool(auto.BACKGROUND, 0)  # Enable
    auto.tool(auto.BACKGROUND, 2)  # Auto detection
    auto.take_dialog("Background detect condition")
    question("Auto Detection", "background.xy", work, "background_question.png")
    auto.tool(auto.BACKGROUND, 1)  # Disabled
    auto.tool(auto.FITTING, 0)  # Enable
    auto.tool(auto.FITTING, 2)  # Auto detection
    auto.take_dialog("Peaks detection condition")
    question("Auto Detection", "peak.aps", work, "peaks_question.png")
    auto.tool(auto.FITTING, 6)  # Start/Repeat Refinement
    d = flow.find(auto.START_TITLE)
    cycles, vary, start = auto.start_places(d)
    auto.start_fit(d, auto.START_TITLE, cycles, start, [vary])
    auto.answer_result_box(work)
    question("Profile Fitting", "LM_fit.xy", work, "fit_question.png")
    flow.find(auto.TITLE)
    flow.keys("alt+f", "x")
    flow.ended_cleanly("the plotter")

    faults = []
    for f, text in FOREIGN.items():
        with open(os.path.join(work, f)) as kept:
            if kept.read() != text:
                faults.append(f"{f} was replaced after No")
    stem = os.path.splitext(name)[0]
    if not os.path.exists(os.path.join(work, stem + "_pf.out")):
        faults.append("no fit listing written")
    if not any(f.startswith(stem + "-") and f.endswith(".pik") for f in os.listdir(work)):
        faults.append("no .pik written")
    boxes = []
    with open(transcript, errors="replace") as t:
        for line in t:
            if line.startswith("box "):
                boxes.append(line.strip())
    asked = [b for b in boxes if "already exists. Do you want to replace it?" in b]
    for f in FOREIGN:
        if not any(f + " already exists" in b and b.endswith("-> 2") for b in asked):
            faults.append(f"{f}: no question answered No")
    if faults:
        flow.fail("; ".join(faults))
    print("Serapont-2006: background.xy, peak.aps and LM_fit.xy of the user's asked about by name and kept on No;"
          " the fit written beside them")


if __name__ == "__main__":
    main()
