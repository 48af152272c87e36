#!/usr/bin/python3
"""The automatic path on a time-of-flight pattern, headless, started in
another folder than the pattern's:

    check_tof_fit.py SERAPONT WORK

tof_fit.guikit is played on tof_six.xy (make_tof_pattern.py: six peaks of
the fitter's own shape) with the plotter started in WORK/run and the
pattern in WORK/data, named ../data/tof_six.xy. WORK/run holds an earlier
fit's files. Held: the result box is Information (no error box), the
chi-square at most 3 % above the generating model's, the model on the data
(no mean of the residuals over 100 points beyond 0.6 deviations), the six
peaks found and no other (each within 3 us and its area within 5 % of the
truth); the fit's and the detection's files beside the pattern in
WORK/data, and the earlier files of WORK/run as they were.
Then again with the pattern in WORK/blocked, where the listing and
LM_fit.xy cannot be written (a folder stands under each name): the fit
still ends on its result box, an error box names each file, what stood
under the names is still there and WORK/run is as it was.
Standard library only.
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EARLIER = ["LM_fit.xy", "background.xy", "peak.aps", "tof_six_pf.out"]
BESIDE = ["LM_fit.xy", "background.xy", "peak.aps", "tof_six_pf.out", "tof_six.pik"]


def rows(path):
    with open(path) as f:
        return [[float(v) for v in l.split()] for l in f if l.strip() and l.lstrip()[0] not in "#!"]


def boxes(path):
    text = open(path).read() if os.path.exists(path) else ""
    return re.findall(r'^box "([^"]*)" [^"]*"(.*)" -> ', text, re.M)


def play(program, work, folder, extra_answers=0):
    """tof_fit.guikit (with extra "answer-box ok" lines) played in
    work/run on folder/tof_six.xy: the boxes after the preferences box."""
    run = os.path.join(work, "run")
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(os.path.join(run, "home"))
    for f in EARLIER:
        with open(os.path.join(run, f), "w") as out:
            out.write("an earlier fit's file\n")
    script = open(os.path.join(HERE, "tof_fit.guikit")).read().replace("answer-box ok\ncommand 40005",
                                                                       "answer-box ok\n" * (1 + extra_answers) +
                                                                       "command 40005")
    with open(os.path.join(run, "home", "tof_fit.guikit"), "w") as f:
        f.write(script)
    env = dict(os.environ, GUIKIT_BACKEND="headless", GUIKIT_SCRIPT=os.path.join(run, "home", "tof_fit.guikit"),
               GUIKIT_TRANSCRIPT=os.path.join(run, "home", "tr.txt"), HOME=os.path.join(run, "home"),
               QUORVANE=os.path.join(run, "home"))
    p = subprocess.run([program, os.path.join("..", folder, "tof_six.xy")], cwd=run, env=env, capture_output=True,
                       text=True, timeout=600)
    faults = [] if p.returncode == 0 else [f"status {p.returncode}: {p.stderr[-500:]}"]
    for f in EARLIER:
        if open(os.path.join(run, f)).read() != "an earlier fit's file\n":
            faults.append(f"{f} of the folder the plotter ran in was replaced")
    for f in BESIDE:
        if f not in EARLIER and os.path.exists(os.path.join(run, f)):
            faults.append(f"{f} written in the folder the plotter ran in")
    return boxes(os.path.join(run, "home", "tr.txt"))[1:], faults


def pattern_in(work, folder):
    d = os.path.join(work, folder)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    shutil.copy(os.path.join(HERE, "tof_six.xy"), d)
    return d


def main():
    program, work = sys.argv[1:]
    truth = rows(os.path.join(HERE, "tof_six.truth"))
    peaks, chi2_model = truth[1:-1], truth[-1][0]
    data = pattern_in(work, "data")
    got, faults = play(program, work, "data")
    kinds = [k for k, _ in got]
    if kinds != ["Information Message"]:
        faults.append(f"boxes {kinds}: {got[-1][1][:400] if got else ''}")
    for f in BESIDE:
        if not os.path.exists(os.path.join(data, f)):
            faults.append(f"no {f} beside the pattern")
    chi2 = re.search(r"Final   Chi2: *([0-9.]+)", got[-1][1]) if got else None
    if not chi2 or float(chi2.group(1)) > 1.03 * chi2_model:
        faults.append(f"chi-square {chi2.group(1) if chi2 else '?'} against the generating model's {chi2_model:.4f}")
    if os.path.exists(os.path.join(data, "LM_fit.xy")):
        z = [(yo - yc) / s for _, yo, yc, s in rows(os.path.join(data, "LM_fit.xy")) if s > 0]
        worst = max(abs(sum(z[i:i + 100]) / 100) for i in range(0, len(z) - 100))
        if worst > 0.6:
            faults.append(f"the model off the data: a mean residual of {worst:.2f} deviations over 100 points")
    if os.path.exists(os.path.join(data, "tof_six.pik")):
        lines = open(os.path.join(data, "tof_six.pik")).read().split("\n")
        at = lines.index("!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta    Shift-eta   Flags") + 1
        fitted = [[float(v) for v in l.split()[:2]] for l in lines[at:] if l.strip() and not l.startswith("!")]
        if len(fitted) != len(peaks):
            faults.append(f"{len(fitted)} peaks fitted, not {len(peaks)}: {[round(p) for p, _ in fitted]}")
        for pos, area in peaks:
            near = [f for f in fitted if abs(f[0] - pos) < 3.0 and abs(f[1] / area - 1) < 0.05]
            if not near:
                faults.append(f"the peak at {pos} (area {area}) not found")
    print(f"tof_six: {kinds}, chi-square {chi2.group(1) if chi2 else '?'} against the generating model's "
          f"{chi2_model:.4f}")

    blocked = pattern_in(work, "blocked")
    for f in ("tof_six_pf.out", "LM_fit.xy"):
        os.makedirs(os.path.join(blocked, f, "kept"))
    got, more = play(program, work, "blocked", extra_answers=2)
    faults += more
    kinds = [k for k, _ in got]
    if kinds[:1] != ["Information Message"]:
        faults.append(f"blocked: the result box is {kinds[:1]}")
    for f in ("tof_six_pf.out", "LM_fit.xy"):
        path = os.path.join("..", "blocked", f)
        if ("Error Message", "ERROR writing the file: " + path) not in got:
            faults.append(f"blocked: no error box names {path}: {got}")
        if not os.path.isdir(os.path.join(blocked, f, "kept")):
            faults.append(f"blocked: what stood under {f} is gone")
    if faults:
        print("\n".join(faults))
        sys.exit(1)
    print("tof_six: the automatic time-of-flight fit is sound, its files beside the pattern; where they cannot be "
          "written an error box names each and nothing is lost")


if __name__ == "__main__":
    main()
