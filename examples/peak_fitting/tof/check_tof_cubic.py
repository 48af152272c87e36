#!/usr/bin/python3
"""The automatic path, headless, on the time-of-flight banks of
make_tof_cubic.py, whose rise is far shorter than the Gaussian width:

    check_tof_cubic.py SERAPONT WORK [NAME ...]

tof_fit.guikit is played on each pattern (all eight without NAME) in
WORK/NAME. Held for each: the fit is started and ends on its result box (no
error box, no question before it); its chi-square is at most 3 times the generating model's (the
global rise and decay cannot follow laws of d: tof_cubic_law's model is not
the fitter's); every clear line (15 deviations high or more, no line within
4 of its sigmas a fifth as high) is fitted within 1.5 of its sigmas; no
fitted area is 0 or less. For tof_cubic_law also: the listing names the
rise as held, not fixed by the data. For every other bank, each of the
fitter's own shape, the box is Information; for tof_cubic_start and
tof_cubic_tail, which begin on the tails of lines before their first
point, the listing names the peak held at the window's first point.
Standard library only; `faults` serves the display flow too.
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NAMES = ["tof_cubic_law", "tof_cubic_edge", "tof_cubic_decay", "tof_cubic_units", "tof_cubic_weak", "tof_cubic_start",
         "tof_cubic_tail", "tof_cubic_cut"]


def boxes(path):
    text = open(path).read() if os.path.exists(path) else ""
    return re.findall(r'^box "([^"]*)" [^"]*"(.*)" -> ', text, re.M)


def rows(path):
    with open(path) as f:
        return [[float(v) for v in l.split()] for l in f if l.strip() and not l.lstrip().startswith("#")]


def faults(name, folder, got):
    """What the fit of NAME, its files in FOLDER and its boxes GOT (kind,
    text; those after the preferences box) fall short on."""
    out = []
    kinds = [k for k, _ in got]
    if len(kinds) != 1 or kinds[0] not in ("Information Message", "Warning Message"):
        return [f"{name}: no result box, the boxes {kinds}: {got[-1][1][:300] if got else ''}"]
    truth_path = os.path.join(HERE, name + ".truth")
    chi2_model = float(open(truth_path).readline().split()[-1])
    lines = rows(truth_path)
    chi2 = re.search(r"Final   Chi2: *([0-9.]+)", got[-1][1])
    if not chi2 or float(chi2.group(1)) > 3 * chi2_model:
        out.append(f"{name}: chi-square {chi2.group(1) if chi2 else '?'} against the generating model's "
                   f"{chi2_model:.4f}")
    pik = open(os.path.join(folder, name + ".pik")).read().split("\n")
    at = [i for i, l in enumerate(pik) if "TOF-Bragg" in l][0] + 1
    fitted = [[float(v) for v in l.split()[:2]] for l in pik[at:] if l.strip() and not l.startswith("!")]
    for pos, area, sigma, height in lines:
        near = [o for o in lines if o[0] != pos and abs(o[0] - pos) < 4 * sigma and o[3] > 0.2 * height]
        if height >= 15 and not near and not any(abs(p - pos) < 1.5 * sigma for p, _ in fitted):
            out.append(f"{name}: the clear line at {pos} not fitted")
    out += [f"{name}: the peak at {p} of area {a}" for p, a in fitted if not a > 0]
    listing = open(os.path.join(folder, name + "_pf.out")).read()
    if name == "tof_cubic_law" and "Global-alpha held at" not in listing:
        out.append(f"{name}: the listing does not name the rise as held")
    if name != "tof_cubic_law" and kinds[0] != "Information Message":
        out.append(f"{name}: the result box is '{kinds[0]}': {got[-1][1][:300]}")
    if name in ("tof_cubic_start", "tof_cubic_tail"):
        if "past the window's first point, where the data fix no position: held at" not in listing:
            out.append(f"{name}: the listing names no peak held at the window's first point")
    return out


def main():
    program, work = sys.argv[1:3]
    names = sys.argv[3:] or NAMES
    found = []
    for name in names:
        run = os.path.join(work, name)
        shutil.rmtree(run, ignore_errors=True)
        os.makedirs(os.path.join(run, "home"))
        shutil.copy(os.path.join(HERE, name + ".xy"), run)
        env = dict(os.environ, GUIKIT_BACKEND="headless", GUIKIT_SCRIPT=os.path.join(HERE, "tof_fit.guikit"),
                   GUIKIT_TRANSCRIPT=os.path.join(run, "home", "tr.txt"), HOME=os.path.join(run, "home"),
                   QUORVANE=os.path.join(run, "home"))
        p = subprocess.run([program, name + ".xy"], cwd=run, env=env, capture_output=True, text=True, timeout=600)
        got = boxes(os.path.join(run, "home", "tr.txt"))[1:]
        more = [f"{name}: status {p.returncode}: {p.stderr[-300:]}"] if p.returncode != 0 else []
        more += faults(name, run, got)
        chi2 = re.search(r"Final   Chi2: *([0-9.]+)", got[-1][1]) if got else None
        print(f"{name}: {got[-1][0] if got else '?'}, chi-square {chi2.group(1) if chi2 else '?'}"
              + ("" if not more else " -- " + "; ".join(more)))
        found += more
    if found:
        sys.exit(1)
    print("the automatic time-of-flight fit keeps its clear lines on banks of short rise")


if __name__ == "__main__":
    main()
