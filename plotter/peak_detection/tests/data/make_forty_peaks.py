#!/usr/bin/python3
"""Forty peaks at random over 12-108 deg (heights 100 to 20,000 counts,
FWHM 0.09-0.19, Lorentzian fraction of the height 0-0.4) on a background of
200 + 0.5 (x - 10), 10,001 points in steps of 0.01, Poisson counts:
forty_peaks.xy and forty_peaks_truth.txt (centre, FWHM, area fraction of the
Lorentzian, area, height, height / deviation of the background), as the lab
family writes them. usage: make_forty_peaks.py OUTDIR"""
import math
import os
import sys
import numpy as np

out = sys.argv[1]
rng = np.random.default_rng(11)
x = np.round(10 + 0.01 * np.arange(10001), 2)
background = 200 + 0.5 * (x - 10)
model = background.copy()
lines = []
for c in np.sort(rng.uniform(12, 108, 40)):
    w, h, e = 0.08 + 0.001 * c, rng.uniform(100, 20000), rng.uniform(0, 0.4)
    u = (x - c) / w
    model += h * (e / (1 + 4 * u * u) + (1 - e) * np.exp(-4 * math.log(2) * u * u))
    lor, gau = e * h * w * math.pi / 2, (1 - e) * h * w * math.sqrt(math.pi / (4 * math.log(2)))
    lines.append((c, w, lor / (lor + gau), lor + gau, h, h / math.sqrt(200 + 0.5 * (c - 10))))
np.savetxt(os.path.join(out, "forty_peaks.xy"), np.c_[x, rng.poisson(model)], fmt="%.2f %d")
with open(os.path.join(out, "forty_peaks_truth.txt"), "w") as f:
    f.write("# centre FWHM eta area height height/s (make_forty_peaks.py)\n")
    for r in lines:
        f.write("%.4f %.4f %.3f %.3f %.3f %.3f\n" % r)
