#!/usr/bin/python3
"""Checks the automatic path's fit in a folder (standard library only): the
weighted sum of squares of LM_fit.xy (x, observed, calculated, sigma) lies
within 2 % of fityk's minimum from the true peaks on the same points
(fityk_<name>.txt, written by compare_lab_family.py --write), and the
points are those fityk fitted.
Usage: check_lab_fit.py <folder> <fityk_name.txt>
"""
import os
import sys

folder, ref_file = sys.argv[1], sys.argv[2]
ref = [l.split() for l in open(ref_file) if l.strip() and not l.startswith("#")][0]
fityk, points = float(ref[0]), int(ref[1])
curve = [[float(v) for v in l.split()] for l in open(os.path.join(folder, "LM_fit.xy"))
         if l.strip() and not l.startswith("!")]
if len(curve) != points:
    sys.exit("LM_fit.xy holds %d points, fityk fitted %d" % (len(curve), points))
ours = sum(((yo - yc) / s) ** 2 for _, yo, yc, s in curve)
print("WSSR %.3f, fityk %.3f (%+.2f %%)" % (ours, fityk, 100.0 * (ours / fityk - 1.0)))
if ours > 1.02 * fityk:
    sys.exit("the fit's WSSR %.3f is more than 2 %% above fityk's %.3f" % (ours, fityk))
