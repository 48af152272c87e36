#!/usr/bin/python3
"""Patterns and references of the detection tests, made by numpy, scipy and
cctbx from fixed seeds.

Writes, in the folder of this script (with --check: compares what it would
write with the committed files and exits 1 when any differs):
- synthetic.xy and synthetic_peaks.txt: a pattern of 2-theta 10 to 70 degrees
  in 0.02 degree steps, pseudo-Voigt peaks (eta 0.5) from the table below on
  a curved background, Poisson counts from seed 141; lines "x y". The peak
  list gives "position area fwhm height sigmas" of each peak, sigmas being
  the peak height over the square root of the background under it. The
  groups: single peaks, pairs 2, 3 and 5 FWHM apart, a shoulder 1 FWHM
  away, weak peaks of 5 to 50 sigma, and a background-only stretch from 62
  to 70 degrees.
- synthetic_background.txt: the true background at every point ("x b").
- derivatives.txt: the derivative of the window 20-24 degrees of the
  synthetic pattern resampled at half its mean step (the grid abscissae
  laid in single precision), through scipy's CubicSpline with the end
  slopes of the first and last intervals, the derivative taken as the
  central difference over one grid step of the spline of the first
  n = 2N - 2 grid points; lines "x dy" of those points.
- scipy_peaks.txt: scipy.signal.find_peaks(y, prominence=4*sqrt(y)) over
  the whole synthetic pattern, the positions found ("x").
- rutile.xy and rutile_peaks.txt: TiO2 rutile (P4_2/mnm, a 4.594, c 2.959;
  Ti 0 0 0, O 0.3049 0.3049 0), |F|^2 of cctbx over 2-theta 10-120 degrees,
  Cu K-alpha1 1.540599 and K-alpha2 1.54439 at half intensity, Lorentz-
  polarisation and multiplicity, pseudo-Voigt peaks of FWHM 0.08, flat
  background 50, Poisson counts from seed 7; 2-theta in 0.02 degree steps.
  The peak list gives "position line height" with line 1 or 2.
- rutile_free.dat: the rutile pattern from 20 to 60 degrees as a free-format
  pattern file (a title line, the x legend, "xmin step xmax title" in
  3F15.6,2X,A, the counts in lines of 10I8), for the display test of the
  plotter.
"""
import io
import os
import sys

try:
    import numpy as np
    from scipy.interpolate import CubicSpline
    from scipy.signal import find_peaks
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
f32 = np.float32


def pv(x, pos, area, fwhm, eta=0.5):
    g = 0.93943727 / fwhm * np.exp(-((1.6651093 * (x - pos) / fwhm) ** 2))
    lor = (2.0 / np.pi) * fwhm / (fwhm ** 2 + 4.0 * (x - pos) ** 2)
    return area * (eta * lor + (1.0 - eta) * g)


def background(x):
    return 200.0 + 80.0 * np.exp(-(x - 10.0) / 15.0) + 0.02 * (x - 40.0) ** 2


def pv_height(area, fwhm, eta=0.5):
    return area * (eta * 2.0 / (np.pi * fwhm) + (1.0 - eta) * 0.93943727 / fwhm)


def synthetic():
    x = np.round(np.arange(10.0, 70.0 + 1e-9, 0.02), 6)
    w = 0.1
    table = [  # position, height over background in sigma (or absolute area)
        (14.0, 300.0), (17.5, 150.0),                     # single peaks
        (21.0, 200.0), (21.0 + 2 * w, 120.0),             # pair at 2 FWHM
        (25.0, 200.0), (25.0 + 3 * w, 160.0),             # pair at 3 FWHM
        (29.0, 180.0), (29.0 + 5 * w, 140.0),             # pair at 5 FWHM
        (33.0, 250.0), (33.0 + 1 * w, 60.0),              # shoulder at 1 FWHM
        (38.0, 5.0), (41.0, 10.0), (44.0, 20.0), (48.0, 50.0),  # weak peaks
        (52.0, 400.0), (56.0, 90.0),
    ]
    peaks = []
    for pos, sig in table:
        b = background(pos)
        height = sig * np.sqrt(b)
        area = height / pv_height(1.0, w)
        peaks.append((pos, area, w, height, sig))
    y = background(x)
    for pos, area, fwhm, _, _ in peaks:
        y = y + pv(x, pos, area, fwhm)
    rng = np.random.default_rng(141)
    counts = rng.poisson(y).astype(np.float64)
    return x, counts, background(x), peaks


def derivatives(x, y, lo, hi):
    sel = (x >= lo) & (x <= hi)
    xw = x[sel].astype(f32).astype(np.float64)
    yw = y[sel].astype(f32).astype(np.float64)
    n_w = xw.size
    s1 = (yw[1] - yw[0]) / (xw[1] - xw[0])
    sn = (yw[-1] - yw[-2]) / (xw[-1] - xw[-2])
    cs = CubicSpline(xw, yw, bc_type=((1, s1), (1, sn)))
    # The grid in single precision, as the detection lays it.
    h = f32(f32(f32(xw[-1]) - f32(xw[0])) / f32(n_w - 1)) * f32(0.5)
    m = 2 * n_w - 1
    xg = (f32(xw[0]) + np.arange(m, dtype=f32) * h).astype(np.float64)
    xg[-1] = xw[-1]
    yg = cs(xg)
    yg[-1] = yw[-1]
    g1 = (yg[1] - yg[0]) / (xg[1] - xg[0])
    gn = (yg[-1] - yg[-2]) / (xg[-1] - xg[-2])
    cg = CubicSpline(xg, yg, bc_type=((1, g1), (1, gn)))
    n = m - 1
    # The spline of the first n grid points: beyond x(n) the cubic of its
    # last interval goes on.
    from scipy.interpolate import PPoly
    sn_ = PPoly(cg.c[:, : n - 1], cg.x[:n], extrapolate=True)
    # The step and the two abscissae of each difference in single
    # precision, as the detection takes them; the spline values in double.
    xs = xg[:n].astype(f32)
    hs = np.diff(xs)
    hs = np.append(hs, hs[-1])
    half = hs / f32(2.0)
    dy = (sn_((xs + half).astype(np.float64)) - sn_((xs - half).astype(np.float64))) / hs.astype(np.float64)
    return xg[:n], dy


def rutile():
    from cctbx import crystal, miller, xray
    cs = crystal.symmetry(unit_cell=(4.594, 4.594, 2.959, 90, 90, 90), space_group_symbol="P 42/m n m")
    sites = [xray.scatterer("Ti", (0.0, 0.0, 0.0)), xray.scatterer("O", (0.3049, 0.3049, 0.0))]
    for s in sites:
        s.u_iso = 0.005
    xs = xray.structure(crystal_symmetry=cs, scatterers=__import__("cctbx.array_family.flex",
                        fromlist=["xray_scatterer"]).xray_scatterer(sites))
    l1, l2 = 1.540599, 1.54439
    ms = miller.build_set(crystal_symmetry=cs, anomalous_flag=False, d_min=l1 / (2 * np.sin(np.radians(60.0))))
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    f2 = np.abs(np.array(fc.data())) ** 2
    d = np.array(ms.d_spacings().data())
    mult = np.array(ms.multiplicities().data())
    x = np.round(np.arange(10.0, 120.0 + 1e-9, 0.02), 6)
    y = np.full(x.shape, 50.0)
    lines = []
    # Equal d-spacings merge into one line.
    order = np.argsort(-d)
    groups = {}
    for i in order:
        key = round(d[i], 6)
        groups[key] = groups.get(key, 0.0) + mult[i] * f2[i]
    for dd, inten in groups.items():
        for line, lam, frac in ((1, l1, 1.0), (2, l2, 0.5)):
            s = lam / (2 * dd)
            if s >= 1:
                continue
            tth = 2 * np.degrees(np.arcsin(s))
            if tth < 10.5 or tth > 119.5:
                continue
            th = np.radians(tth / 2)
            lp = (1 + np.cos(2 * th) ** 2) / (np.sin(th) ** 2 * np.cos(th))
            lines.append((tth, line, inten * lp * frac))
    scale = 20000.0 / max(l[2] for l in lines)
    out = []
    for tth, line, a in lines:
        area = a * scale * pv_height(1.0, 0.08) ** -1
        y = y + pv(x, tth, area, 0.08)
        out.append((tth, line, a * scale))
    rng = np.random.default_rng(7)
    return x, rng.poisson(y).astype(np.float64), sorted(out)


def files():
    out = {}
    x, y, b, peaks = synthetic()
    out["synthetic.xy"] = "".join("%.2f %.0f\n" % (a, c) for a, c in zip(x, y))
    out["synthetic_background.txt"] = "".join("%.2f %.6f\n" % (a, c) for a, c in zip(x, b))
    out["synthetic_peaks.txt"] = "".join("%.4f %.6f %.4f %.4f %.1f\n" % p for p in peaks)
    xg, dy = derivatives(x, y, 20.0, 24.0)
    out["derivatives.txt"] = "".join("%.9g %.9g\n" % v for v in zip(xg, dy))
    found, _ = find_peaks(y, prominence=4.0 * np.sqrt(np.maximum(y, 1.0)))
    out["scipy_peaks.txt"] = "".join("%.2f\n" % x[i] for i in found)
    xr, yr, lines = rutile()
    out["rutile.xy"] = "".join("%.2f %.0f\n" % (a, c) for a, c in zip(xr, yr))
    out["rutile_peaks.txt"] = "".join("%.5f %d %.3f\n" % l for l in lines)
    sel = (xr >= 20.0 - 1e-9) & (xr <= 60.0 + 1e-9)
    counts = yr[sel].astype(int)
    free = ["rutile Cu", "! Legend_X: 2theta (degrees)", "%15.6f%15.6f%15.6f  rutile Cu" % (20.0, 0.02, 60.0)]
    free += ["".join("%8d" % c for c in counts[i:i + 10]) for i in range(0, counts.size, 10)]
    out["rutile_free.dat"] = "".join(l + "\n" for l in free)
    return out


def main():
    check = "--check" in sys.argv[1:]
    bad = 0
    for name, text in files().items():
        path = os.path.join(HERE, name)
        if check:
            old = open(path).read() if os.path.exists(path) else None
            if old != text:
                print("differs:", name)
                bad = 1
        else:
            with open(path, "w") as f:
                f.write(text)
    sys.exit(bad)


if __name__ == "__main__":
    main()
