#!/usr/bin/python3
"""The launcher used by hand on the rutile job (real input events), with a
recording stand-in of the editor first on PATH:

    flow_start_editor.py TOOLBAR FAKE JOB.pcr WORK        (under xvfb-run)

The toolbar starts on the job's control file; a click on the editor's
button starts ViGOL; the VESTA and Dysnomia buttons, their settings blank
as on a first start, each show the error box that names the setting to
fill in and start nothing; File -> Exit (its mnemonic) ends the launcher.
On disk: the stand-in recorded its start as [WORK/bin/ViGOL, rutile.pcr]
(the file the launcher found on PATH) in the job's folder and nothing
else, the kit's transcript (GUIKIT_TRANSCRIPT) holds each box's text, and
the launcher's settings (ziv.set) were written at exit.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Quorvane Suite ToolBar"
# Client pixels: the File menu, the editor's, VESTA's and Dysnomia's buttons.
FILE, EDITOR, VESTA, DYSNOMIA = (10, 8), (327, 42), (871, 42), (912, 42)


def blank_setting_box(w, place, setting, transcript, work):
    """A button whose outside program's setting is blank: its error box names
    the setting, and Return closes it."""
    flow.click(w, *place)
    flow.find("Error Message", timeout=60, settle=1.0)
    flow.grab(os.path.join(work, setting.lower() + "_not_set.png"))
    flow.keys("Return")
    flow.gone("Error Message")
    # The transcript writes a box down once it is answered.
    want = (f'"Error Message" icon=exclamation buttons=ok "The program {setting} could not be started: '
            f'the setting {setting} names no program; fill it in under Settings')
    flow.wait_file(transcript, want)
    return flow.find(TITLE)


def main():
    program, fake, job, work = sys.argv[1:]
    log = os.path.join(work, "starts.log")
    name = os.path.basename(job)
    transcript = os.path.join(work, "transcript.txt")
    env = {"PATH": os.path.join(work, "bin") + os.pathsep + os.environ.get("PATH", ""), "FAKE_LOG": log,
           "GUIKIT_RUNNER": "spawn", "QUORVANE": os.path.join(work, "install"), "GUIKIT_TRANSCRIPT": transcript}
    flow.start([program, os.path.join(work, name)], work, [job], env=env, dirs=["bin", "install"])
    shutil.copy(fake, os.path.join(work, "bin", "ViGOL"))
    w = flow.find(TITLE, settle=1.0)
    flow.click(w, *EDITOR)
    text = flow.wait_file(log, "cwd=")
    fields = text.split("\n")[0].split("\x1f")
    if fields[:3] != [os.path.join(work, "bin", "ViGOL"), name, "cwd=" + work]:
        flow.fail("the editor's button started " + repr(fields))
    w = blank_setting_box(w, VESTA, "VESTA", transcript, work)
    w = blank_setting_box(w, DYSNOMIA, "Dysnomia", transcript, work)
    with open(log, encoding="latin-1") as f:
        started = [line for line in f.read().split("\n") if line]
    if len(started) != 1:
        flow.fail("the blank settings started " + repr(started[1:]))
    flow.click(w, *FILE)
    flow.keys("e")
    rc = flow.ended()
    if rc != 0:
        flow.fail(f"Exit ended the toolbar with status {rc}")
    if not os.path.exists(os.path.join(work, "home", ".zqs", "ziv.set")):
        flow.fail("ziv.set was not written at exit")
    print("toolbar: the editor's button started ViGOL on the job, VESTA and Dysnomia named their blank settings, "
          "Exit ended the launcher")


if __name__ == "__main__":
    main()
