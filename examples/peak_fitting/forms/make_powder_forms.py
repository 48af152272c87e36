#!/usr/bin/python3
"""Laboratory powder patterns of real crystal structures, for the plotter's
automatic path in every form (check_forms.py), from a generator that is not
the one the path was built on: the lines of each structure are pymatgen's
(XRDCalculator, Cu K-alpha1, its positions and relative intensities), the
profile and the counts are drawn here.

- rutile_lab: rutile, TiO2, P 42/mnm, a 4.594, c 2.959 A (Ti 0 0 0,
  O 0.3048 0.3048 0), strongest line 3,000 counts; its first three points
  stand a deviation over the background, which the detection reads as a
  top before the window's first point; rutile_lab_b, another draw, whose
  5-point moving average leaves, where the fit takes out the peaks the
  data do not show, a neighbour whose width then runs off; rutile_lab_c,
  a third, whose Savitzky-Golay form ends its fit on a matrix that reads
  as singular (the strongest line and its K-alpha2 companion, fitted as
  two peaks 0.07 deg apart), which fitting again does not mend;
- rock_salt_lab: rock salt, NaCl, F m-3m, a 5.640 A (Na 0 0 0, Cl 1/2 1/2
  1/2), strongest line 8,000 counts; its 5-point moving average ends a fit
  with its shapes held short of convergence;
- baddeleyite_lab_less_background: baddeleyite, ZrO2, P 21/c, a 5.150,
  b 5.212, c 5.317 A, beta 99.23 deg, a dense monoclinic pattern,
  strongest line 6,000 counts, on a background with an amorphous hump
  about 24 deg, less a background taken off as instruments' software
  takes it (the 10th centile of the counts over 3 deg, smoothed by a
  moving average over half that): values about 0 and many below, written
  as they come (no sigma column). The whole fit of its automatic model
  ends on a matrix that reads as singular (a mixing at its bound), which
  holding the shapes the data do not fix mends.

Each pattern: 10 to 120 deg in steps of 0.02, every line a pseudo-Voigt
(mixing 0.4) of the FWHM of a Caglioti law, sqrt(0.010 tan^2 - 0.005 tan
+ 0.004), with its K-alpha2 companion (half its area, at the angle the
wavelengths 1.54056 and 1.54439 give), on a background that falls from
400 counts, Poisson counts from a fixed seed. <name>.truth lists every
K-alpha1 line: position, FWHM, height over the deviation of the
background under it, and how far a fitted peak may lie from it (half its
FWHM and the K-alpha2 offset: a fit without a K-alpha2 model may put its
peak between the two).

    make_powder_forms.py OUTDIR    writes every file
    make_powder_forms.py --check   compares a fresh draw with the committed
                                   files
"""
import math
import sys
import warnings

import numpy as np

from make_forms import write_or_check

L1, L2 = 1.540560, 1.544390


def structures():
    """Each pattern's structure, strongest line in counts and hump."""
    from pymatgen.core import Lattice, Structure
    rutile = Structure.from_spacegroup("P4_2/mnm", Lattice.tetragonal(4.594, 2.959), ["Ti", "O"],
                                       [[0, 0, 0], [0.3048, 0.3048, 0]])
    baddeleyite = Structure.from_spacegroup("P2_1/c", Lattice.monoclinic(5.150, 5.212, 5.317, 99.23),
                                            ["Zr", "O", "O"],
                                            [[0.2754, 0.0395, 0.2083], [0.0700, 0.3317, 0.3447],
                                             [0.4496, 0.7569, 0.4792]])
    # rutile_lab_b: another draw, from a stream of PCG64 in this state.
    stream = {"bit_generator": "PCG64", "has_uint32": 0, "uinteger": 0,
              "state": {"state": 286297582729045790975492254498523207298,
                        "inc": 227580701572319623073701234972840895775}}
    rock_salt = Structure.from_spacegroup("Fm-3m", Lattice.cubic(5.640), ["Na", "Cl"], [[0, 0, 0], [0.5, 0.5, 0.5]])
    return [("rutile_lab", rutile, 3000.0, False, 42), ("rutile_lab_b", rutile, 3000.0, False, stream),
            ("rutile_lab_c", rutile, 3000.0, False, 108), ("rock_salt_lab", rock_salt, 8000.0, False, 9),
            ("baddeleyite_lab", baddeleyite, 6000.0, True, 29)]


def pseudo_voigt(x, x0, fwhm, eta):
    d = (x - x0) / fwhm
    return (eta * (2.0 / (math.pi * fwhm)) / (1.0 + 4.0 * d * d) +
            (1.0 - eta) * (2.0 * math.sqrt(math.log(2.0) / math.pi) / fwhm) * np.exp(-4.0 * math.log(2.0) * d * d))


def pattern(structure, top, hump, seed):
    from pymatgen.analysis.diffraction.xrd import XRDCalculator
    x = np.round(np.arange(10.0, 120.0 + 1e-9, 0.02), 5)
    bg = 150.0 + 250.0 * np.exp(-(x - 10.0) / 20.0)
    if hump:
        bg = bg + 120.0 * np.exp(-((x - 24.0) / 5.0) ** 2)
    calc = XRDCalculator(wavelength="CuKa1").get_pattern(structure, two_theta_range=(9.5, 120.5))
    model = bg.copy()
    truth = []
    for t, rel in zip(calc.x, calc.y):
        if rel <= 0.05:
            continue
        th = math.radians(t / 2.0)
        tn = math.tan(th)
        w = math.sqrt(0.010 * tn * tn - 0.005 * tn + 0.004)
        area = top / 100.0 * 0.08 * rel
        t2 = math.degrees(2.0 * math.asin(min(1.0, L2 / L1 * math.sin(th))))
        model += area * pseudo_voigt(x, t, w, 0.4) + 0.5 * area * pseudo_voigt(x, t2, w, 0.4)
        h = area * (0.4 * 2.0 / (math.pi * w) + 0.6 * 2.0 * math.sqrt(math.log(2.0) / math.pi) / w)
        truth.append((t, w, h / math.sqrt(np.interp(t, x, bg)), 0.5 * w + (t2 - t)))
    if isinstance(seed, dict):
        rng = np.random.Generator(np.random.PCG64())
        rng.bit_generator.state = seed
    else:
        rng = np.random.default_rng(seed)
    counts = rng.poisson(model).astype(float)
    return x, counts, truth


def less_background(x, y, width):
    """y less the 10th centile of y over `width` deg, smoothed by a moving
    average over half as many points."""
    step = float(np.mean(np.diff(x)))
    half = max(2, int(width / step / 2))
    base = np.array([np.percentile(y[max(0, i - half):i + half + 1], 10) for i in range(len(y))])
    k = half // 2
    smooth = base.copy()
    for i in range(k, len(y) - k):
        smooth[i] = base[i - k:i + k + 1].mean()
    return y - smooth


def truth_text(truth):
    return "# position  fwhm  height/sigma  tolerance\n" + "".join("%.4f %.4f %.2f %.4f\n" % t for t in truth)


def files():
    """Every file's name and text."""
    warnings.filterwarnings("ignore")
    out = {}
    for name, structure, top, hump, seed in structures():
        x, y, truth = pattern(structure, top, hump, seed)
        if name == "baddeleyite_lab":  # kept in its form less a background alone
            name += "_less_background"
            y = less_background(x, y, 3.0)
            out[name + ".xy"] = "".join("%.2f %.4f\n" % (a, b) for a, b in zip(x, y))
        else:
            out[name + ".xy"] = "".join("%.2f %d\n" % (a, b) for a, b in zip(x, y))
        out[name + ".truth"] = truth_text(truth)
    return out


def main():
    write_or_check(files, __doc__, sys.argv[1:])


if __name__ == "__main__":
    main()
