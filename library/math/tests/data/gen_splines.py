#!/usr/bin/python3
"""Cubic splines through float32 data by scipy.interpolate.CubicSpline:
clamped (given end slopes, and the end slopes of the first and last
intervals) and natural, evaluated inside and just outside the table, and
their central differences at the knots.
Run in this folder: /usr/bin/python3 gen_splines.py"""
import numpy as np
from scipy.interpolate import CubicSpline
import sys
import os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from refdata import Writer

rng = np.random.default_rng(11)
w = Writer("splines.txt", "gen_splines.py", "scipy CubicSpline")
x = np.sort(rng.uniform(0.0, 10.0, 12)).astype(np.float32).astype(float)
y = np.sin(x).astype(np.float32).astype(float) + rng.uniform(-0.1, 0.1, 12).astype(np.float32)
y = y.astype(np.float32).astype(float)
s1, sn = 0.75, -1.25
xv = np.concatenate([np.linspace(x[0] - 0.5, x[-1] + 0.5, 41), x]).astype(np.float32).astype(float)
auto = ((1, (y[1] - y[0]) / (x[1] - x[0])), (1, (y[-1] - y[-2]) / (x[-1] - x[-2])))
w.block("x", x)
w.block("y", y)
w.block("s", np.array([s1, sn]))
w.block("xv", xv)
for name, bc in (("clamped", ((1, s1), (1, sn))), ("natural", "natural"), ("auto", auto)):
    cs = CubicSpline(x, y, bc_type=bc)
    w.block(name + ".y2", cs(x, 2))
    w.block(name + ".yv", cs(xv))
    # The slope routine is the spline's central difference over each knot's
    # own interval width (the last knot reuses the previous width).
    h = np.append(np.diff(x.astype(np.float32)), np.float32(x[-1] - x[-2])).astype(float)
    w.block(name + ".dy", (cs(x + h / 2) - cs(x - h / 2)) / h)
w.close()
