#!/usr/bin/python3
"""A family of simulated laboratory patterns for the plotter's automatic
peak path (background, peak detection, fit).

Every pattern is a sum of pseudo-Voigt peaks of known centre, FWHM, mixing
(eta, the Lorentzian fraction) and area on a smooth background, with
Poisson counts drawn from a fixed seed (numpy's default generator). The
family spans 5 to 30 peaks (and one pattern of background and noise
only), backgrounds of 20 to 2,000 counts, sloped and curved (a low-angle
rise, an amorphous hump), mixings 0 to 1, steps of 0.005 to 0.03 degrees,
widths from the Caglioti law of a laboratory diffractometer, and pairs of
peaks 1 to 1.6 FWHM apart.

Heights are drawn in units of the counting noise of the background under
the peak, s = sqrt(background): most peaks stand 6 to 400 s, and most
patterns carry a few weak peaks 0.6 to 1.8 s high (no detection should
report them) and a few of 2.5 to 4.5 s (found or not). Peaks keep 2.5
degrees from the ends of the pattern and, unless they are one of the
designed pairs, 5 FWHM from each other; each peak of a pair stands at least
30 s, the two within a factor 2 of each other.

The later kinds widen the family to what the first missed: a strong narrow
peak 500 to 2,000 times its background (giants: the height a multiple of
the background, not of s); a high background of 1,000 to 5,000 counts with
peaks 0.3 to 10 times it (rel_heights) in neutron-like steps of 0.05 to 0.1
degrees and widths; a dense pattern of 45 peaks over 95 degrees, 2.5 FWHM
apart at least beside its pairs (gap); shoulders 0.6 to 1 FWHM from a peak
four times higher (shoulders). Each of these is also written once in other
units (scale: its counts times a factor, written without a sigma column,
as normalised or per-second data come): the same draw as its twin.

Each pattern <name>.xy is a two-column file ("x counts", "#" comments, as
a diffractometer's export gives it); <name>_truth.txt lists its peaks:
centre, FWHM, eta, area, height and height over s (areas and heights in the
pattern's units), <name>_background.txt its noise-free background every 0.1
degrees.

    make_lab_family.py OUTDIR [NAME ...]

writes every pattern (or the named ones) into OUTDIR. The comparison with
fityk (compare_lab_family.py) imports this file; the tests read committed
copies of three patterns only.
"""
import math
import os
import sys

import numpy as np

LN2 = math.log(2.0)


def pseudo_voigt(d, fwhm, eta):
    """Unit-area pseudo-Voigt at the offsets d."""
    g = 2.0 * math.sqrt(LN2 / math.pi) / fwhm * np.exp(-4.0 * LN2 * (d / fwhm) ** 2)
    lor = 2.0 / (math.pi * fwhm) / (1.0 + 4.0 * (d / fwhm) ** 2)
    return (1.0 - eta) * g + eta * lor


def pv_peak_height(fwhm, eta):
    """Height of the unit-area pseudo-Voigt."""
    return (1.0 - eta) * 2.0 * math.sqrt(LN2 / math.pi) / fwhm + eta * 2.0 / (math.pi * fwhm)


def caglioti(c, u, v, w):
    t = math.tan(math.radians(c / 2.0))
    return math.sqrt(max((u * t + v) * t + w, 1e-6))


# Background shapes: level at the start, then relative slope over the range,
# relative curvature, a low-angle rise (height, decay in degrees) and an
# amorphous hump (height, centre, FWHM), all relative to the level.
def background(x, spec):
    lo, hi = spec["range"]
    u = (x - lo) / (hi - lo)
    b = spec["level"] * (1.0 + spec.get("slope", 0.0) * u + spec.get("curve", 0.0) * u * u)
    rise = spec.get("rise")
    if rise:
        b = b + spec["level"] * rise[0] * np.exp(-(x - lo) / rise[1])
    hump = spec.get("hump")
    if hump:
        b = b + spec["level"] * hump[0] * np.exp(-4.0 * LN2 * ((x - hump[1]) / hump[2]) ** 2)
    return b


# The family. widths: Caglioti U, V, W (degrees squared) and a spread
# factor; eta: range of the mixing; heights: range of the strong peaks in s.
FAMILY = [
    dict(name="lab_six", seed=101, range=(30.0, 70.0), step=0.01, n=6, level=60.0, slope=0.33,
         widths=(0.0, 0.0, 0.09, 0.0), eta=(0.3, 0.7), heights=(8.0, 60.0), pairs=0, weak=0, mid=0),
    dict(name="lab_two_phase", seed=102, range=(20.0, 100.0), step=0.02, n=20, level=66.0, slope=-0.1,
         curve=0.25, rise=(0.6, 6.0), widths=(0.012, -0.004, 0.006, 0.1), eta=(0.6, 1.0), heights=(8.0, 400.0),
         pairs=3, weak=2, mid=1),
    dict(name="lab_sparse_low", seed=103, range=(10.0, 70.0), step=0.02, n=5, level=20.0, slope=0.2,
         widths=(0.01, -0.003, 0.005, 0.1), eta=(0.0, 0.2), heights=(6.0, 120.0), pairs=0, weak=2, mid=1),
    dict(name="lab_crowded_high", seed=104, range=(20.0, 80.0), step=0.01, n=30, level=2000.0, slope=-0.4,
         curve=0.2, widths=(0.015, -0.005, 0.008, 0.1), eta=(0.0, 1.0), heights=(6.0, 150.0), pairs=5, weak=3,
         mid=2),
    dict(name="lab_lorentz_hump", seed=105, range=(15.0, 75.0), step=0.02, n=12, level=500.0, slope=-0.2,
         hump=(0.5, 24.0, 10.0), widths=(0.01, -0.003, 0.006, 0.1), eta=(0.8, 1.0), heights=(6.0, 300.0),
         pairs=2, weak=2, mid=1),
    dict(name="lab_coarse", seed=106, range=(20.0, 90.0), step=0.03, n=16, level=150.0, slope=0.3,
         curve=-0.2, widths=(0.008, -0.002, 0.012, 0.1), eta=(0.3, 0.7), heights=(6.0, 200.0), pairs=2, weak=2,
         mid=1),
    dict(name="lab_many_pairs", seed=107, range=(20.0, 100.0), step=0.02, n=25, level=40.0, slope=0.5,
         widths=(0.012, -0.004, 0.006, 0.15), eta=(0.0, 1.0), heights=(6.0, 250.0), pairs=6, weak=3, mid=2),
    dict(name="lab_fine_step", seed=108, range=(25.0, 65.0), step=0.005, n=8, level=1000.0, curve=0.4,
         widths=(0.01, -0.003, 0.006, 0.1), eta=(0.4, 0.6), heights=(6.0, 80.0), pairs=1, weak=2, mid=1),
    dict(name="lab_pure_lorentz", seed=109, range=(20.0, 90.0), step=0.02, n=20, level=300.0, slope=-0.3,
         widths=(0.012, -0.004, 0.006, 0.1), eta=(1.0, 1.0), heights=(6.0, 300.0), pairs=3, weak=2, mid=1),
    dict(name="lab_broad_gauss", seed=110, range=(20.0, 80.0), step=0.01, n=10, level=20.0, slope=4.0,
         widths=(0.0, 0.0, 0.16, 0.05), eta=(0.0, 0.0), heights=(6.0, 100.0), pairs=1, weak=2, mid=1),
    dict(name="lab_amorphous", seed=111, range=(10.0, 80.0), step=0.02, n=18, level=80.0,
         hump=(1.5, 22.0, 8.0), rise=(1.0, 4.0), widths=(0.012, -0.004, 0.006, 0.1), eta=(0.4, 0.6),
         heights=(6.0, 200.0), pairs=2, weak=2, mid=2),
    # Background and counting noise only: no peak to find.
    dict(name="lab_noise_only", seed=113, range=(20.0, 60.0), step=0.02, n=0, level=100.0, slope=0.1,
         widths=(0.01, -0.003, 0.006, 0.1), eta=(0.5, 0.5), heights=(6.0, 10.0), pairs=0, weak=0, mid=0),
    dict(name="lab_weak_only", seed=112, range=(20.0, 70.0), step=0.02, n=6, level=200.0, slope=0.1,
         widths=(0.01, -0.003, 0.006, 0.1), eta=(0.2, 0.8), heights=(5.5, 10.0), pairs=0, weak=3, mid=2),
]

# The later kinds, each with its twin in other units (the same seed, the
# counts times `scale`, no sigma column).
LATER = [
    # Two narrow peaks 1,500 and 600 times their background among ten.
    dict(name="lab_strong_narrow", seed=121, range=(20.0, 75.0), step=0.02, n=10, level=50.0, slope=0.6,
         widths=(0.006, -0.002, 0.006, 0.08), eta=(0.1, 0.5), heights=(8.0, 150.0), pairs=0, weak=1, mid=1,
         giants=(1500.0, 600.0)),
    # Neutron-like: a background of 3,000 counts with a hump, peaks 0.3 to
    # 10 times it, steps of 0.05 degrees.
    dict(name="lab_high_background", seed=122, range=(10.0, 100.0), step=0.05, n=14, level=3000.0, slope=-0.3,
         curve=0.2, hump=(0.25, 55.0, 25.0), widths=(0.3, -0.4, 0.25, 0.05), eta=(0.0, 0.3), heights=(6.0, 100.0),
         rel_heights=(0.3, 10.0), pairs=1, weak=1, mid=1),
    # A dense neutron-like pattern: 45 peaks over 95 degrees in steps of
    # 0.1, 2.5 FWHM apart at least but for four pairs 1 to 1.6 FWHM apart.
    dict(name="lab_dense", seed=123, range=(10.0, 105.0), step=0.1, n=45, level=1500.0, slope=-0.2,
         rise=(0.4, 8.0), hump=(0.3, 60.0, 30.0), widths=(0.35, -0.45, 0.25, 0.05), eta=(0.0, 0.3),
         heights=(6.0, 200.0), pairs=4, weak=0, mid=0, gap=2.5),
    # Three shoulders 0.6 to 1 FWHM from a peak four times higher.
    dict(name="lab_shoulder", seed=124, range=(20.0, 80.0), step=0.01, n=8, level=120.0, slope=0.2,
         widths=(0.01, -0.003, 0.006, 0.05), eta=(0.3, 0.6), heights=(8.0, 120.0), pairs=0, weak=1, mid=0,
         shoulders=3),
]
for _spec in list(LATER):
    LATER.append(dict(_spec, name=_spec["name"] + "_units",
                      scale={"lab_strong_narrow": 0.001, "lab_high_background": 1.0 / 3000.0,
                             "lab_dense": 0.01, "lab_shoulder": 1000.0}[_spec["name"]]))
FAMILY += LATER

EDGE = 2.5  # degrees kept free at each end of a pattern


def make_peaks(spec, rng):
    lo, hi = spec["range"]
    u, v, w, spread = spec["widths"]
    peaks = []  # (centre, fwhm, eta, height_in_s)
    gap = spec.get("gap", 5.0)

    def s_at(c):
        return math.sqrt(float(background(np.array([c]), spec)[0]))

    def fwhm_at(c):
        return caglioti(c, u, v, w) * (1.0 + spread * rng.uniform(-1.0, 1.0))

    def free(c, f, gap=5.0):
        return all(abs(c - p[0]) > gap * max(f, p[1]) for p in peaks)

    def place(height, gap=5.0):
        for _ in range(10000):
            c = rng.uniform(lo + EDGE, hi - EDGE)
            f = fwhm_at(c)
            if free(c, f, gap):
                peaks.append((c, f, rng.uniform(*spec["eta"]), height))
                return True
        return False

    def strong():
        a, b = spec["heights"]
        return math.exp(rng.uniform(math.log(a), math.log(b)))

    def place_relative(ratio, gap=5.0):
        """A peak `ratio` times the background under it."""
        for _ in range(10000):
            c = rng.uniform(lo + EDGE, hi - EDGE)
            f = fwhm_at(c)
            if free(c, f, gap):
                peaks.append((c, f, rng.uniform(*spec["eta"]), ratio * s_at(c)))
                return True
        return False

    for ratio in spec.get("giants", ()):
        place_relative(ratio)
    for _ in range(spec.get("shoulders", 0)):
        for _ in range(10000):
            c = rng.uniform(lo + EDGE, hi - EDGE - 1.0)
            f = fwhm_at(c)
            c2 = c + rng.choice((-1.0, 1.0)) * rng.uniform(0.6, 1.0) * f
            if free(c, f, 6.0) and free(c2, f, 6.0):
                h1 = max(strong(), 40.0)
                peaks.append((c, f, rng.uniform(*spec["eta"]), h1))
                peaks.append((c2, f, rng.uniform(*spec["eta"]), h1 / 4.0 * s_at(c) / s_at(c2)))
                break

    n_single = spec["n"] - 2 * spec["pairs"] - len(spec.get("giants", ())) - 2 * spec.get("shoulders", 0)
    for _ in range(spec["pairs"]):
        for _ in range(10000):
            c = rng.uniform(lo + EDGE, hi - EDGE - 1.0)
            f = fwhm_at(c)
            c2 = c + rng.uniform(1.0, 1.6) * f
            if free(c, f, 6.0) and free(c2, f, 6.0):
                h1 = max(strong(), 30.0)
                h2 = min(max(h1 * rng.uniform(0.5, 2.0), 30.0), 2.0 * h1)
                peaks.append((c, f, rng.uniform(*spec["eta"]), h1))
                peaks.append((c2, f, rng.uniform(*spec["eta"]), h2))
                break
    rel = spec.get("rel_heights")
    for _ in range(n_single):
        if rel:
            place_relative(math.exp(rng.uniform(math.log(rel[0]), math.log(rel[1]))), gap)
        else:
            place(strong(), gap)
    for _ in range(spec["weak"]):
        place(rng.uniform(0.6, 1.8))
    for _ in range(spec["mid"]):
        place(rng.uniform(2.5, 4.5))
    return sorted(peaks)


def make(spec):
    """The pattern's abscissae, counts and truth rows."""
    rng = np.random.default_rng(spec["seed"])
    lo, hi = spec["range"]
    n = int(round((hi - lo) / spec["step"])) + 1
    x = lo + spec["step"] * np.arange(n)
    peaks = make_peaks(spec, rng)
    mean = background(x, spec).astype(float)
    truth = []
    for c, f, e, hs in peaks:
        s = math.sqrt(float(background(np.array([c]), spec)[0]))
        height = hs * s
        area = height / pv_peak_height(f, e)
        mean = mean + area * pseudo_voigt(x - c, f, e)
        truth.append((c, f, e, area, height, hs))
    y = rng.poisson(mean)
    scale = spec.get("scale")
    if scale:
        y = y * scale
        truth = [(c, f, e, a * scale, h * scale, hs) for c, f, e, a, h, hs in truth]
    return x, y, truth


def write(spec, outdir):
    x, y, truth = make(spec)
    name = spec["name"]
    with open(os.path.join(outdir, name + ".xy"), "w") as f:
        f.write("# %s: simulated Cu Ka1 pattern, Poisson counts (seed %d), make_lab_family.py\n"
                % (name, spec["seed"]))
        if spec.get("scale"):
            f.write("# 2theta(deg)   counts times %.6g (other units, no sigma column)\n" % spec["scale"])
            for xi, yi in zip(x, y):
                f.write("%.4f\t%.6g\n" % (xi, yi))
        else:
            f.write("# 2theta(deg)   counts\n")
            for xi, yi in zip(x, y):
                f.write("%.4f\t%d\n" % (xi, yi))
    with open(os.path.join(outdir, name + "_background.txt"), "w") as f:
        f.write("# %s: the noise-free background every 0.1 degrees (make_lab_family.py)\n" % name)
        lo, hi = spec["range"]
        xb = lo + 0.1 * np.arange(int(round((hi - lo) / 0.1)) + 1)
        for xi, bi in zip(xb, background(xb, spec) * spec.get("scale", 1.0)):
            f.write("%.2f %.6g\n" % (xi, bi))
    with open(os.path.join(outdir, name + "_truth.txt"), "w") as f:
        f.write("# centre FWHM eta area height height/s (make_lab_family.py)\n")
        for t in truth:
            f.write(("%.4f %.4f %.3f %.6g %.6g %.3f\n" if spec.get("scale") else "%.4f %.4f %.3f %.3f %.3f %.3f\n") % t)
    return x, y, truth


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    outdir = sys.argv[1]
    names = sys.argv[2:]
    os.makedirs(outdir, exist_ok=True)
    for spec in FAMILY:
        if names and spec["name"] not in names:
            continue
        _, y, truth = write(spec, outdir)
        print("%-18s %5d points, %2d peaks (%d below 2 s)" % (spec["name"], len(y), len(truth),
                                                              sum(1 for t in truth if t[5] < 2.0)))


if __name__ == "__main__":
    main()
