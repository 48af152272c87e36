#!/usr/bin/python3
"""Grelland used by hand on a CIF (real input events), with a recording
stand-in of the plotter first on PATH:

    flow_cif.py GRELLAND FAKE_PLOTTER CIF WORK        (under xvfb-run)

File -> Open and the CIF typed in the chooser fill the form; "Pattern
Calculation" (menu bar) computes the pattern and starts the plotter on it;
File -> Exit ends the program. On disk: the pattern file is titled from the
CIF and covers 1 to 140 degrees in steps of 0.05, never below the
background of 20 and above it at 50 points or more (the peaks), and the
plotter was started on the pattern.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402

TITLE = "Powder Pattern Calculator"
FILE, OPEN, EXIT, CALCULATE = (20, 8), (50, 73), (50, 189), (101, 8)  # client pixels


def main():
    program, fake, cif, work = sys.argv[1:]
    record = os.path.join(work, "plotter.txt")
    env = {"PATH": os.path.join(work, "bin") + os.pathsep + os.environ.get("PATH", ""),
           "GRELLAND_FAKE_RECORD": record, "GUIKIT_RUNNER": "spawn", "QUORVANE": None}
    flow.start([program], work, [cif], env=env, dirs=["bin"])
    shutil.copy(fake, os.path.join(work, "bin", "Serapont-2006"))
    name = os.path.splitext(os.path.basename(cif))[0]
    w = flow.find(TITLE, settle=1.0)
    flow.click(w, *FILE)
    flow.click(w, *OPEN)
    flow.choose_file(os.path.basename(cif), "Powder Pattern Calculation")
    w = flow.find(TITLE)
    flow.click(w, *CALCULATE)
    text = flow.wait_file(record, "arg=" + name + "_velnar.xys")
    plotter = os.path.join(work, "bin", "Serapont-2006")
    if text != f"dir={work}\narg={plotter}\narg={name}_velnar.xys\n":
        flow.fail("the plotter was started as:\n" + text)
    with open(os.path.join(work, name + "_velnar.dat"), encoding="latin-1") as f:
        lines = f.read().splitlines()
    if not lines[0].startswith(f"!Powder pattern calculation from {name}.cif"):
        flow.fail("the pattern's title is " + lines[0])
    if lines[1].split() != ["1.0000", "0.0500", "140.0000"]:
        flow.fail("the pattern's range is " + lines[1])
    counts = [float(v) for line in lines[2:] for v in line.split()]
    peaks = sum(1 for c in counts if c > 20.5)
    if len(counts) != 2781 or min(counts) < 20.0 - 1e-6 or max(counts) < 22.0 or peaks < 50:
        flow.fail(f"{len(counts)} counts from {min(counts)} to {max(counts)}: not a pattern over the background")
    flow.click(w, *FILE)
    flow.click(w, *EXIT)
    flow.ended_cleanly("Grelland")
    print(f"Grelland: the pattern of {name}.cif computed ({len(counts)} points, up to {max(counts):.0f})")


if __name__ == "__main__":
    main()
