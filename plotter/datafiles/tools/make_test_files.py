#!/usr/bin/python3
"""Pattern and raw-data files of the plotter's file tests, with numpy's
values of the raw-file profiles.

Writes into tests/data:
  a.dat, b.dat, c.dat   free-format 2theta patterns of 41 points
  calc.xy               an XYDATA-free pattern with a calculated column
  falling.xy            a pattern whose abscissae fall, one given twice (refused by the opener)
  banks.isis            an ISIS text file of three banks, the second falling
  raw.8p5, raw.h79, raw.8p5o   raw files: 12 header lines and 100 data lines
                        with a blank line among them, detector 2 of
                        efficiency 0
  spline_profile.txt    x and y of a profile of unequal steps
  spline_reference.txt  scipy's CubicSpline of it, end slopes those of the
                        first and last intervals, at the constant step
  xys_reference.txt     the point lines of an XYDATA export of it
  third_below_zero.8p5o a raw file whose third detector lies below 0
  raw_8p5_reference.txt x and y of detectors 1, 2, 17 and 50 of raw.8p5:
                        detector, point, x, y (numpy, float32 arithmetic)
With --check the files are compared with what the script would write.
"""
import os
import sys

import numpy as np
from scipy.interpolate import CubicSpline

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data")


def free_format(start, step, n, title, scale):
    x = start + step * np.arange(n)
    y = np.round(100 * scale + 900 * scale * np.exp(-0.5 * ((x - x[n // 2]) / 0.7) ** 2))
    lines = [title, "! Legend_X: 2theta (degrees)"]
    lines.append(f" {start:14.6f} {step:14.6f} {start + step * (n - 1):14.6f}  {title}")
    for i in range(0, n, 10):
        lines.append("".join(f"{int(v):8d}" for v in y[i:i + 10]))
    return "\n".join(lines) + "\n"


def xy_file(title, x, y, s, yc=None):
    lines = [title, "Scattering variable: 2theta"]
    for i in range(len(x)):
        row = f"{x[i]:12.4f}{y[i]:14.4f}{s[i]:12.4f}"
        if yc is not None:
            row += f"{yc[i]:14.4f}"
        lines.append(row)
    return "\n".join(lines) + "\n"


def isis_file():
    lines = ["HRPD test run 1, fac_y 1.0"]
    for bank, falling in ((1, False), (2, True), (3, False)):
        lines.append(f"BANK {bank}")
        t = 10000.0 + 20.0 * np.arange(30) + 1000.0 * bank
        if falling:
            t = t[::-1]
        for i, ti in enumerate(t):
            lines.append(f"{ti:12.3f}{50.0 + i:12.4f}{7.0:10.4f}")
    return "\n".join(lines) + "\n"


def raw_file(ndet, name, refuse_third=False):
    rng = np.random.default_rng(1000 + ndet)
    # Every value as the file writes it, read back as float32.
    eff = np.array([np.float32(f"{e:.3f}") for e in rng.uniform(0.8, 1.2, ndet)])
    eff[1] = 0.0
    off = np.array([np.float32(f"{o:.2f}") for o in np.arange(ndet) * 2.5 + rng.uniform(-0.01, 0.01, ndet)])
    if refuse_third:
        off[2] = np.float32(100.0)
    angles = np.array([np.float32(f"{a:.3f}") for a in 5.0 + 0.05 * np.arange(100)])
    counts = rng.integers(0, 5000, size=(100, ndet))
    head = [
        f"Raw scan of {name}",
        "lambda : 1.5940   sample Y2O3",
        "8P5 multidetector",
        " ".join(f"{e:.3f}" for e in eff),
        " ".join(f"{o:.2f}" for o in off),
        "0.25",
        "100000",
        "0.0",
        "295.0",
        "sample owner",
        "comment",
        " ".join(f"D{k + 1}" for k in range(ndet)),
    ]
    rows = []
    for j in range(100):
        if j == 40:
            rows.append("")
        rows.append(f"{angles[j]:.3f} " + " ".join(str(c) for c in counts[j]) + f" {295.0 + 0.01 * j:.2f}")
    text = "\n".join(head + rows) + "\n"
    # The profiles: x = angle - offset, y = count / efficiency (1 for 0).
    eff_used = np.where(eff > 0, eff, np.float32(1.0)).astype(np.float32)
    x = angles[:, None] - off[None, :]
    y = counts.astype(np.float32) / eff_used[None, :]
    return text, x.astype(np.float32), y.astype(np.float32)


def spline_files():
    """A profile of unequal steps and scipy's spline at the constant step of
    the same number of points, the end slopes those of the end intervals."""
    rng = np.random.default_rng(77)
    n = 60
    x = np.float32(20.0) + np.cumsum(rng.uniform(0.1, 0.3, n)).astype(np.float32)
    x = np.array([np.float32(f"{v:.6f}") for v in x])
    y = np.array([np.float32(f"{v:.4f}") for v in
                  500.0 + 8000.0 * np.exp(-0.5 * ((x - x[n // 2]) / 0.9) ** 2) + 30.0 * np.sin(x)])
    xd, yd = x.astype(np.float64), y.astype(np.float64)
    s0 = (yd[1] - yd[0]) / (xd[1] - xd[0])
    sn = (yd[-1] - yd[-2]) / (xd[-1] - xd[-2])
    spline = CubicSpline(xd, yd, bc_type=((1, s0), (1, sn)))
    step = (xd[-1] - xd[0]) / (n - 1)
    grid = xd[0] + step * np.arange(n)
    profile = "\n".join(f"{a:.6f} {b:.4f}" for a, b in zip(x, y)) + "\n"
    reference = "\n".join(f"{v:.9g}" for v in spline(grid)) + "\n"
    return profile, reference


def xys_reference(profile_text):
    """The points of an XYDATA export of the spline profile (variances y)
    with A = 0.5, B = 10 and the limits 25 and 30, both inclusive: x,
    y - (A x + B) and sqrt(variance), in float32 arithmetic as the writer
    computes them, checked by reading the lines back with numpy.loadtxt as
    another program would read the file."""
    rows = np.loadtxt(profile_text.splitlines(), dtype=np.float32)
    x, y = rows[:, 0], rows[:, 1]
    a, b = np.float32(0.5), np.float32(10.0)
    keep = (x >= np.float32(25.0)) & (x <= np.float32(30.0))
    lines = ["XYDATA", "TITLE: spline", "! File saved from Serapont-2006", "! File name: x.xys",
             "! Scattering variable: 2theta", "! 2theta     Intensity"]
    for xi, yi in zip(x[keep], y[keep]):
        lines.append(f"{xi:14.4f}  {yi - (a * xi + b):16.4f}{np.sqrt(yi):16.4f}")
    text = "\n".join(lines) + "\n"
    back = np.loadtxt(text.splitlines(), comments="!", skiprows=2)
    assert np.allclose(back[:, 1], (y[keep] - (a * x[keep] + b)), atol=1e-4)
    assert np.allclose(back[:, 2], np.sqrt(y[keep]), atol=1e-4)
    return "\n".join(lines[6:]) + "\n"


def files():
    out = {}
    out["a.dat"] = free_format(10.0, 0.5, 41, "pattern a", 1.0)
    out["b.dat"] = free_format(11.0, 0.5, 41, "pattern b", 2.0)
    out["c.dat"] = free_format(12.0, 0.5, 41, "pattern c", 3.0)
    x = 10.0 + 0.25 * np.arange(40)
    y = 200.0 + 10 * np.arange(40)
    out["calc.xy"] = xy_file("with a calculated profile", x, y, np.sqrt(y), y - 5.0)
    # Falling, but for one abscissa given twice: no scan written from high
    # angle to low, which the reader would turn.
    fx = x[::-1].copy()
    fx[2] = fx[1]
    out["falling.xy"] = xy_file("falling abscissae, one given twice", fx, y, np.sqrt(y))
    out["banks.isis"] = isis_file()
    ref = ["# detector point x y"]
    for ext, ndet in ((".8p5", 50), (".h79", 70), (".8p5o", 20)):
        text, rx, ry = raw_file(ndet, "raw" + ext)
        out["raw" + ext] = text
        if ext == ".8p5":
            for d in (1, 2, 17, 50):
                for j in range(100):
                    ref.append(f"{d} {j + 1} {rx[j, d - 1]:.9g} {ry[j, d - 1]:.9g}")
    out["raw_8p5_reference.txt"] = "\n".join(ref) + "\n"
    out["spline_profile.txt"], out["spline_reference.txt"] = spline_files()
    out["xys_reference.txt"] = xys_reference(out["spline_profile.txt"])
    out["third_below_zero.8p5o"] = raw_file(20, "third_below_zero.8p5o", True)[0]
    return out


def main():
    check = "--check" in sys.argv[1:]
    bad = False
    for name, text in files().items():
        path = os.path.join(DATA, name)
        if check:
            with open(path) as f:
                if f.read() != text:
                    print(f"{path}: differs from the script's output")
                    bad = True
        else:
            with open(path, "w") as f:
                f.write(text)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
