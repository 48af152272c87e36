#!/usr/bin/python3
"""The launcher used by hand on the rutile job (real input events), with a
recording stand-in of the editor first on PATH:

    flow_start_editor.py TOOLBAR FAKE JOB.pcr WORK        (under xvfb-run)

The toolbar starts on the job's control file; a click on the editor's
button starts ViGOL; File -> Exit (its mnemonic) ends the launcher. On
disk: the stand-in recorded its start as [WORK/bin/ViGOL, rutile.pcr] (the
file the launcher found on PATH) in the job's folder, and the launcher's
settings (ziv.set) were written at exit.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Quorvane Suite ToolBar"
FILE, EDITOR = (10, 8), (327, 42)  # client pixels: the File menu, the editor's button


def main():
    program, fake, job, work = sys.argv[1:]
    log = os.path.join(work, "starts.log")
    name = os.path.basename(job)
    env = {"PATH": os.path.join(work, "bin") + os.pathsep + os.environ.get("PATH", ""), "FAKE_LOG": log,
           "GUIKIT_RUNNER": "spawn", "QUORVANE": os.path.join(work, "install")}
    flow.start([program, os.path.join(work, name)], work, [job], env=env, dirs=["bin", "install"])
    shutil.copy(fake, os.path.join(work, "bin", "ViGOL"))
    w = flow.find(TITLE, settle=1.0)
    flow.click(w, *EDITOR)
    text = flow.wait_file(log, "cwd=")
    fields = text.split("\n")[0].split("\x1f")
    if fields[:3] != [os.path.join(work, "bin", "ViGOL"), name, "cwd=" + work]:
        flow.fail("the editor's button started " + repr(fields))
    flow.click(w, *FILE)
    flow.keys("e")
    rc = flow.ended()
    if rc != 0:
        flow.fail(f"Exit ended the toolbar with status {rc}")
    if not os.path.exists(os.path.join(work, "home", ".zqs", "ziv.set")):
        flow.fail("ziv.set was not written at exit")
    print("toolbar: the editor's button started ViGOL on the job, Exit ended the launcher")


if __name__ == "__main__":
    main()
