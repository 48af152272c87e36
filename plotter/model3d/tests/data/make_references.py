#!/usr/bin/python3
"""The references of the 3-D model's tests, from a fixed seed.

grid_12x6.txt: a 12 x 6 pattern grid (two peaks on a noisy background) as
single-precision values, then numpy's evaluation of the model's vertex
formulas under the scale factors (1, 1, 1) and (0.5, 2, 5), and the grid
after one and after four passes of scipy's five-point Savitzky-Golay
filter (savgol_coeffs(5, 2)) over the columns and then the rows, the two
values at each end kept; last the vertices of the once smoothed grid, the
model the window opens on.

  G = 3 sx, H = 2 sz, h = 2.5 sy, b = h / 3
  x = -G/2 + (i - 1) G / (NX - 1), z = -H/2 + (j - 1) H / (NP - 1),
  y = (V - Vmin) h / (Vmax - Vmin) - b

Run: /usr/bin/python3 make_references.py [--check]
"""
import sys
from pathlib import Path

import numpy as np
from scipy.signal import savgol_coeffs

NX, NP = 12, 6
HERE = Path(__file__).resolve().parent
OUT = HERE / "grid_12x6.txt"


def grid():
    rng = np.random.default_rng(20261229)
    t = np.linspace(0.0, 1.0, NX)
    v = np.empty((NP, NX))
    for j in range(NP):
        centre = 0.3 + 0.05 * j
        v[j] = 50 + 400 * np.exp(-((t - centre) / 0.08) ** 2) + 150 * np.exp(-((t - 0.75) / 0.1) ** 2)
    v += rng.normal(0.0, 5.0, v.shape)
    x = (20.0 + 2.5 * np.arange(NX)).astype(np.float32)
    p = (1.0 + np.arange(NP)).astype(np.float32)
    return x, p, v.astype(np.float32)


def vertices(v, sx, sy, sz):
    g, hh, h = 3 * sx, 2 * sz, 2.5 * sy
    b = h / 3
    vv = v.astype(np.float64)
    jj, ii = np.meshgrid(np.arange(NP), np.arange(NX), indexing="ij")
    x = -g / 2 + ii * g / (NX - 1)
    z = -hh / 2 + jj * hh / (NP - 1)
    y = (vv - vv.min()) * h / (vv.max() - vv.min()) - b
    return x.ravel(), y.ravel(), z.ravel()  # vertex k = (j - 1) NX + i at [k - 1]


def smooth(a):
    c = savgol_coeffs(5, 2, use="conv")
    out = a.copy()
    if len(a) >= 5:
        out[2:-2] = np.convolve(a, c, mode="valid")
    return out


def passes(v, n):
    w = v.astype(np.float64)
    for _ in range(n):
        w = np.array([smooth(w[j]) for j in range(NP)])          # every pattern
        w = np.array([smooth(w[:, i]) for i in range(NX)]).T      # every X point
    return w


def text():
    x, p, v = grid()
    lines = [f"{NX} {NP}", " ".join(repr(float(a)) for a in x), " ".join(repr(float(a)) for a in p)]
    lines += [" ".join(repr(float(a)) for a in row) for row in v]
    for scales in ((1, 1, 1), (0.5, 2, 5)):
        lines.append("vertices " + " ".join(str(s) for s in scales))
        for xs, ys, zs in zip(*vertices(v, *scales)):
            lines.append(f"{xs!r} {ys!r} {zs!r}")
    for n in (1, 4):
        lines.append(f"smoothed {n}")
        lines += [" ".join(repr(float(a)) for a in row) for row in passes(v, n)]
    # The model the window opens on: the grid smoothed once, scales 1.
    lines.append("opened 1 1 1")
    for xs, ys, zs in zip(*vertices(passes(v, 1), 1, 1, 1)):
        lines.append(f"{xs!r} {ys!r} {zs!r}")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    t = text()
    if "--check" in sys.argv:
        sys.exit(0 if OUT.read_text() == t else 1)
    OUT.write_text(t)
