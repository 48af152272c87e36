#!/usr/bin/python3
"""The automatic path of Serapont-2006 (auto_fit.guikit, untouched) on
patterns of known truth, each also in other units: its counts times 1,000
and times 0.001, written without a sigma column. Standard library only.

Every pattern is a stem S with S.xy (x, counts), S.truth (a comment line,
then centre, FWHM, eta and area of each true peak) and S.model (x and the
noise-free profile that made the counts). For each pattern and scale the
plotter plays auto_fit.guikit headless in a fresh folder, and the check
holds:
- the fitting window (first and last background point of the fitted job)
  over the whole pattern: it starts within the pattern's first and ends
  within its last 2 %, and holds every true peak;
- every true peak recovered: a fitted peak within 0.05 degrees of its
  centre whose area is within 10 % of the true one, each fitted peak
  claiming one true peak (the weak peak whose width or mixing the data do
  not fix has them held at those of the well-determined peaks, which the
  listing says, and its area known to 3 to 5 %);
- no fitted area <= 0, and no error box;
- the chi-square of the fit (weighted sum of squares of LM_fit.xy over
  N - P, P its refined parameters, the flags of the refined job) at most
  3 % above the chi-square of the
  generating model on the same points with the same sigmas (its sum over
  N); below it is no fault, the fit's P parameters take up some noise;
- no point of the automatic background (background.xy) inside a true
  peak's extent: within FWHM x u of its centre, u the distance in FWHM at
  which the true peak falls to 3 deviations of the background's noise,
  taken between 2 and 8 (a Gaussian core, and no farther than a strong
  Lorentzian tail far from the peak, which the fit's own tails carry); a
  peak that stands above 3 deviations nowhere has none.

    check_auto_patterns.py PROGRAM WORKDIR STEM... [--scales 1,1000,0.001]

prints a line per pattern and scale and exits non-zero when a check fails.
"""
import math
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peak_runs import fitted_job, rows, run_plotter, transcript_boxes  # noqa: E402,F401


def pv(d, fwhm, eta):
    """Unit-height pseudo-Voigt at the offset d."""
    u = d / fwhm
    return eta / (1.0 + 4.0 * u * u) + (1.0 - eta) * math.exp(-4.0 * math.log(2.0) * u * u)


def pv_height(area, fwhm, eta):
    return area / (fwhm * (eta * math.pi / 2.0 + (1.0 - eta) * math.sqrt(math.pi / (4.0 * math.log(2.0)))))


def area_deviations(folder):
    """The standard deviations of the fitted areas, from the listing."""
    out = {}
    for f in os.listdir(folder):
        if f.endswith("_pf.out"):
            for k, v, s in re.findall(r"Intensity_(\d+)\s+\d+\s+(\S+)\s+(\S+)", open(os.path.join(folder, f)).read()):
                out[int(k)] = float(s)
    return out


def write_pattern(stem, scale, folder):
    """The pattern of `stem` with its counts times `scale` (no sigma column)
    written into `folder` as NAME.xy; returns its points, the generating
    model at each abscissa and the true peaks, in the same units."""
    name = os.path.basename(stem)
    data = rows(stem + ".xy")
    model = {round(r[0], 4): r[1] * scale for r in rows(stem + ".model")}
    truth = [(c, w, e, a * scale) for c, w, e, a in rows(stem + ".truth")]
    with open(os.path.join(folder, name + ".xy"), "w") as f:
        for x, y in ((r[0], r[1]) for r in data):
            f.write("%.4f %.7g\n" % (x, y * scale))
    return data, model, truth


def check(program, workdir, stem, scale):
    name = os.path.basename(stem)
    tag = "%s x%g" % (name, scale)
    folder = os.path.join(workdir, "%s_x%g" % (name, scale))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    data, model, truth = write_pattern(stem, scale, folder)
    rc, boxes = run_plotter(program, folder, name + ".xy")
    return judge(tag, folder, data, model, truth, scale, rc, boxes)


def judge(tag, folder, data, model, truth, scale, rc, boxes):
    """The checks of one run whose files are in `folder`: returns the tag,
    the result box's kind, the fit's and the model's chi-squares and the
    faults found."""
    faults = []
    if rc != 0:
        faults.append("the plotter ended with status %d" % rc)
    for title, text in boxes:
        if title == "Error Message":
            faults.append("error box: " + text[:200])
    job = fitted_job(folder)
    fit_path = os.path.join(folder, "LM_fit.xy")
    # The last box: the result box, or a question the run stopped at.
    result_box = (boxes[-1][0].split() or ["question"])[0] if boxes else "none"
    if job is None or not os.path.exists(fit_path):
        faults.append("no fit")
        return tag, result_box, None, None, faults
    x_first, x_last = data[0][0], data[-1][0]
    span = x_last - x_first
    if job["x_lo"] > x_first + 0.02 * span or job["x_hi"] < x_last - 0.02 * span:
        faults.append("fitting window %.3f to %.3f of a pattern %.3f to %.3f" % (job["x_lo"], job["x_hi"], x_first,
                                                                                 x_last))
    for c, w, e, a in truth:
        if not (job["x_lo"] < c < job["x_hi"]):
            faults.append("true peak %.3f outside the fitting window" % c)
    for p, a in job["peaks"]:
        if not a > 0:
            faults.append("fitted peak %.4f has the area %g" % (p, a))
    pairs = sorted((abs(p - t[0]), i, k) for i, t in enumerate(truth) for k, (p, _) in enumerate(job["peaks"])
                   if abs(p - t[0]) < 0.05)
    claimed, hit = set(), {}
    for _, i, k in pairs:
        if i not in hit and k not in claimed:
            hit[i] = k
            claimed.add(k)
    sigmas = area_deviations(folder)
    for i, (c, w, e, a) in enumerate(truth):
        if i not in hit:
            faults.append("true peak %.3f not recovered within 0.05 degrees" % c)
            continue
        p, fa = job["peaks"][hit[i]]
        off = fa / a - 1.0
        if abs(off) > 0.10:
            sd = sigmas.get(hit[i] + 1, 0.0)
            faults.append("true peak %.3f: area %.5g against %.5g (%+.1f %%, %.1f of the fit's deviations)" % (
                c, fa, a, 100.0 * off, abs(fa - a) / sd if sd > 0 else float("inf")))
    fit = rows(fit_path)
    n_free = job["refined"]
    wssr = sum(((yo - yc) / s) ** 2 for _, yo, yc, s in fit)
    missing = [x for x, _, _, _ in fit if round(x, 4) not in model]
    if missing:
        faults.append("LM_fit.xy has points the model has not (%g ...)" % missing[0])
        return tag, result_box, None, None, faults
    wssr_model = sum(((yo - model[round(x, 4)]) / s) ** 2 for x, yo, _, s in fit)
    chi2, chi2_model = wssr / (len(fit) - n_free), wssr_model / len(fit)
    if chi2 > 1.03 * chi2_model:
        faults.append("chi-square %.5g, the generating model's %.5g (%+.2f %%)" % (chi2, chi2_model,
                                                                                   100.0 * (chi2 / chi2_model - 1.0)))
    # The automatic background against the true peaks' extents, the noise
    # that of the counts (the model's level, back in counts).
    bg_file = os.path.join(folder, "background.xy")
    auto = [r[0] for r in rows(bg_file)] if os.path.exists(bg_file) else []
    for c, w, e, a in truth:
        level = model[min(model, key=lambda x: abs(x - c))] / scale
        h = pv_height(a / scale, w, e)
        s = math.sqrt(max(level - h, 1.0))
        if not h > 3.0 * s:
            continue  # it stands above 3 deviations nowhere
        u = 2.0
        while u < 8.0 and h * pv(u * w, w, e) > 3.0 * s:
            u += 0.01
        for b in auto:
            if abs(b - c) < u * w:
                faults.append("background point %.3f inside the extent of the true peak %.3f (%.2f FWHM)" % (
                    b, c, u))
    return tag, result_box, chi2, chi2_model, faults


def main():
    args = sys.argv[1:]
    scales = [1.0, 1000.0, 0.001]
    if "--scales" in args:
        i = args.index("--scales")
        scales = [float(v) for v in args[i + 1].split(",")]
        del args[i:i + 2]
    if len(args) < 3:
        sys.exit(__doc__)
    program, workdir, stems = os.path.abspath(args[0]), os.path.abspath(args[1]), args[2:]
    os.makedirs(workdir, exist_ok=True)
    failed = 0
    print("%-28s %-12s %10s %10s %8s" % ("pattern", "result box", "chi2", "chi2 model", "diff"))
    for stem in stems:
        for scale in scales:
            tag, box, chi2, chi2_model, faults = check(program, workdir, stem, scale)
            line = "%-28s %-12s" % (tag, box)
            if chi2 is not None:
                line += " %10.5g %10.5g %+7.2f %%" % (chi2, chi2_model, 100.0 * (chi2 / chi2_model - 1.0))
            print(line)
            for f in faults:
                print("    " + f)
            failed += 1 if faults else 0
    if failed:
        sys.exit("%d of %d runs failed" % (failed, len(stems) * len(scales)))


if __name__ == "__main__":
    main()
