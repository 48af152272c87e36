#!/usr/bin/python3
"""Simulated patterns in the forms other programs hand a measured pattern
over, for the plotter's automatic path (check_forms.py).

Patterns drawn with Poisson counts from fixed seeds:
- kalpha_lab: a laboratory Cu pattern, 10 to 80 deg in steps of 0.02, whose
  24 lines are each a K-alpha1 peak and its K-alpha2 companion (half its
  area, at the angle the wavelengths 1.54056 and 1.54439 give), with a
  tail to low angles (an asymmetric side: a weaker, wider peak 0.6 FWHM
  below each line), widths from a Caglioti law, on a background that falls
  from 400 counts with an amorphous hump about 25 deg;
- dense_neutron: a neutron pattern, 5 to 100 deg in steps of 0.05, of 70
  peaks at random (so that many overlap), widths 0.3 to 0.7 deg, on a
  background of 3,000 to 6,000 counts that rises and bends;
- clustered_neutron: a neutron pattern, 10 to 150 deg in steps of 0.05, of
  30 lines at random with widths that grow with the angle as on a
  diffractometer at high angles, and eight clusters, each a broad line
  (two lines closer than the resolution, about twice the width there)
  with a narrow line 2 to 2.6 of its widths beside it, on a background of
  about 400 counts, drawn twice (clustered_neutron, clustered_neutron_b).
  A fit may take a cluster and its neighbour for one broad peak;
- wide_range_neutron: a neutron pattern, 5 to 155 deg in steps of 0.05,
  of 45 lines from 3 to 3,000 deviations high, widths growing with the
  angle, on a background of about 800 counts that bends; drawn four times
  (wide_range_neutron, _b, _c and _d). Cut after its last line, the
  pattern may end on the flank of a line of thousands of deviations;
  beside such a line a first fit may leave a weaker one under the noise
  until the model near it is mended. Times 0.001, the fourth draw leaves
  a single-precision fit a pivot under the smallest normal number;
- doublet_neutron: a neutron pattern, 10 to 158 deg in steps of 0.1, of 16
  lines of random heights with widths that grow with the angle, and at its
  end two lines of one height (10 to 14 deviations) and of the width of
  their place, 0.9 to 1.0 of it apart: one broad flat top, which a fit may
  keep as one peak over twice its neighbours' width, on a background that
  falls from 400 counts to 280;
- shoulder_neutron: a neutron pattern, 10 to 155 deg in steps of 0.1, of 14
  lines at random with widths that grow with the angle, and eight strong
  lines (150 to 300 deviations) each with a narrower line an eighth to a
  fourteenth of its height 0.9 to 1.2 of its width beside it: a fit of one
  peak there widens and moves it over its shoulder. Its .truth begins
  "# shoulders clear" (check_forms.py judges those lines as lines).
Each is written as measured, <name>.xy (x counts); check_forms.py makes
the forms in which other programs hand it over.

<name>.truth lists the lines of a pattern: position (the K-alpha1 line's
for kalpha_lab), its FWHM, its height over the deviation of the counts
under it, and how far a fitted peak may lie from it (half its FWHM, and for
a doublet the K-alpha2 offset as well: a fit without a K-alpha2 model puts
its peak between the two).

    make_forms.py OUTDIR      writes every file
    make_forms.py --check     compares a fresh draw with the committed files
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from make_lab_family import pseudo_voigt as pv, pv_peak_height as pv_height  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def kalpha_lab(rng):
    x = np.round(10.0 + 0.02 * np.arange(3501), 2)
    bg = 60.0 + 340.0 * np.exp(-(x - 10.0) / 25.0) + 180.0 * np.exp(-((x - 25.0) / 6.0) ** 2)
    model = bg.copy()
    truth = []
    lines = np.sort(rng.uniform(14.0, 77.0, 24))
    for c in lines:
        t = math.tan(math.radians(c / 2.0))
        w = math.sqrt(0.004 * t * t - 0.002 * t + 0.003) + 0.02
        eta = rng.uniform(0.2, 0.7)
        h = rng.uniform(8.0, 300.0) * math.sqrt(np.interp(c, x, bg))  # in deviations of the background
        area = h / pv_height(w, eta)
        s2 = 1.54439 / 1.54056 * math.sin(math.radians(c / 2.0))
        c2 = 2.0 * math.degrees(math.asin(min(s2, 1.0)))
        model += area * pv(x - c, w, eta) + 0.5 * area * pv(x - c2, w, eta)
        model += 0.12 * area * pv(x - (c - 0.6 * w), 1.8 * w, eta)  # the low-angle side
        truth.append((c, w, h / math.sqrt(np.interp(c, x, bg)), 0.5 * w + (c2 - c)))
    return x, model, truth


def dense_neutron(rng):
    x = np.round(5.0 + 0.05 * np.arange(1901), 2)
    bg = 3000.0 + 25.0 * (x - 5.0) + 800.0 * np.sin((x - 5.0) / 30.0)
    model = bg.copy()
    truth = []
    for c in np.sort(rng.uniform(8.0, 97.0, 70)):
        w = 0.3 + 0.4 * (c - 5.0) / 95.0
        eta = rng.uniform(0.0, 0.5)
        s = math.sqrt(np.interp(c, x, bg))
        h = s * math.exp(rng.uniform(math.log(2.0), math.log(200.0)))
        model += h / pv_height(w, eta) * pv(x - c, w, eta)
        truth.append((c, w, h / s, 0.5 * w))
    return x, model, truth


class Lines:
    """A pattern's model and its truth as its lines are put in: each a
    pseudo-Voigt of height h deviations of the background under it, its
    tolerance half its FWHM unless given."""

    def __init__(self, x, bg):
        self.x, self.bg, self.model, self.truth = x, bg, bg.copy(), []

    def add(self, c, w, eta, h, tol=None):
        s = math.sqrt(np.interp(c, self.x, self.bg))
        self.model = self.model + h * s / pv_height(w, eta) * pv(self.x - c, w, eta)
        self.truth.append((c, w, h, 0.5 * w if tol is None else tol))

    def made(self):
        self.truth.sort()
        return self.x, self.model, self.truth


def diffractometer_width(c):
    """The FWHM at 2theta c of a neutron diffractometer whose lines broaden
    at high angles."""
    t = math.tan(math.radians(c / 2.0))
    return math.sqrt(0.25 * t * t - 0.2 * t + 0.12)


def clustered_neutron(rng):
    x = np.round(10.0 + 0.05 * np.arange(2801), 2)
    lines = Lines(x, 400.0 + 1.2 * (x - 10.0) + 60.0 * np.sin((x - 10.0) / 25.0))
    width, line = diffractometer_width, lines.add
    for c in np.sort(rng.uniform(14.0, 146.0, 30)):
        line(c, width(c), rng.uniform(0.0, 0.4), math.exp(rng.uniform(math.log(8.0), math.log(150.0))))
    for c in np.linspace(30.0, 140.0, 8):
        w = width(c)
        wide, apart = w * rng.uniform(1.9, 2.4), w * rng.uniform(2.0, 2.6)
        h = math.exp(rng.uniform(math.log(20.0), math.log(80.0)))
        line(c, wide, rng.uniform(0.0, 0.3), h)
        line(c + apart * rng.choice([-1, 1]), w, rng.uniform(0.0, 0.3), h * rng.uniform(0.5, 1.0))
    return lines.made()


def wide_range_neutron(rng):
    x = np.round(5.0 + 0.05 * np.arange(3001), 2)
    bg = 800.0 + 300.0 * np.sin((x - 5.0) / 40.0) + 2.0 * (x - 5.0)
    model = bg.copy()
    truth = []
    for c in np.sort(rng.uniform(8.0, 152.0, 45)):
        t = math.tan(math.radians(c / 2.0))
        w = math.sqrt(0.15 * t * t - 0.15 * t + 0.1)
        eta = rng.uniform(0.0, 0.3)
        s = math.sqrt(np.interp(c, x, bg))
        h = s * math.exp(rng.uniform(math.log(3.0), math.log(3000.0)))
        model = model + h / pv_height(w, eta) * pv(x - c, w, eta)
        truth.append((c, w, h / s, 0.5 * w))
    truth.sort()
    return x, model, truth


def doublet_neutron(rng):
    x = np.round(10.0 + 0.1 * np.arange(1481), 2)
    lines = Lines(x, 400.0 - 0.8 * (x - 10.0))
    line = lines.add

    def width(c):
        t = math.tan(math.radians(c / 2.0))
        return math.sqrt(max(0.02, 0.30 * t * t - 0.35 * t + 0.25))

    for c in (24.3, 31.7, 38.2, 45.9, 52.4, 60.1, 67.8, 74.5, 83.2, 91.6, 99.3, 108.7, 117.2, 126.4, 133.8, 141.5):
        line(c, width(c), 0.5, rng.uniform(20.0, 200.0))
    # At the end, two lines of one height and of the width of their place,
    # 0.9 to 1.0 of it apart: one broad top to the eye, and a peak between
    # them is more than a quarter of their width from either.
    w = width(151.7)
    apart, h = w * rng.uniform(0.9, 1.0), rng.uniform(10.0, 14.0)
    line(151.7 - apart / 2, w, 0.5, h, 0.25 * w)
    line(151.7 + apart / 2, w, 0.5, h, 0.25 * w)
    return lines.made()


def shoulder_neutron(rng):
    x = np.round(10.0 + 0.1 * np.arange(1451), 2)
    lines = Lines(x, 200.0 + 0.3 * (x - 10.0))
    width, line = diffractometer_width, lines.add
    for c in np.sort(rng.uniform(14.0, 146.0, 14)):
        line(c, width(c), rng.uniform(0.0, 0.6), math.exp(rng.uniform(math.log(8.0), math.log(150.0))))
    # Beside each of eight strong lines a narrower one an eighth to a
    # fourteenth of its height, 0.9 to 1.2 of its width from it, one side or
    # the other.
    for c in np.linspace(25.0, 135.0, 8):
        w, h, eta = width(c), rng.uniform(150.0, 300.0), rng.uniform(0.3, 0.8)
        line(c, w, eta, h)
        line(c + w * rng.uniform(0.9, 1.2) * rng.choice([-1, 1]), 0.8 * w, 0.1, h / rng.uniform(8.0, 14.0))
    return lines.made()


def files():
    """Every file's name and text."""
    out = {}
    rng = np.random.default_rng(20270102)
    # Each clustered pattern draws from a stream of its own, which leaves
    # the other two as they were drawn before them.
    for name, make, r in (("kalpha_lab", kalpha_lab, rng), ("dense_neutron", dense_neutron, rng),
                          ("clustered_neutron", clustered_neutron, np.random.default_rng(2)),
                          ("clustered_neutron_b", clustered_neutron, np.random.default_rng(7)),
                          ("wide_range_neutron", wide_range_neutron, np.random.default_rng(1003)),
                          ("wide_range_neutron_b", wide_range_neutron, np.random.default_rng(1005)),
                          ("wide_range_neutron_c", wide_range_neutron, np.random.default_rng(1006)),
                          ("wide_range_neutron_d", wide_range_neutron, np.random.default_rng(1004)),
                          ("doublet_neutron", doublet_neutron, np.random.default_rng(31)),
                          ("shoulder_neutron", shoulder_neutron, np.random.default_rng(7))):
        x, model, truth = make(r)
        y = r.poisson(model).astype(float)
        # Its shoulders are lines to be found (check_forms.py).
        shoulders = "# shoulders clear\n" if name == "shoulder_neutron" else ""
        out[name + ".truth"] = shoulders + "# position  fwhm  height/sigma  tolerance\n" + "".join(
            "%.4f %.4f %.2f %.4f\n" % t for t in truth)
        out[name + ".xy"] = "".join("%.2f %d\n" % (a, b) for a, b in zip(x, y))
    return out


def write_or_check(files, usage, args):
    """A generator's command line: --check compares the files of `files()`
    with the committed ones of this folder, OUTDIR writes them there."""
    if args == ["--check"]:
        bad = [n for n, t in files().items() if open(os.path.join(HERE, n)).read() != t]
        if bad:
            sys.exit("differ: " + ", ".join(bad))
        return
    if len(args) != 1:
        sys.exit(usage)
    os.makedirs(args[0], exist_ok=True)
    for n, t in files().items():
        with open(os.path.join(args[0], n), "w") as f:
            f.write(t)


def main():
    write_or_check(files, __doc__, sys.argv[1:])


if __name__ == "__main__":
    main()
