#!/usr/bin/python3
"""The automatic path of Serapont-2006 on the family of make_lab_family.py,
beside fityk (cfityk, Debian package fityk) fitting the same points from the
true peaks.

For each pattern: the plotter plays auto_fit.guikit headless (Background >
Auto detection, Profile fitting > Auto detection, Start refinement with 500
cycles and "Vary all backg. points") in a fresh folder; its fit (LM_fit.xy:
x, observed, calculated, sigma), its job file (.pik: the background
abscissae) and its detected peaks (peak.aps) are read. fityk then fits the
same points with the same sigmas: a Polyline on the plotter's background
abscissae (heights free, started on the plotter's final ones) and one
PseudoVoigtA per true peak started on the truth, its mixing kept within 0
and 1 as the plotter keeps it. Printed per pattern: the
peaks (true, true above 5 sigma, found, missed above 5 sigma, found below 2
sigma, spurious), the result box, both WSSR and chi-squares (WSSR / (N - P)
each with its own P), ours over fityk's, and the worst mean residual of our
fit over one degree in deviations of a point.

A true peak is found when a detected position lies within half its FWHM
(each detected peak claims one true peak, the nearest).

    compare_lab_family.py PROGRAM [NAME ...]
    compare_lab_family.py PROGRAM --write OUTDIR NAME ...

PROGRAM is the Serapont-2006 executable. --write puts, for each named
pattern, the pattern (<name>.xy), its truth (<name>_truth.txt) and fityk's
minimum (fityk_<name>.txt: WSSR and the number of points) into OUTDIR, for
the example's test.
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_lab_family  # noqa: E402
from peak_runs import fitted_job, rows, run_plotter  # noqa: E402


def fityk_wssr(fit_rows, knots, truth):
    with tempfile.TemporaryDirectory() as tmp:
        with open(tmp + "/in.dat", "w") as f:
            for x, y, _, s in fit_rows:
                f.write("%.6f %.6f %.9g\n" % (x, y, s))
        poly = ", ".join("%.6f, ~%.6f" % k for k in knots)
        # PseudoVoigtA written out with its mixing as sin(t)^2, so that it
        # stays within 0 and 1 as the plotter keeps it. Left free, fityk
        # takes mixings of -0.4 or 2.4 on weak or overlapping peaks, a lower
        # sum that no pseudo-Voigt gives.
        lines = ["@0 < '%s/in.dat':1:2:3:" % tmp, "F += Polyline(%s)" % poly,
                 "define PVMix(area, center, hwhm, t) = area*(sin(t)^2/(pi*hwhm*(1+((x-center)/hwhm)^2))"
                 " + (1-sin(t)^2)*sqrt(ln(2)/pi)/hwhm*exp(-ln(2)*((x-center)/hwhm)^2))"]
        for c, fwhm, eta, area, _, _ in truth:
            t = math.asin(math.sqrt(min(max(eta, 1e-4), 1.0 - 1e-4)))
            lines.append("F += PVMix(~%.6f, ~%.6f, ~%.6f, ~%.6f)" % (area, c, fwhm / 2.0, t))
        lines += ["set fitting_method = levenberg_marquardt", "set max_wssr_evaluations = 20000", "fit", "fit",
                  "set numeric_format = '%.12g'", "info fit"]
        with open(tmp + "/run.fit", "w") as f:
            f.write("\n".join(lines) + "\n")
        out = subprocess.run(["cfityk", "-n", "-q", "-I", tmp + "/run.fit"], capture_output=True, text=True).stdout
    found = re.search(r"WSSR=([0-9.eE+-]+)", out)
    # No minimum when fityk refuses the job (a true peak outside the points).
    return (float(found.group(1)) if found else float("nan")), len(knots) + 4 * len(truth)


def match(truth, found):
    used = set()
    hits = [None] * len(truth)
    pairs = sorted((abs(p - t[0]), i, k) for i, t in enumerate(truth) for k, p in enumerate(found)
                   if abs(p - t[0]) < 0.5 * t[1])
    for _, i, k in pairs:
        if hits[i] is None and k not in used:
            hits[i] = k
            used.add(k)
    spurious = [found[k] for k in range(len(found)) if k not in used]
    return hits, spurious


def compare(program, spec, keep=None):
    name = spec["name"]
    with tempfile.TemporaryDirectory() as tmp:
        x, y, truth = make_lab_family.write(spec, tmp)
        rc, boxes = run_plotter(program, tmp, name + ".xy")
        found = [r[0] for r in rows(os.path.join(tmp, "peak.aps"))] if os.path.exists(
            os.path.join(tmp, "peak.aps")) else []
        hits, spurious = match(truth, found)
        fit_path = os.path.join(tmp, "LM_fit.xy")
        result = dict(name=name, rc=rc, boxes=boxes, truth=truth, hits=hits, spurious=spurious)
        if not os.path.exists(fit_path):
            return result
        fit = rows(fit_path)
        ours = sum(((yo - yc) / s) ** 2 for _, yo, yc, s in fit)
        # The worst mean residual over one degree, in deviations of a point
        # (a background above or below the data for a degree shows here).
        res = [(x0, (yo - yc) / s) for x0, yo, yc, s in fit]
        worst, j, acc = 0.0, 0, 0.0
        for i, (x0, r0) in enumerate(res):
            acc += r0
            while res[j][0] < x0 - 1.0:
                acc -= res[j][1]
                j += 1
            if x0 - res[0][0] >= 1.0:
                worst = max(worst, abs(acc / (i - j + 1)))
        job = fitted_job(tmp)
        knots = [(x0, y0) for x0, y0, _ in job["background"]] if job else []
        n_ours = len(knots) + 4 * len(found)
        fk, n_fk = fityk_wssr(fit, knots, truth)
        result.update(points=len(fit), ours=ours, n_ours=n_ours, fityk=fk, n_fityk=n_fk, worst=worst)
        if keep:
            shutil.copy(os.path.join(tmp, name + ".xy"), keep)
            shutil.copy(os.path.join(tmp, name + "_truth.txt"), keep)
            with open(os.path.join(keep, "fityk_%s.txt" % name), "w") as f:
                f.write("# fityk from the true peaks on the points and background abscissae of the automatic path"
                        " (compare_lab_family.py): WSSR, points\n%.9g %d\n" % (fk, len(fit)))
        return result


def report(r):
    t = r["truth"]
    strong = [i for i, p in enumerate(t) if p[5] > 5.0]
    missed = [t[i][0] for i in strong if r["hits"][i] is None]
    weak_found = [t[i][0] for i, p in enumerate(t) if p[5] < 2.0 and r["hits"][i] is not None]
    found = sum(1 for h in r["hits"] if h is not None)
    box = r["boxes"][-1][0] if r["boxes"] else "none"
    line = "%-17s %3d %4d %5d %6s %6s %4d  %-19s" % (
        r["name"], len(t), len(strong), found, len(missed), len(weak_found), len(r["spurious"]), box)
    if "ours" in r:
        co = r["ours"] / (r["points"] - r["n_ours"])
        cf = r["fityk"] / (r["points"] - r["n_fityk"])
        line += " %9.4f %9.4f %+7.2f %% %6.2f" % (co, cf, 100.0 * (r["ours"] / r["fityk"] - 1.0), r["worst"])
    print(line)
    if missed:
        print("    missed above 5 sigma: " + " ".join("%.3f" % c for c in missed))
    if r["spurious"]:
        print("    spurious: " + " ".join("%.3f" % c for c in r["spurious"]))
    for title, text in r["boxes"]:
        if title != "Information Message":
            print("    %s: %s" % (title, text.replace("\\n", " | ")[:300]))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    args = sys.argv[2:]
    keep = None
    if args and args[0] == "--write":
        keep = os.path.abspath(args[1])
        os.makedirs(keep, exist_ok=True)
        args = args[2:]
    print("%-17s %3s %4s %5s %6s %6s %4s  %-19s %9s %9s %9s %6s" % (
        "pattern", "pks", ">5s", "found", "miss5s", "fnd<2s", "spur", "result box", "chi2 ours", "chi2 fityk",
        "WSSR diff", "res1deg"))
    for spec in make_lab_family.FAMILY:
        if args and spec["name"] not in args:
            continue
        report(compare(program, spec, keep))


if __name__ == "__main__":
    main()
