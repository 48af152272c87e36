#!/usr/bin/python3
"""fityk 1.3 (cfityk, Debian package fityk) fits of the committed patterns,
for the comparison tests of the constant-wavelength fitter.

cw_two_peaks.dat: the points strictly inside 20..35 with sigma = sqrt of
the file's variance, a Polyline background on the fixed abscissae 20, 27,
35 and one PseudoVoigtA(area, center, hwhm, shape) per peak from the start
values of the test (heights 95, 110, 135; peaks 23.97/350 and 30.04/300,
hwhm 0.1, shape 0.4). Writes fityk_cw_two_peaks.txt: the WSSR, then per
peak its area, centre, hwhm and shape, each with fityk's standard error.
Run from this folder; the tests read the committed output only.
"""
import math
import re
import subprocess
import tempfile

with open("cw_two_peaks.dat") as f:
    rows = [l.split() for l in f if not l.startswith("!")]
with tempfile.TemporaryDirectory() as tmp:
    data = tmp + "/in.dat"
    with open(data, "w") as f:
        for x, y, v in rows:
            f.write("%s %s %.9g\n" % (x, y, math.sqrt(float(v))))
    script = "\n".join([
        "@0 < '%s':1:2:3:" % data,
        "A = (x > 20.00001 and x < 34.99999)",
        "F += Polyline(20, ~95, 27, ~110, 35, ~135)",
        "F += PseudoVoigtA(~350, ~23.97, ~0.1, ~0.4)",
        "F += PseudoVoigtA(~300, ~30.04, ~0.1, ~0.4)",
        "set fitting_method = levenberg_marquardt",
        "set max_wssr_evaluations = 10000",
        "fit",
        "fit",
        "set numeric_format = '%.12g'",
        "info fit",
        "info errors",
    ]) + "\n"
    with open(tmp + "/run.fit", "w") as f:
        f.write(script)
    out = subprocess.run(["cfityk", "-n", "-q", "-I", tmp + "/run.fit"], capture_output=True, text=True,
                         check=True).stdout
wssr = float(re.search(r"WSSR=([0-9.eE+-]+)", out).group(1))
errs = dict((int(k), (float(v), float(e))) for k, v, e in
            re.findall(r"\$_(\d+) = ([0-9.eE+-]+) \+- ([0-9.eE+-]+)", out))
with open("fityk_cw_two_peaks.txt", "w") as f:
    f.write("# fityk %s: WSSR, then per peak area, center, hwhm, shape with standard errors\n"
            % subprocess.run(["cfityk", "-V"], capture_output=True, text=True).stdout.strip())
    f.write("%.9g\n" % wssr)
    for first in (7, 11):
        f.write(" ".join("%.9g %.9g" % errs[first + j] for j in range(4)) + "\n")
print(open("fityk_cw_two_peaks.txt").read())

# cw_ka2.dat: each Ka1 peak with its Ka2 companion tied to it (centre
# 2 asin(r sin(pi/360 c)) 180/pi, area half, the same hwhm and shape); the
# points strictly inside 25..50, Polyline on 25, 37, 50. Writes
# fityk_cw_ka2.txt: the WSSR, then per Ka1 peak area, center, hwhm, shape
# with standard errors.
with open("cw_ka2.dat") as f:
    rows = [l.split() for l in f if not l.startswith("!")]
r = "%.9f" % (1.54439 / 1.540599)
with tempfile.TemporaryDirectory() as tmp:
    data = tmp + "/in.dat"
    with open(data, "w") as f:
        for x, y, v in rows:
            f.write("%s %s %.9g\n" % (x, y, math.sqrt(float(v))))
    lines = ["@0 < '%s':1:2:3:" % data, "A = (x > 25.00001 and x < 49.99999)",
             "F += Polyline(25, ~80, 37, ~92, 50, ~105)"]
    for k, (c, a) in enumerate(((27.99, 180.0), (45.02, 150.0)), start=1):
        lines += ["$a%d = ~%g" % (k, a), "$c%d = ~%g" % (k, c), "$h%d = ~0.06" % k, "$s%d = ~0.4" % k,
                  "F += PseudoVoigtA($a%d, $c%d, $h%d, $s%d)" % (k, k, k, k),
                  "F += PseudoVoigtA(0.5*$a%d, 2*asin(%s*sin(pi/360*$c%d))*180/pi, $h%d, $s%d)" % (k, r, k, k, k)]
    lines += ["set max_wssr_evaluations = 10000", "fit", "fit", "set numeric_format = '%.12g'", "info fit",
              "info errors"]
    with open(tmp + "/run.fit", "w") as f:
        f.write("\n".join(lines) + "\n")
    out = subprocess.run(["cfityk", "-n", "-q", "-I", tmp + "/run.fit"], capture_output=True, text=True,
                         check=True).stdout
wssr = float(re.search(r"WSSR=([0-9.eE+-]+)", out).group(1))
vals = dict((k, (float(v), float(e))) for k, v, e in
            re.findall(r"\$([a-z]\d) = ([0-9.eE+-]+) \+- ([0-9.eE+-]+)", out))
with open("fityk_cw_ka2.txt", "w") as f:
    f.write("# fityk: WSSR, then per Ka1 peak area, center, hwhm, shape with standard errors\n")
    f.write("%.9g\n" % wssr)
    for k in (1, 2):
        f.write(" ".join("%.9g %.9g" % vals[n + str(k)] for n in "achs") + "\n")
print(open("fityk_cw_ka2.txt").read())


# cw_two_peaks.dat again with the widths from the Caglioti law: U and W
# refined (V fixed at 0: two peaks fix two widths), each hwhm tied to
# 0.5 sqrt((U t + V) t + W), t = tan(pi/360 c); areas, centres and shapes
# free. Writes fityk_cw_caglioti.txt: WSSR, U and W with errors, then per
# peak area, center, shape with errors.
rows = None
with open("cw_two_peaks.dat") as f:
    rows = [l.split() for l in f if not l.startswith("!")]
with tempfile.TemporaryDirectory() as tmp:
    data = tmp + "/in.dat"
    with open(data, "w") as f:
        for x, y, v in rows:
            f.write("%s %s %.9g\n" % (x, y, math.sqrt(float(v))))
    lines = ["@0 < '%s':1:2:3:" % data, "A = (x > 20.00001 and x < 34.99999)",
             "F += Polyline(20, ~95, 27, ~110, 35, ~135)", "$U = ~0.0", "$W = ~0.04"]
    for k, (c, a) in enumerate(((23.97, 350.0), (30.04, 300.0)), start=1):
        lines += ["$c%d = ~%g" % (k, c), "$a%d = ~%g" % (k, a), "$s%d = ~0.4" % k,
                  "F += PseudoVoigtA($a%d, $c%d, 0.5*sqrt($U*tan(pi/360*$c%d)^2+$W), $s%d)" % (k, k, k, k)]
    lines += ["set max_wssr_evaluations = 10000", "fit", "fit", "set numeric_format = '%.12g'", "info fit",
              "info errors"]
    with open(tmp + "/run.fit", "w") as f:
        f.write("\n".join(lines) + "\n")
    out = subprocess.run(["cfityk", "-n", "-q", "-I", tmp + "/run.fit"], capture_output=True, text=True,
                         check=True).stdout
wssr = float(re.search(r"WSSR=([0-9.eE+-]+)", out).group(1))
vals = dict((k, (float(v), float(e))) for k, v, e in
            re.findall(r"\$([a-zA-Z]\d?) = ([0-9.eE+-]+) \+- ([0-9.eE+-]+)", out))
with open("fityk_cw_caglioti.txt", "w") as f:
    f.write("# fityk: WSSR; U W with errors; per peak area, center, shape with errors\n")
    f.write("%.9g\n" % wssr)
    f.write("%.9g %.9g %.9g %.9g\n" % (vals["U"] + vals["W"]))
    for k in (1, 2):
        f.write(" ".join("%.9g %.9g" % vals[n + str(k)] for n in "acs") + "\n")
print(open("fityk_cw_caglioti.txt").read())

# tof_two_peaks.dat (Gaussian part only): a fityk function of the peak
# shape's Gaussian part, TOFG(area, centre, alpha, beta, s2), with global
# alpha, beta and Sig-1 tied into every peak (s2 = Sig-1 (c/6000)^2 + 20,
# Sig-0 fixed), Polyline on 5000, 7000, 9000, the points strictly inside.
# Writes fityk_tof_gauss.txt: WSSR; alpha, beta, Sig-1; per peak area and
# centre; each with its error.
with open("tof_two_peaks.dat") as f:
    rows = [l.split() for l in f if not l.startswith("!")]
with tempfile.TemporaryDirectory() as tmp:
    data = tmp + "/in.dat"
    with open(data, "w") as f:
        for x, y, v in rows:
            f.write("%s %s %.9g\n" % (x, y, math.sqrt(float(v))))
    lines = ["@0 < '%s':1:2:3:" % data, "A = (x > 5000.00001 and x < 8999.99999)",
             "define TOFG(area, center, a, b, s2) = area*(a*b/(2*(a+b)))*(exp(a/2*(a*s2+2*(x-center)))"
             "*erfc((a*s2+(x-center))/sqrt(2*s2)) + exp(b/2*(b*s2-2*(x-center)))*erfc((b*s2-(x-center))/sqrt(2*s2)))",
             "F += Polyline(5000, ~45, 7000, ~52, 9000, ~60)", "$al = ~0.04", "$be = ~0.025", "$sg = ~150"]
    for k, (c, a) in enumerate(((5990.0, 50000.0), (7510.0, 45000.0)), start=1):
        lines += ["$c%d = ~%g" % (k, c), "$a%d = ~%g" % (k, a),
                  "F += TOFG($a%d, $c%d, $al, $be, $sg*($c%d/6000)^2+20)" % (k, k, k)]
    lines += ["set max_wssr_evaluations = 10000", "fit", "fit", "set numeric_format = '%.12g'", "info fit",
              "info errors"]
    with open(tmp + "/run.fit", "w") as f:
        f.write("\n".join(lines) + "\n")
    out = subprocess.run(["cfityk", "-n", "-q", "-I", tmp + "/run.fit"], capture_output=True, text=True,
                         check=True).stdout
wssr = float(re.search(r"WSSR=([0-9.eE+-]+)", out).group(1))
vals = dict((k, (float(v), float(e))) for k, v, e in
            re.findall(r"\$([a-z]+\d?) = ([0-9.eE+-]+) \+- ([0-9.eE+-]+)", out))
with open("fityk_tof_gauss.txt", "w") as f:
    f.write("# fityk: WSSR; alpha, beta, Sig-1; per peak area and centre; each with its error\n")
    f.write("%.9g\n" % wssr)
    for name in ("al", "be", "sg", "a1", "c1", "a2", "c2"):
        f.write("%.9g %.9g\n" % vals[name])
print(open("fityk_tof_gauss.txt").read())
