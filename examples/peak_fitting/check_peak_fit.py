#!/usr/bin/python3
"""Checks what the example's fit wrote in its folder (standard library only):
the listing clean_pf.out, the peak file clean-XXXX-YYYY.pik and the fitted
curve LM_fit.xy. Every true peak of truth.txt (centre, FWHM, eta, area) is
fitted within four standard deviations (the listing's, scaled by the square
root of chi2) or a small floor, and the chi-square is near 1.
Usage: check_peak_fit.py <folder> <truth.txt>
"""
import glob
import os
import re
import sys

folder, truth_file = sys.argv[1], sys.argv[2]
truth = [list(map(float, l.split())) for l in open(truth_file) if l.strip() and not l.startswith("#")]
listing = open(os.path.join(folder, "clean_pf.out")).read()
piks = glob.glob(os.path.join(folder, "clean-*.pik"))
if len(piks) != 1:
    sys.exit("expected one peak file clean-XXXX-YYYY.pik, found %s" % piks)
curve = [l.split() for l in open(os.path.join(folder, "LM_fit.xy")) if not l.startswith("!")]
if len(curve) < 1900:
    sys.exit("LM_fit.xy holds %d points" % len(curve))

chi2 = float(re.search(r"=> Final   Chi2:\s*([0-9.eE+-]+)", listing).group(1))
values = dict((name, (float(v), float(s))) for name, v, s in
              re.findall(r"^\s*\d+\s+(\S+)\s+\d+\s+([0-9.eE+-]+)\s+([0-9.eE+-]+)\s*$", listing, re.M))
print("chi2 %.4f, %d refined parameters" % (chi2, len(values)))
if not 0.8 < chi2 < 1.3:
    sys.exit("chi2 %.4f is not near 1" % chi2)
failures = []
for k, (c, w, e, a) in enumerate(truth, start=1):
    got = {q: values.get(q + str(k)) for q in ("Bragg_Pos_", "Shf_Gamma_", "Shf_EtaPV_", "Intensity_")}
    if None in got.values():
        sys.exit("peak %d is not in the listing's final list" % k)
    # The globals are 0: the width and eta shifts are the peak's FWHM and eta.
    for label, key, ref, floor in (("centre", "Bragg_Pos_", c, 1e-4), ("FWHM", "Shf_Gamma_", w, 1e-4),
                                   ("eta", "Shf_EtaPV_", e, 1e-3), ("area", "Intensity_", a, 0.1)):
        v, s = got[key]
        print("peak %d %-6s %12.5f +- %9.5f  truth %12.5f" % (k, label, v, s, ref))
        if abs(v - ref) > 4 * s + floor:
            failures.append("peak %d %s %.5f, truth %.5f, sd %.5f" % (k, label, v, ref, s))
pik = open(piks[0]).read()
if "!  Chi2 =" not in pik:
    failures.append("the peak file has no chi-square line")
if failures:
    sys.exit("\n".join(failures))
print("peak file %s, %d points in LM_fit.xy" % (os.path.basename(piks[0]), len(curve)))
