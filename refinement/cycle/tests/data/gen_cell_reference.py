#!/usr/bin/python3
"""Reference for test_cell_sigmas.cpp: the reciprocal metric of a triclinic
cell from cctbx, a fixed covariance of the six coefficients A..F
(1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk) and the standard
deviations of a, b, c, alpha, beta, gamma by J S J^T with a numeric Jacobian
(central differences) in numpy.
Run: /usr/bin/python3 gen_cell_reference.py > cell_reference.txt
Lines: "cell a b c al be ga", "metric A B C D E F", six "cov" rows, "sigma ...".
"""
import numpy as np
from cctbx import uctbx

cell = (5.1, 6.3, 7.7, 81.0, 97.0, 112.0)
uc = uctbx.unit_cell(cell)
g = uc.reciprocal_metrical_matrix()  # a*^2, b*^2, c*^2, a*b*, a*c*, b*c*
metric = np.array([g[0], g[1], g[2], 2 * g[5], 2 * g[4], 2 * g[3]])


def cell_of(m):
    A, B, C, D, E, F = m
    gs = np.array([[A, F / 2, E / 2], [F / 2, B, D / 2], [E / 2, D / 2, C]])
    gd = np.linalg.inv(gs)
    a, b, c = np.sqrt(np.diag(gd))
    al = np.degrees(np.arccos(gd[1, 2] / (b * c)))
    be = np.degrees(np.arccos(gd[0, 2] / (a * c)))
    ga = np.degrees(np.arccos(gd[0, 1] / (a * b)))
    return np.array([a, b, c, al, be, ga])


rng = np.random.default_rng(7)
L = rng.normal(size=(6, 6)) * np.abs(metric)[:, None] * 2e-4
S = L @ L.T
J = np.zeros((6, 6))
for k in range(6):
    h = 1e-6 * max(abs(metric[k]), 1e-3)
    up, dn = metric.copy(), metric.copy()
    up[k] += h
    dn[k] -= h
    J[:, k] = (cell_of(up) - cell_of(dn)) / (2 * h)
sig = np.sqrt(np.diag(J @ S @ J.T))
print("cell " + " ".join("%.10g" % v for v in cell_of(metric)))
print("metric " + " ".join("%.10e" % v for v in metric))
for row in S:
    print("cov " + " ".join("%.10e" % v for v in row))
print("sigma " + " ".join("%.10e" % v for v in sig))
