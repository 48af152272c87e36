#!/usr/bin/python3
"""The fit started again after the automatic path, as a user repeats it:

    check_repeat_fit.py SERAPONT WORK

On each pattern below, auto_fit_repeat.guikit (constant wavelength) or
tof/tof_fit_repeat.guikit (time of flight) plays the automatic path and
then Start/Repeat Refinement once more with the dialog as it stands. The
automatic path grows and prunes its job, and may take a peak past the
window's last point; the second fit must go on from the whole job:

  forms/rutile_lab.xy        a peak past the last point: the second fit
                             was refused ("lies outside the points of the
                             fitting window")
  forms/dense_neutron.xy     the job grown to more peaks than the marks:
                             the second fit lost its last peaks
  tof/tof_cubic_edge.xy      the same in time of flight

Held for each: two result boxes (no error box), the second fit's
chi-square at most 1 % above the first's, and the second fit's peak file
beside the first's (NAME_01.pik by NAME.pik, which it must not replace) with
as many peaks.
Standard library only.
"""
import os
import re
import shutil
import sys

from peak_runs import HERE, run_plotter

CASES = [("forms/rutile_lab.xy", "auto_fit_repeat.guikit"),
         ("forms/dense_neutron.xy", "auto_fit_repeat.guikit"),
         ("tof/tof_cubic_edge.xy", "tof/tof_fit_repeat.guikit")]


def box_chi2s(got):
    """The final chi-squares that the result boxes `got` (title, text)
    give, as written."""
    return [m.group(1) for _, t in got for m in [re.search(r"Final   Chi2: *([0-9.]+)", t)] if m]


def faults(name, folder, got):
    """What is wrong with the two fits of `name` in `folder`, whose result
    boxes (title, text) are `got`."""
    kinds = [k for k, _ in got]
    chi2 = [float(c) for c in box_chi2s(got)]
    out = []
    if len(got) != 2 or any(k not in ("Information Message", "Warning Message") for k in kinds) or len(chi2) != 2:
        out.append(f"the boxes {kinds}: {got[-1][1][:300] if got else ''}")
    elif chi2[1] > 1.01 * chi2[0]:
        out.append(f"the second fit's chi-square {chi2[1]} against the first's {chi2[0]}")
    piks = sorted(f for f in os.listdir(folder) if f.startswith(name) and f.endswith(".pik"))
    if len(piks) != 2 or piks[1] != piks[0][:-4] + "_01.pik":
        out.append(f"the peak files {piks}, not the first fit's and the second's beside it")
    else:
        first, second = (int(open(os.path.join(folder, f)).read().split("\n")[2].split()[3]) for f in piks)
        if second != first:
            out.append(f"the second fit took {second} peaks of the first's {first}")
    return out


def main():
    program, work = sys.argv[1:3]
    found = []
    for pattern, script in CASES:
        name = os.path.splitext(os.path.basename(pattern))[0]
        run = os.path.join(work, name)
        shutil.rmtree(run, ignore_errors=True)
        os.makedirs(run)
        shutil.copy(os.path.join(HERE, pattern), run)
        status, got = run_plotter(program, run, name + ".xy", script)
        more = ([f"status {status}"] if status != 0 else []) + faults(name, run, got)
        print(f"{name}: {[k for k, _ in got]}, chi-square {box_chi2s(got)}" + ("" if not more else " -- " + "; ".join(more)))
        found += more
    if found:
        sys.exit(1)
    print("the fit started again goes on from the automatic path's whole job")


if __name__ == "__main__":
    main()
