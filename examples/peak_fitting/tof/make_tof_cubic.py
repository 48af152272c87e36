#!/usr/bin/python3
"""Time-of-flight patterns of a backscattering bank for the plotter's
automatic path: the lines of an F-centred cubic cell (a = 5.411 A, d from
0.42 to 2.67 A at DIFC 9644 us/A) in logarithmic bins (dt/t = 0.0008) on
the incident spectrum of a 20 m flight path, areas drawn from an
exponential law times d^4 and the spectrum, Poisson counts. Each peak is a
pair of back-to-back exponentials convoluted with a Gaussian, the fitter's
shape, its rise far shorter than the Gaussian width as a high-resolution
bank gives it:

  tof_cubic_law    rise 0.02 + 0.25/d, decay 0.03 + 0.005/d^4 (1/us) and
                   Gaussian variance 4 + 150 d^2 (us^2), the laws of a real
                   bank: no single rise fits them all, and the fitted rise
                   runs off to values that no longer shape a peak;
  tof_cubic_edge   rise 2, decay 0.04 for every peak, variance 150 d^2: the
                   detection reads a top between the last two points;
  tof_cubic_decay  the same laws, other counts: from the start decay of
                   0.3 the first steps take the decay below 0;
  tof_cubic_units  the same laws, other counts, divided by 1000 (a bank
                   in other units, without sigmas): a fit before the last
                   stops on a singular matrix;
  tof_cubic_weak   the same laws, other counts: weak lines on the flanks of
                   strong ones, which the detection reads as part of them;
  tof_cubic_start  the same laws, other counts, with the lines up to 30 us
                   before the first point: the bank starts on the tail of
                   two of them, a line the fit can place only past the
                   window's first point;
  tof_cubic_tail   the same laws, other counts, the lines up to 30 us
                   before the first point, where a strong one's tail stands
                   16 deviations high: left unfitted, it pulls the rise
                   ten times too slow and the widths with it;
  tof_cubic_cut    the same laws, other counts, the lines up to 30 us
                   before the first point, and the bank cut 18 us before a
                   strong line: the detection's background has one segment
                   over the dense lines from 5382 to 8471 us, where a cubic
                   through its points swings below 0.

Writes NAME.xy (t, counts) and NAME.truth (each line's position, area,
Gaussian sigma and height over the noise at its top; the generating
model's chi-square on the counts, on its first line). numpy and scipy;
run it here to write the files again, or with --check to compare.
"""
import os
import sys

import numpy as np
from scipy.special import erfc, erfcx

HERE = os.path.dirname(os.path.abspath(__file__))
DIFC = 9644.0
# name: seed, the rise, decay and variance laws of d
PATTERNS = {
    "tof_cubic_law": (16, lambda d: 0.02 + 0.25 / d, lambda d: 0.03 + 0.005 / d ** 4, lambda d: 4.0 + 150.0 * d * d),
    "tof_cubic_edge": (59, lambda d: 2.0 + 0 * d, lambda d: 0.04 + 0 * d, lambda d: 150.0 * d * d),
    "tof_cubic_decay": (48, lambda d: 2.0 + 0 * d, lambda d: 0.04 + 0 * d, lambda d: 150.0 * d * d),
    "tof_cubic_units": (17, lambda d: 2.0 + 0 * d, lambda d: 0.04 + 0 * d, lambda d: 150.0 * d * d),
    "tof_cubic_weak": (60, lambda d: 2.0 + 0 * d, lambda d: 0.04 + 0 * d, lambda d: 150.0 * d * d),
    "tof_cubic_start": (102, lambda d: 2.0 + 0 * d, lambda d: 0.04 + 0 * d, lambda d: 150.0 * d * d),
    "tof_cubic_tail": (107, lambda d: 2.0 + 0 * d, lambda d: 0.04 + 0 * d, lambda d: 150.0 * d * d),
    "tof_cubic_cut": (103, lambda d: 2.0 + 0 * d, lambda d: 0.04 + 0 * d, lambda d: 150.0 * d * d),
}
UNITS = {"tof_cubic_units": 0.001}  # the counts times this, written in 6 significant digits
BEFORE = {"tof_cubic_start": 30.0, "tof_cubic_tail": 30.0, "tof_cubic_cut": 30.0}  # lines this far (us) before the first point, else from 1 % after it
CUT = {"tof_cubic_cut": 13034.0}  # the points from this time (us) on left out


def peak(dt, a, b, s2):
    """Unit-area back-to-back exponentials (rise a, decay b) convoluted with
    a Gaussian of variance s2; exp(u) erfc(y) taken as exp(u - y^2) erfcx(y)
    where y > 0, so that no term overflows."""
    def term(e, w):
        out = np.empty_like(w)
        pos = w > 0
        out[pos] = np.exp(e[pos] - w[pos] ** 2) * erfcx(w[pos])
        out[~pos] = np.exp(e[~pos]) * erfc(w[~pos])
        return out
    u = a / 2 * (a * s2 + 2 * dt)
    v = b / 2 * (b * s2 - 2 * dt)
    y = (a * s2 + dt) / np.sqrt(2 * s2)
    z = (b * s2 - dt) / np.sqrt(2 * s2)
    return a * b / (2 * (a + b)) * (term(u, y) + term(v, z))


def pattern(seed, rise, decay, variance, units=None, before=0.0, cut=None):
    rng = np.random.default_rng(seed)
    a0 = 5.411
    ds = set()
    for h in range(20):
        for k in range(h + 1):
            for l in range(k + 1):
                if h + k + l > 0 and len({h % 2, k % 2, l % 2}) == 1:
                    ds.add(round(a0 / np.sqrt(h * h + k * k + l * l), 6))
    t0, t1 = 4000.0, 26000.0
    d = np.array(sorted(x for x in ds if (t0 - before if before else t0 * 1.01) / DIFC < x < t1 / DIFC * 0.99))
    t = t0 * np.exp(0.0008 * np.arange(int(np.log(t1 / t0) / 0.0008)))
    lam = t / (252.78 * 20.0)
    phi = lam ** -5 * np.exp(-(1.6 / lam) ** 2) * 8 + 0.6 / lam
    phi /= phi.max()
    mu = 100.0 * phi
    areas = 2.0e5 * rng.exponential(1.0, len(d)) * d ** 4 * np.interp(DIFC * d, t, phi)
    for dk, ak in zip(d, areas):
        mu += ak * peak(t - DIFC * dk, rise(dk), decay(dk), variance(dk))
    y = rng.poisson(mu).astype(float)
    if cut:
        t, y, mu, phi = t[t < cut], y[t < cut], mu[t < cut], phi[t < cut]
    chi2 = float(np.sum((y - mu) ** 2 / np.maximum(y, 1)) / len(t))
    if units:
        xy = f"# a simulated time-of-flight bank (t in us, counts times {units:g}): make_tof_cubic.py\n" + \
            "".join(f"{ti:.2f} {yi * units:.6g}\n" for ti, yi in zip(t, y))
    else:
        xy = "# a simulated time-of-flight bank (t in us, counts): make_tof_cubic.py\n" + \
            "".join(f"{ti:.2f} {yi:.0f}\n" for ti, yi in zip(t, y))
    truth = [f"# position area sigma height/noise of each line; the generating model's chi2 {chi2:.4f}\n"]
    for dk, ak in zip(d, areas):
        pk = DIFC * dk
        top = float(np.interp(pk, t, mu))
        # A line before the first point has no top in the pattern: height 0.
        height = (top - np.interp(pk, t, 100 * phi)) / np.sqrt(top) if t[0] <= pk <= t[-1] else 0.0
        truth.append(f"{pk:.2f} {ak:.1f} {np.sqrt(variance(dk)):.2f} {height:.1f}\n")
    return xy, "".join(truth)


def main():
    check = "--check" in sys.argv[1:]
    differ = []
    for name, (seed, rise, decay, variance) in PATTERNS.items():
        for ext, text in zip((".xy", ".truth"),
                             pattern(seed, rise, decay, variance, UNITS.get(name), BEFORE.get(name, 0.0),
                                     CUT.get(name))):
            path = os.path.join(HERE, name + ext)
            if check:
                if not os.path.exists(path) or open(path).read() != text:
                    differ.append(path)
            else:
                with open(path, "w") as f:
                    f.write(text)
    if differ:
        print("differ from what make_tof_cubic.py writes:", ", ".join(differ))
        sys.exit(1)


if __name__ == "__main__":
    main()
