#!/usr/bin/python3
"""wzq2k used by hand on the rutile example (real input events):

    flow_rutile.py WZQ2K JOB_FOLDER WORK        (under xvfb-run)

Load (menu bar), rutile.pcr typed in the chooser and Return: the job runs;
then Run runs it again and Exit ends the program. On disk: the listing is finished
with a chi2, the profile file is written, the control file holds
the refined values, and the second run wrote the listing again.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

# The menu bar's items (client pixels), as the Qt backend lays them out.
LOAD, RUN, EXIT = (24, 8), (176, 8), (213, 8)


def main():
    program, job, work = sys.argv[1:]
    files = [os.path.join(job, n) for n in ("rutile.pcr", "rutile.dat")]
    with open(files[0], encoding="latin-1") as f:
        before = f.read()
    flow.start([program], work, files)
    w = flow.find("Quorvane Program")
    flow.click(w, *LOAD)
    flow.choose_file("rutile.pcr", "Select input PCR file")
    out = flow.wait_file(os.path.join(work, "rutile.out"), "Run finished at", timeout=120)
    if "Chi2:" not in out:
        flow.fail("rutile.out holds no chi2")
    w = flow.find("Quorvane Program - rutile")
    # The window after the run, for review: the listing pane wraps its long
    # lines, so each chi2 shows whole.
    flow.grab(os.path.join(work, "after_run.png"))
    if not os.path.getsize(os.path.join(work, "rutile.prf")):
        flow.fail("rutile.prf is empty")
    with open(os.path.join(work, "rutile.pcr"), encoding="latin-1") as f:
        if f.read() == before:
            flow.fail("rutile.pcr was not rewritten with the refined values")
    first = os.stat(os.path.join(work, "rutile.out")).st_mtime_ns
    os.rename(os.path.join(work, "rutile.out"), os.path.join(work, "first.out"))
    flow.click(w, *RUN)
    flow.wait_file(os.path.join(work, "rutile.out"), "Run finished at", timeout=120)
    if os.stat(os.path.join(work, "rutile.out")).st_mtime_ns <= first:
        flow.fail("Run did not write the listing again")
    w = flow.find("Quorvane Program - rutile")
    flow.click(w, *EXIT)
    rc = flow.ended()
    if rc != 0:
        flow.fail(f"Exit ended the program with status {rc}")
    print("wzq2k: loaded, ran twice and ended by Exit")


if __name__ == "__main__":
    main()
