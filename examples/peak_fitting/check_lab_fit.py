#!/usr/bin/python3
"""Checks the automatic path's fit in a folder (standard library only):
- the weighted sum of squares of LM_fit.xy (x, observed, calculated, sigma)
  lies within 2 % of fityk's minimum from the true peaks on the same points
  (fityk_<name>.txt, written by compare_lab_family.py --write), and the
  points are those fityk fitted;
with the pattern's truth (<name>_truth.txt of make_lab_family.py: centre,
FWHM, eta, area, height, height over s), also:
- the fitting window (the refined job's first and last background point)
  holds every true peak;
- every true peak more than 5 deviations high is found: a fitted peak
  within half its FWHM, each fitted peak claiming one;
- no fitted area is 0 or less;
- no point of the automatic background (background.xy) lies inside a true
  peak's extent: within FWHM x u of its centre, u the distance in FWHM at
  which the true peak falls to 3 deviations of the background's noise,
  taken between 2 and 8 (none for a peak that stands above 3 deviations
  nowhere).
Usage: check_lab_fit.py <folder> <fityk_name.txt> [<name>_truth.txt]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peak_runs import fitted_job, rows  # noqa: E402


def extent(c, w, eta, h, s):
    """Where the true peak stands above 3 s, in degrees from its centre."""
    l = eta * 0.63662
    e = l / (l + (1.0 - eta) * 0.93944)  # the Lorentzian fraction of the height
    if not h > 3.0 * s:
        return 0.0  # it stands above 3 s nowhere
    u = 2.0
    while u < 8.0 and h * (e / (1.0 + 4.0 * u * u) + (1.0 - e) * math.exp(-4.0 * math.log(2.0) * u * u)) > 3.0 * s:
        u += 0.01
    return u * w


folder, ref_file = sys.argv[1], sys.argv[2]
ref = [l.split() for l in open(ref_file) if l.strip() and not l.startswith("#")][0]
fityk, points = float(ref[0]), int(ref[1])
curve = rows(os.path.join(folder, "LM_fit.xy"))
if len(curve) != points:
    sys.exit("LM_fit.xy holds %d points, fityk fitted %d" % (len(curve), points))
ours = sum(((yo - yc) / s) ** 2 for _, yo, yc, s in curve)
print("WSSR %.3f, fityk %.3f (%+.2f %%)" % (ours, fityk, 100.0 * (ours / fityk - 1.0)))
faults = []
if ours > 1.02 * fityk:
    faults.append("the fit's WSSR %.3f is more than 2 %% above fityk's %.3f" % (ours, fityk))
if len(sys.argv) > 3:
    truth = rows(sys.argv[3])
    job = fitted_job(folder)
    x_lo, x_hi, peaks = job["x_lo"], job["x_hi"], job["peaks"]
    for c, w, e, a, h, hs in truth:
        if not x_lo < c < x_hi:
            faults.append("the true peak at %.4f lies outside the fitting window %.4f to %.4f" % (c, x_lo, x_hi))
    for p, a in peaks:
        if not a > 0:
            faults.append("the fitted peak at %.4f has the area %g" % (p, a))
    pairs = sorted((abs(p - t[0]), i, k) for i, t in enumerate(truth) for k, (p, _) in enumerate(peaks)
                   if abs(p - t[0]) < 0.5 * t[1])
    hit, claimed = set(), set()
    for _, i, k in pairs:
        if i not in hit and k not in claimed:
            hit.add(i)
            claimed.add(k)
    for i, (c, w, e, a, h, hs) in enumerate(truth):
        if hs > 5.0 and i not in hit:
            faults.append("the true peak at %.4f (%.1f deviations) was not found" % (c, hs))
    auto = [r[0] for r in rows(os.path.join(folder, "background.xy"))]
    for c, w, e, a, h, hs in truth:
        reach = extent(c, w, e, h, h / hs)
        for b in auto:
            if abs(b - c) < reach:
                faults.append("the background point at %.4f lies inside the extent of the true peak at %.4f" % (b, c))
    print("%d true peaks, %d fitted, %d background points" % (len(truth), len(peaks), len(auto)))
if faults:
    sys.exit("\n".join(faults))
