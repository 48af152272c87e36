#!/usr/bin/python3
"""wzq2k keeping a control file, as a user meets it (real input events):

    flow_kept_control_file.py WZQ2K JOB_FOLDER WORK        (under xvfb-run)

The rutile example with a control file that records a chi-square far below
what the run reaches (0.25): `wzq2k rutile` runs the job, which keeps
rutile.pcr as it was and writes rutile.new. Once the run has ended a box
titled "Control file not rewritten" says so with both chi-squares; Return
closes it, and Exit ends the program. The box's text is read from the kit's
transcript; rutile.pcr is unchanged.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

EXIT = (213, 8)  # the menu bar's Exit (client pixels), as the Qt backend lays it out
TITLE = "Control file not rewritten"


def boxes(transcript):
    text = open(transcript, encoding="latin-1").read() if os.path.exists(transcript) else ""
    return re.findall(r'^box "([^"]*)" [^"]*"(.*)" -> ', text, re.M)


def main():
    program, job, work = sys.argv[1:]
    staging = work + "_job"
    os.makedirs(staging, exist_ok=True)
    with open(os.path.join(job, "rutile.pcr"), encoding="latin-1") as f:
        lines = f.read().split("\n")
    lines.insert(1, "! Current global Chi2 (Bragg contrib.) =     0.2500")
    pcr = "\n".join(lines)
    with open(os.path.join(staging, "rutile.pcr"), "w", encoding="latin-1") as f:
        f.write(pcr)
    transcript = os.path.join(work, "transcript.txt")
    flow.start([program, "rutile"], work, files=[os.path.join(staging, "rutile.pcr"), os.path.join(job, "rutile.dat")],
               env={"GUIKIT_TRANSCRIPT": transcript})
    box = flow.find(TITLE, timeout=300)
    flow.grab(os.path.join(work, "kept_box.png"), box)
    flow.keys("Return")
    flow.gone(TITLE)
    shown = [t for title, t in boxes(transcript) if title == TITLE]
    if len(shown) != 1:
        flow.fail(f"{len(shown)} boxes titled '{TITLE}' in the transcript")
    want = (r"Current parameters not saved to the current PCR file: final\(Chi2\) > 1\.2\*initial\(Chi2\)"
            r"(\\n|\n)final\(Chi2\) = [0-9.]+, initial\(Chi2\) = 0\.25000 \(the Chi2 recorded in the PCR file\), "
            r"1\.2\*initial\(Chi2\) = 0\.30000(\\n|\n)Current parameters are saved in a file of extension NEW")
    if not re.fullmatch(want, shown[0]):
        flow.fail("the box says: " + shown[0])
    if not os.path.exists(os.path.join(work, "rutile.new")):
        flow.fail("rutile.new was not written")
    with open(os.path.join(work, "rutile.pcr"), encoding="latin-1") as f:
        if f.read() != pcr:
            flow.fail("rutile.pcr was rewritten")
    w = flow.find("Quorvane Program - rutile")
    flow.click(w, *EXIT)
    flow.ended_cleanly("wzq2k")
    print("wzq2k: the kept control file's box shown with both chi-squares, closed by Return")


if __name__ == "__main__":
    main()
