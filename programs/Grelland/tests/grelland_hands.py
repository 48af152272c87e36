"""What Grelland's flow scripts share: the program started with a recording
stand-in of the plotter first on PATH, a structure file opened by File ->
Open and the chooser, the form scrolled by the mouse wheel, a calculation
from the menu bar, the pattern file read back and its peaks compared with
the committed cctbx references (calculators/powder_calculator/tests/data/
peaks.txt), and File -> Exit.
"""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Powder Pattern Calculator"
FILE, OPEN, EXIT, CALCULATE = (20, 8), (50, 73), (50, 189), (101, 8)  # client pixels
WHEEL_AT = (1000, 600)  # over the form, beside its fields
# With the form scrolled to its top and then by ATOMS_WHEEL clicks of the
# wheel, the atom grid's first row lies at ATOM_ROW_1 and a row is ROW high;
# scrolled to its end, the notes beside the atoms lie at NOTES.
ATOMS_WHEEL = 8
ATOM_ROW_1, ROW = 577, 22
BISO_X, OCC_X = 603, 703
NOTES = (500, 520)


def start(program, fake, files, work):
    record = os.path.join(work, "plotter.txt")
    env = {"PATH": os.path.join(work, "bin") + os.pathsep + os.environ.get("PATH", ""),
           "GRELLAND_FAKE_RECORD": record, "GUIKIT_RUNNER": "spawn", "QUORVANE": None}
    flow.start([program], work, files, env=env, dirs=["bin"])
    shutil.copy(fake, os.path.join(work, "bin", "Serapont-2006"))
    return flow.find(TITLE, settle=1.0)


def open_file(w, name):
    flow.click(w, *FILE)
    flow.click(w, *OPEN)
    flow.choose_file(name, "Powder Pattern Calculation")
    return flow.find(TITLE)


def wheel(w, clicks):
    """Mouse-wheel clicks over the form: down for clicks > 0, up otherwise."""
    flow.xdotool("mousemove", "--window", w, *WHEEL_AT)
    for _ in range(abs(clicks)):
        flow.xdotool("click", 5 if clicks > 0 else 4)


def show_atoms(w):
    wheel(w, -40)
    wheel(w, ATOMS_WHEEL)


def show_notes(w):
    wheel(w, 40)


def copied(w, x, y, path, ready):
    """The text of the field at (x, y) as a user copies it (a click, Ctrl+A,
    Ctrl+C), copied again until ready(text) holds or the deadline passes (a
    loaded machine may answer the keys late); written to `path`."""
    text = ""

    def copy():
        nonlocal text
        flow.click(w, x, y)
        flow.keys("ctrl+a", "ctrl+c")
        text = flow.clipboard()
        return ready(text)

    end = time.monotonic() + flow.DEADLINE
    while not copy() and time.monotonic() < end:
        flow.running()
        time.sleep(0.5)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return text


def atom_cell(w, work, row, x, what, want):
    """The text of a cell of the atom grid (the grid in view), as a user
    copies it, waited for until it is `want`."""
    text = copied(w, x, ATOM_ROW_1 + (row - 1) * ROW, os.path.join(work, what + ".txt"),
                  lambda t: t.strip() == want)
    flow.keys("Escape")
    return text.strip()


def notes(w, work, line):
    """The notes beside the atoms, waited for until they hold `line`."""
    show_notes(w)
    return copied(w, *NOTES, os.path.join(work, "notes.txt"), lambda t: line in t.splitlines())


def calculate(w, work, code):
    """Pattern Calculation; waits until the plotter was started on the
    pattern and returns the pattern file's 2theta values and counts."""
    flow.click(w, *CALCULATE)
    flow.wait_file(os.path.join(work, "plotter.txt"), "arg=" + code + "_velnar.xys")
    with open(os.path.join(work, code + "_velnar.dat"), encoding="latin-1") as f:
        lines = f.read().splitlines()
    first, step, _ = (float(v) for v in lines[1].split())
    counts = [float(v) for line in lines[2:] for v in line.split()]
    return [first + i * step for i in range(len(counts))], counts


def reference_peaks(peaks_file, name):
    """(h k l, 2theta, height) of the committed cctbx peaks of case `name`."""
    out = []
    with open(peaks_file) as f:
        for line in f:
            w = line.split()
            if w and w[0] == "peak" and w[1] == name:
                out.append((" ".join(w[2:5]), float(w[5]), float(w[6])))
    if not out:
        flow.fail(f"no reference peak of {name} in {peaks_file}")
    return out


def check_peaks(tth, counts, background, peaks, what):
    """Each reference peak's height over the background within 1 %: the
    highest count within 0.5 degrees of its place."""
    for hkl, at, height in peaks:
        got = max(c for x, c in zip(tth, counts) if abs(x - at) <= 0.5) - background
        if abs(got - height) > 0.01 * height:
            flow.fail(f"{what}: the {hkl} peak at {at:.2f} degrees is {got:.4f} over the background, "
                      f"cctbx's {height:.4f} ({100 * (got / height - 1):+.1f} %)")
        print(f"{what}: {hkl} at {at:.2f} degrees: {got:.4f} (cctbx {height:.4f})")


def exit_program(w):
    flow.click(w, *FILE)
    flow.click(w, *EXIT)
    flow.ended_cleanly("Grelland")
