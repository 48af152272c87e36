"""The plotter's automatic path played headless in a folder, and the files it
leaves read back, for the example's checks (check_auto_patterns.py,
check_lab_fit.py, compare_lab_family.py). Standard library only."""
import os
import re
import shutil
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))


def rows(path, comments="#!"):
    """The numbers of each line of a column file (blanks or commas between
    them), lines starting with one of `comments` and blank ones left out."""
    with open(path) as f:
        return [[float(v) for v in l.replace(",", " ").split()] for l in f
                if l.strip() and l.lstrip()[0] not in comments]


def transcript_boxes(path):
    """The message boxes of a transcript (title, text), the preferences
    box first."""
    text = open(path).read() if os.path.exists(path) else ""
    return re.findall(r'^box "([^"]*)" [^"]*"(.*)" -> ', text, re.M)


def run_plotter(program, folder, pattern, script="auto_fit.guikit"):
    """`script` (auto_fit.guikit, or another of this folder) played
    headless on the file `pattern` of `folder`: the program's status and
    its boxes after the preferences box."""
    os.makedirs(os.path.join(folder, "home"), exist_ok=True)
    shutil.copy(os.path.join(HERE, script), folder)
    env = dict(os.environ, GUIKIT_BACKEND="headless", GUIKIT_SCRIPT=os.path.basename(script), GUIKIT_TRANSCRIPT="tr.txt",
               HOME=os.path.join(folder, "home"), QUORVANE=os.path.join(folder, "home"))
    p = subprocess.run([program, pattern], cwd=folder, env=env, capture_output=True, text=True)
    return p.returncode, transcript_boxes(os.path.join(folder, "tr.txt"))[1:]


def fitted_job(folder):
    """The refined .pik of `folder`: its window (x_lo, x_hi), background
    points (x, height, flag), peaks (position, area) and the number of
    parameters its flags refine; None when there is none."""
    piks = sorted(f for f in os.listdir(folder) if f.endswith(".pik"))
    if not piks:
        return None
    lines = open(os.path.join(folder, piks[0])).read().split("\n")
    switch = [l for l in lines[2:] if l.strip() and not l.lstrip().startswith("!")][0].split()
    bg_at = lines.index("!     2Theta        Background   Flag ") + 1
    background, refined = [], 0
    for l in lines[bg_at:]:
        if l.startswith("!"):
            break
        x, y, flag = l.split()[:3]
        background.append((float(x), float(y), int(flag)))
        refined += 1 if int(flag) != 0 else 0
    pk_at = lines.index("!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags ") + 1
    peaks = []
    for l in lines[pk_at:]:
        if l.startswith("!"):
            break
        v = l.split()
        peaks.append((float(v[0]), float(v[1])))
        refined += sum(1 for f in v[4:8] if int(f) != 0)
    return dict(x_lo=float(switch[0]), x_hi=float(switch[1]), background=background, peaks=peaks, refined=refined)
