#!/usr/bin/python3
"""A weak peak 1.5 FWHM beside one 13 times higher, 90 deviations high on its
own: far_shoulder.xy (34-43 deg in steps of 0.01, Poisson counts on 215) and
far_shoulder_truth.txt (centre, FWHM, area fraction of the Lorentzian, area,
height, height / deviation of the background), as the lab family writes
them. usage: make_far_shoulder.py OUTDIR [SEED]"""
import math
import os
import sys
import numpy as np

out, seed = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 3
rng = np.random.default_rng(seed)
x = np.round(34 + 0.01 * np.arange(901), 2)
background = 215.0
peaks = [(36.0, 0.116, 0.05, 15000.0), (38.43, 0.118, 0.24, 1332.0), (38.606, 0.119, 0.01, 17926.0),
         (40.5, 0.120, 0.10, 3000.0)]  # centre, FWHM, height fraction of the Lorentzian, height
model = np.full_like(x, background)
for c, w, e, h in peaks:
    u = (x - c) / w
    model += h * (e / (1 + 4 * u * u) + (1 - e) * np.exp(-4 * math.log(2) * u * u))
np.savetxt(os.path.join(out, "far_shoulder.xy"), np.c_[x, rng.poisson(model)], fmt="%.2f %d")
with open(os.path.join(out, "far_shoulder_truth.txt"), "w") as f:
    f.write("# centre FWHM eta area height height/s (make_far_shoulder.py)\n")
    for c, w, e, h in peaks:
        lor, gau = e * h * w * math.pi / 2, (1 - e) * h * w * math.sqrt(math.pi / (4 * math.log(2)))
        f.write("%.4f %.4f %.3f %.3f %.3f %.3f\n" % (c, w, lor / (lor + gau), lor + gau, h, h / math.sqrt(background)))
