#!/usr/bin/python3
"""Reference values of J1 for the short double routine (scipy.special.j1):
a grid over the range the tube factors use, both sides of the switch at 8,
the first zeros of J1 and points beside them, large and tiny arguments, and
the negatives.
Run in this folder: /usr/bin/python3 gen_short_math.py"""
import os
import sys

import numpy as np
from scipy import special

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from refdata import Writer

w = Writer("short_math.txt", "gen_short_math.py", "scipy j1")
grid = np.linspace(0.0, 40.0, 801)
zeros = special.jn_zeros(1, 12)
near = np.concatenate([zeros, zeros - 1e-4, zeros + 1e-4])
edge = np.array([1e-12, 1e-9, 1e-6, 1e-5, 1e-3, 7.9999, 8.0, 8.0001, 55.5, 100.0, 1234.5, 1e4, 9.9e4])
xs = np.concatenate([grid, near, edge])
xs = np.concatenate([xs, -xs[1:]])
w.block("j1.x", xs)
w.block("j1.v", special.j1(xs))
w.close()
