#!/usr/bin/python3
"""tarvo_lemis used by hand (real input events) on a reflection file with too
few usable reflections and on a committed P 21/c file:

    flow_check.py TARVO_LEMIS HKL POOR_HKL WORK        (under xvfb-run)

The code and the cell are typed in the form and Browse... loads the poor
file through the chooser; Run shows the error box "Too few GOOD
reflections!" with OK alone, closed by Return and then (a second Run) by
Escape: after each the form is there with the cell as typed (the kit's
transcript, GUIKIT_TRANSCRIPT, names the box's title, its one button and
its text). Browse... then loads the P 21/c file and Run
checks the groups; the results window "Info Window" is closed by the window
manager's close request, which leaves the form; Run again opens the results
window again and Exit ends the program with status 0. A second start ends
by the form's own close request, with status 0. On disk: the listing
(<code>.spg) has P 21/c among the accepted groups.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Tarvo Lemis Program"
RESULTS = "Info Window"
STOP_BOX = "Error Message"
# Client pixels of the form.
CODE, CELL, BROWSE, RUN, EXIT = (342, 48), (342, 104), (466, 255), (306, 489), (392, 489)
CELL_TEXT = "5.24 6.81 8.90 90 109 90"


def type_field(w, place, text):
    flow.click(w, *place)
    flow.keys("ctrl+a")
    flow.type_text(text)
    flow.keys("Tab")


def browse(w, name):
    flow.click(w, *BROWSE)
    flow.choose_file(name, "Load Reflections File")
    return flow.find(TITLE)


def the_form_stays(work, what):
    w = flow.find(TITLE)
    cell = flow.copy_text(w, *CELL, os.path.join(work, "cell.txt"))
    if cell.strip() != CELL_TEXT:
        flow.fail(f"after {what} the form's cell reads '{cell}', not '{CELL_TEXT}'")
    return w


def main():
    program, hkl, poor, work = sys.argv[1:]
    transcript = os.path.join(work, "transcript.txt")
    flow.start([program], work, [hkl, poor], env={"GUIKIT_TRANSCRIPT": transcript})
    w = flow.find(TITLE, settle=1.0)
    type_field(w, CODE, "few")
    type_field(w, CELL, CELL_TEXT)
    w = browse(w, os.path.basename(poor))
    # Too few good reflections: the error box, closed by Return, then by Escape.
    # The transcript writes a box down once answered, its line ends as \r\n.
    box = ('box "Error Message" icon=exclamation buttons=ok "Too few GOOD reflections! \\r\\n'
           'Humm..., re-measure your crystal!\\r\\nReflection file: ' + os.path.join(work, "few.hkl") + '" -> 1')
    for n, key in enumerate(("Return", "Escape"), start=1):
        flow.click(w, *RUN)
        flow.find(STOP_BOX, timeout=60)
        flow.grab(os.path.join(work, f"too_few_{key.lower()}.png"))
        flow.keys(key)
        flow.gone(STOP_BOX)
        text = flow.wait_file(transcript, box)
        if text.count(box) != n:
            flow.fail(f"after {key} the transcript holds the box {text.count(box)} times, not {n}:\n{text}")
        w = the_form_stays(work, f"{key} on the error box")
    # A usable file: the results window, closed alone.
    type_field(w, CODE, "p21c")
    w = browse(w, os.path.basename(hkl))
    flow.click(w, *RUN)
    listing = flow.wait_file(os.path.join(work, "p21c.spg"), "P 1 21/c 1", timeout=120)
    if "        14                   P 1 21/c 1" not in listing:
        flow.fail("P 21/c is not among the accepted groups of p21c.spg")
    r = flow.find(RESULTS, timeout=30, settle=1.0)
    flow.grab(os.path.join(work, "results.png"))
    flow.close(r)
    flow.gone(RESULTS)
    w = the_form_stays(work, "the results window's close")
    flow.grab(os.path.join(work, "form_after_results_closed.png"))
    flow.click(w, *RUN)
    flow.find(RESULTS, timeout=60)
    w = flow.find(TITLE)
    flow.click(w, *EXIT)
    flow.ended_cleanly("tarvo_lemis")
    # The form's own close ends the program.
    flow.start([program], os.path.join(work, "closed"))
    w = flow.find(TITLE, settle=1.0)
    flow.close(w)
    rc = flow.ended()
    if rc != 0:
        flow.fail(f"the form's close ended tarvo_lemis with status {rc}")
    print("tarvo_lemis: the error box (Return, Escape) and the results window's close left the form; "
          "P 21/c accepted; Exit and the form's close ended the program")


if __name__ == "__main__":
    main()
