#!/usr/bin/python3
"""Simulated laboratory patterns for the fitter's comparison with fityk.

Two patterns of pseudo-Voigt peaks of known centre, FWHM, eta and area on a
smooth background, with Poisson noise from a fixed seed (Python's own
generator, so the script needs nothing outside the standard library to
make them):
  lab_clean.xy  4 separated peaks, 20 to 60 degrees;
  lab_dense.xy  22 peaks, 20 to 80 degrees, with overlapping pairs and a weak
                shoulder beside a strong peak;
  lab_weak.xy   the clean peaks 25 times weaker (for the detection only).
Both are plain two-column files ("x y", "#" comments), as a diffractometer's
export gives them; lab_clean.xy is also the shipped example
examples/peak_fitting/clean.xy.

For each pattern the same job is written (lab_*_job.pik): the points
strictly inside the window, a background fixed on knots every 5 degrees (the
true background there), weights 1/y, and starting values that are the truth
moved (centre +0.01, FWHM x 1.15, area x 0.85, eta 0.5). With --fit the
script then fits that job twice and writes the results beside the patterns:
  fityk (cfityk, Debian package fityk): fityk_lab_*.txt, and fityk again from
  its own guess of every peak (fityk_lab_*_guess.txt);
  the plotter (Serapont-2006 headless, the peak file loaded and fitted from
  the menu) when --plotter names the program: the side-by-side table on the
  standard output (plotter and fityk: WSSR, centres, FWHM, areas, eta and
  their differences over fityk's standard deviation).
The tests read the committed files only. Run from this folder:
  make_lab_patterns.py [--fit] [--plotter build/programs/Serapont-2006/Serapont-2006]
"""
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "..", "..", "examples", "peak_fitting")
STEP = 0.02


def background(x):
    return 150.0 - 1.2 * (x - 20.0) + 0.015 * (x - 20.0) ** 2


def pseudo_voigt(d, fwhm, eta):
    g = 2.0 * math.sqrt(math.log(2.0) / math.pi) / fwhm * math.exp(-4.0 * math.log(2.0) * (d / fwhm) ** 2)
    lor = 2.0 / (math.pi * fwhm) / (1.0 + 4.0 * (d / fwhm) ** 2)
    return (1.0 - eta) * g + eta * lor


def poisson(rng, lam):
    """Poisson deviate: Knuth's product for small means, Hormann's
    transformed rejection (PTRS) above 10."""
    if lam < 10.0:
        limit, k, p = math.exp(-lam), 0, 1.0
        while True:
            p *= rng.random()
            if p <= limit:
                return k
            k += 1
    slam, loglam = math.sqrt(lam), math.log(lam)
    b = 0.931 + 2.53 * slam
    a = -0.059 + 0.02483 * b
    invalpha = 1.1239 + 1.1328 / (b - 3.4)
    vr = 0.9277 - 3.6224 / (b - 2)
    while True:
        u = rng.random() - 0.5
        v = rng.random()
        us = 0.5 - abs(u)
        k = math.floor((2 * a / us + b) * u + lam + 0.43)
        if us >= 0.07 and v <= vr:
            return k
        if k < 0 or (us < 0.013 and v > us):
            continue
        if (math.log(v) + math.log(invalpha) - math.log(a / (us * us) + b)) <= (-lam + k * loglam - math.lgamma(k + 1)):
            return k


# (centre, FWHM, eta, area)
CLEAN = [(25.30, 0.090, 0.35, 600.0), (33.80, 0.100, 0.50, 900.0),
         (42.10, 0.120, 0.60, 450.0), (51.60, 0.140, 0.40, 700.0)]


def caglioti(c):
    t = math.tan(math.radians(c / 2.0))
    return math.sqrt((0.012 * t - 0.004) * t + 0.0045)


DENSE = []
for c, eta, area in [(21.40, 0.30, 300.0), (24.05, 0.45, 520.0), (24.16, 0.50, 380.0), (27.90, 0.35, 800.0),
                     (28.02, 0.40, 40.0), (31.55, 0.55, 260.0), (33.10, 0.50, 600.0), (33.22, 0.45, 560.0),
                     (36.70, 0.60, 140.0), (39.45, 0.40, 700.0), (42.80, 0.50, 330.0), (42.94, 0.55, 200.0),
                     (46.30, 0.65, 450.0), (49.75, 0.35, 250.0), (52.60, 0.45, 520.0), (55.25, 0.50, 180.0),
                     (55.40, 0.55, 300.0), (59.10, 0.60, 420.0), (63.70, 0.40, 260.0), (68.35, 0.50, 380.0),
                     (72.90, 0.55, 150.0), (77.20, 0.60, 330.0)]:
    DENSE.append((c, round(caglioti(c), 4), eta, area))


def make(name, peaks, lo, hi, seed, job=True):
    rng = random.Random(seed)
    n = int(round((hi - lo) / STEP)) + 1
    rows = []
    for i in range(n):
        x = lo + i * STEP
        mean = background(x) + sum(a * pseudo_voigt(x - c, w, e) for c, w, e, a in peaks)
        rows.append((x, poisson(rng, mean)))
    path = os.path.join(HERE, name + ".xy")
    with open(path, "w") as f:
        f.write("# %s: simulated Cu Ka1 pattern, Poisson noise (seed %d), make_lab_patterns.py\n" % (name, seed))
        f.write("# 2theta(deg)   counts\n")
        for x, y in rows:
            f.write("%.3f\t%d\n" % (x, y))
    knots = [lo + 5.0 * k for k in range(int(round((hi - lo) / 5.0)) + 1)]
    with open(os.path.join(HERE, name + "_truth.txt"), "w") as f:
        f.write("# centre FWHM eta area (make_lab_patterns.py)\n")
        for p in peaks:
            f.write("%.4f %.4f %.3f %.3f\n" % p)
    start = [(c + 0.01, w * 1.15, 0.5, a * 0.85) for c, w, e, a in peaks]
    if job:
        write_job(os.path.join(HERE, name + "_job.pik"), name, lo, hi, knots, start)
    return rows, knots, start


def write_job(path, name, lo, hi, knots, start):
    """The job as a constant-wavelength peak file: globals 0 and fixed, the
    background heights fixed, per peak position, area, FWHM (as the width
    shift over a zero global law) and eta (as the eta shift over Eta0 = 0),
    all four refined."""
    lines = [name + ": comparison job",
             "! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent",
             "%10.4f%10.4f%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d" % (lo, hi, len(knots), len(start), 500, 0, 0, 0, 0, 70, 0, 0),
             "%12.6f%12.6f  <=  Lambda1 & Lambda2" % (1.540599, 1.540599), "!  Global Profile Parameters:"]
    for _ in range(9):
        lines.append("%14.6f    %2d     " % (0.0, 0))
    lines += ["!  Background Parameters:", "!     2Theta        Background   Flag "]
    for x in knots:
        lines.append("%14.4f%14.4f%6d" % (x, background(x), 0))
    lines += ["!  Reflection Parameters:", "!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags "]
    for c, w, e, a in start:
        lines.append("%14.6f%14.3f%14.6f%14.6f%3d%3d%3d%3d" % (c, a, w, e, 1, 1, 1, 1))
    lines.append("!  Chi2 =       0.000000")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def fityk_run(rows, lo, hi, knots, peaks_lines):
    with tempfile.TemporaryDirectory() as tmp:
        data = tmp + "/in.dat"
        with open(data, "w") as f:
            for x, y in rows:
                if lo < x < hi:
                    f.write("%.3f %d %.9g\n" % (x, y, math.sqrt(max(y, 1))))
        poly = ", ".join("%g, %.9g" % (x, background(x)) for x in knots)
        script = ["@0 < '%s':1:2:3:" % data, "F += Polyline(%s)" % poly] + peaks_lines + [
            "set fitting_method = levenberg_marquardt", "set max_wssr_evaluations = 100000",
            "fit", "fit", "fit", "set numeric_format = '%.12g'",
            "info fit > '%s/fit.txt'" % tmp, "info errors >> '%s/fit.txt'" % tmp]
        with open(tmp + "/run.fit", "w") as f:
            f.write("\n".join(script) + "\n")
        subprocess.run(["cfityk", "-n", "-q", "-I", tmp + "/run.fit"], capture_output=True, text=True, check=True)
        with open(tmp + "/fit.txt") as f:
            out = f.read()
    wssr = float(re.search(r"WSSR=([0-9.eE+-]+)", out).group(1))
    vals = dict((int(k), (float(v), float(e))) for k, v, e in
                re.findall(r"\$_(\d+) = ([0-9.eE+-]+) \+- ([0-9.eE+-]+|-)", out) if e != "-")
    return wssr, vals, out


def fityk_fit(name, rows, lo, hi, knots, start):
    lines = ["F += PseudoVoigtA(~%.9g, ~%.9g, ~%.9g, ~%.9g)" % (a, c, w / 2.0, e) for c, w, e, a in start]
    wssr, vals, _ = fityk_run(rows, lo, hi, knots, lines)
    write_fityk(name, wssr, vals, len(start))
    return wssr


def fityk_guess(name, rows, lo, hi, knots, peaks):
    """fityk's own start: one 'guess' per true peak over +-1.5 FWHM, in order
    of falling height, each on what the peaks guessed before leave."""
    order = sorted(peaks, key=lambda p: -p[3] / p[1])
    lines = ["guess PseudoVoigtA [%.4f:%.4f]" % (c - 1.5 * w, c + 1.5 * w) for c, w, e, a in order]
    wssr, vals, _ = fityk_run(rows, lo, hi, knots, lines)
    with open(os.path.join(HERE, "fityk_%s_guess.txt" % name), "w") as f:
        f.write("# fityk from its own guess of each peak: WSSR (make_lab_patterns.py)\n%.9g\n" % wssr)
    return wssr


def write_fityk(name, wssr, vals, n):
    # The polyline's heights are $_1 ..; each PseudoVoigtA takes 4 numbers.
    first = min(vals) if vals else 1
    with open(os.path.join(HERE, "fityk_%s.txt" % name), "w") as f:
        f.write("# %s: WSSR, then per peak centre, FWHM, eta, area with fityk's standard errors (make_lab_patterns.py)\n"
                % subprocess.run(["cfityk", "-V"], capture_output=True, text=True).stdout.strip())
        f.write("%.9g\n" % wssr)
        for k in range(n):
            a, c, hw, s = (vals[first + 4 * k + j] for j in range(4))
            f.write("%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n" % (c + (2 * hw[0], 2 * hw[1]) + s + a))


def plotter_fit(program, name, lo, hi):
    """The job fitted by the plotter as a user runs it, headless: the
    pattern on the command line, its format chosen, the peak file loaded from
    the menu, dialog 170 confirmed. Returns WSSR and per peak centre, FWHM,
    eta and area with their standard deviations, from the listing."""
    with tempfile.TemporaryDirectory() as tmp:
        for f in (name + ".xy", name + "_job.pik"):
            shutil.copy(os.path.join(HERE, f), tmp)
        os.makedirs(tmp + "/home")
        script = ["expect-box \"Loading preferences file\"", "answer-box ok", "command 40095", "command 40224",
                  "answer-file \"%s_job.pik\"" % name, "expect-shown 170", "set-int 170 1612 2000",
                  "press 170 1", "expect-box \"Information Message\"", "answer-box ok", "command 40005"]
        with open(tmp + "/fit.guikit", "w") as f:
            f.write("\n".join(script) + "\n")
        env = dict(os.environ, GUIKIT_BACKEND="headless", GUIKIT_SCRIPT=tmp + "/fit.guikit", HOME=tmp + "/home",
                   QUORVANE=tmp + "/home")
        subprocess.run([program, name + ".xy"], cwd=tmp, env=env, check=True, capture_output=True)
        listing = open(tmp + "/" + name + "_pf.out").read()
    chi2 = float(re.search(r"=> Final   Chi2:\s*([0-9.eE+-]+)", listing).group(1))
    m = int(re.search(r"Number of observations:\s*(\d+)", listing).group(1)) if "Number of observations" in listing \
        else None
    rows = dict((name_, (float(v), float(s))) for name_, v, s in
                re.findall(r"^\s*\d+\s+(\S+)\s+\d+\s+([0-9.eE+-]+)\s+([0-9.eE+-]+)\s*$", listing, re.M))
    return chi2, m, rows, listing


def table(name, peaks, fk, ours):
    wssr_f = float(fk[0])
    print("\n%s: WSSR fityk %.3f, plotter %.3f (%+.4f %%)" % (name, wssr_f, ours[0], 100 * (ours[0] / wssr_f - 1)))
    print("%4s %-8s %14s %14s %10s" % ("peak", "param", "fityk", "plotter", "diff/sd"))
    for k, row in enumerate(fk[1]):
        c, sc, w, sw, e, se, a, sa = row
        got = ours[1]
        for label, key, ref, sd in (("centre", "Bragg_Pos_", c, sc), ("FWHM", "Shf_Gamma_", w, sw),
                                    ("eta", "Shf_EtaPV_", e, se), ("area", "Intensity_", a, sa)):
            v = got.get(key + str(k + 1), (float("nan"), 0))[0]
            print("%4d %-8s %14.6f %14.6f %10.3f" % (k + 1, label, ref, v, (v - ref) / sd if sd > 0 else float("nan")))


def main():
    args = sys.argv[1:]
    clean = make("lab_clean", CLEAN, 20.0, 60.0, 20261)
    # The clean peaks 25 times weaker (heights 10 to 35 standard deviations
    # of the background's counts): for the detection's noise test only.
    make("lab_weak", [(c, w, e, a / 25.0) for c, w, e, a in CLEAN], 20.0, 60.0, 20263, job=False)
    dense = make("lab_dense", DENSE, 20.0, 80.0, 20262)
    os.makedirs(EXAMPLE, exist_ok=True)
    shutil.copy(os.path.join(HERE, "lab_clean.xy"), os.path.join(EXAMPLE, "clean.xy"))
    if "--fit" not in args:
        return
    program = args[args.index("--plotter") + 1] if "--plotter" in args else None
    for name, peaks, (rows, knots, start), lo, hi in (("lab_clean", CLEAN, clean, 20.0, 60.0),
                                                     ("lab_dense", DENSE, dense, 20.0, 80.0)):
        wssr = fityk_fit(name, rows, lo, hi, knots, start)
        wguess = fityk_guess(name, rows, lo, hi, knots, peaks)
        print("%s: fityk WSSR %.4f from the shared start, %.4f from its own guess" % (name, wssr, wguess))
        if program:
            chi2, m, rows_, listing = plotter_fit(program, name, lo, hi)
            with open(os.path.join(HERE, "fityk_%s.txt" % name)) as f:
                lines = [l.split() for l in f if not l.startswith("#")]
            fk = (lines[0][0], [list(map(float, l)) for l in lines[1:]])
            ours = {}
            for key, (v, s) in rows_.items():
                ours[key] = (v, s)
            npts = sum(1 for x, y in rows if lo < x < hi)
            nfree = len(rows_)
            conv = {}
            for k in range(len(peaks)):
                for key in ("Bragg_Pos_", "Intensity_", "Shf_Gamma_", "Shf_EtaPV_"):
                    conv[key + str(k + 1)] = ours.get(key + str(k + 1), (float("nan"), 0))
            table(name, peaks, fk, (chi2 * (npts - nfree), conv))


if __name__ == "__main__":
    main()
