#!/usr/bin/python3
"""The single-crystal example job: an invented structure of five atoms in
P 1 21/c 1 (O1 anisotropic), its X-ray F^2 at Mo K-alpha to
sin(theta)/lambda = 0.6 by cctbx direct summation (it1992 coefficients;
f', f'' from cctbx's Sasaki tables at the Mo K-alpha1 line, 0.70932 A, the
anomalous-dispersion column that a wavelength of 0.71073 A takes, rounded to
0.001 as tables list them), times the scale 0.85, with noise from a fixed seed and
sigma^2 = 1 + 0.03 I + (0.02 I)^2 (I the noiseless value); the reflections
whose observation the noise made negative are left out. Writes
  single_crystal.int   the data, as the intensity reader reads it
  data/reference.txt   the truth and an independent scipy least_squares fit
                       of the same parameters, data and weights: values,
                       sigmas (sqrt of the inverse normal matrix times
                       max(1, chi2/(N-P))), RF2, RF2w, RF and Chi2(Intens)
The fit uses its own numpy structure factors (checked here against cctbx at
the truth). --check compares the files with the committed ones."""
import math
import os
import sys

import numpy as np
from scipy.optimize import least_squares

from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import sasaki, xray_scattering

HERE = os.path.dirname(os.path.abspath(__file__))
LAMBDA = 0.71073
CELL = (6.2, 7.1, 8.3, 90.0, 101.5, 90.0)
GROUP = "P 1 21/c 1"
SCALE = 0.85
SEED = 20261227
# label, element, x, y, z, Biso; O1 anisotropic (u_cart)
ATOMS = [
    ("Fe1", "Fe", 0.1234, 0.2210, 0.3145, 0.65),
    ("O1", "O", 0.4120, 0.0730, 0.6610, None),
    ("O2", "O", 0.7710, 0.5810, 0.1420, 1.10),
    ("N1", "N", 0.2870, 0.8640, 0.0930, 0.95),
    ("C1", "C", 0.9320, 0.3350, 0.4780, 1.25),
]
U_O1 = (0.012, 0.016, 0.010, 0.002, -0.001, 0.003)
# f' and f'' of each element at the Mo K-alpha1 line (angstrom), the column
# of the anomalous-dispersion tables that the job's wavelength selects: from
# Sasaki (1989) through cctbx, never from the program's own listing.
MO_KALPHA1 = 0.70932


def anomalous_terms(element):
    v = sasaki.table(element).at_angstrom(MO_KALPHA1)
    assert v.is_valid_fp() and v.is_valid_fdp(), element
    return round(v.fp(), 3), round(v.fdp(), 3)


ANOMALOUS = {el: anomalous_terms(el) for el in ("Fe", "O", "N", "C")}
# The starting model: coordinates moved, B and betas changed, the scale off.
SHIFT = [(0.006, -0.005, 0.004), (-0.005, 0.006, -0.004), (0.004, 0.005, -0.006), (-0.006, -0.004, 0.005),
         (0.005, -0.006, 0.004)]


def truth_structure():
    sym = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    scs = flex.xray_scatterer()
    for lab, el, x, y, z, b in ATOMS:
        if b is None:
            sc = xray.scatterer(label=lab, site=(x, y, z), u=(0, 0, 0, 0, 0, 0), scattering_type=el)
            sc.u_star = adptbx.u_cart_as_u_star(sym.unit_cell(), U_O1)
        else:
            sc = xray.scatterer(label=lab, site=(x, y, z), u=b / (8 * math.pi ** 2), scattering_type=el)
        sc.fp, sc.fdp = ANOMALOUS[el]
        scs.append(sc)
    xs = xray.structure(crystal_symmetry=sym, scatterers=scs)
    xs.scattering_type_registry(table="it1992")
    return xs


class Model:
    """|F(h)|^2 of the structure with numpy, the program's form."""

    def __init__(self, xs, hkl):
        self.hkl = np.array(hkl, dtype=float)
        uc = xs.unit_cell()
        self.s2 = np.array([uc.d_star_sq(tuple(int(v) for v in h)) / 4 for h in hkl])
        self.ops = [(np.array(op.r().as_double()).reshape(3, 3), np.array(op.t().as_double()))
                    for op in xs.space_group().all_ops()]
        self.f = []
        for sc in xs.scatterers():
            g = xray_scattering.it1992(sc.scattering_type).fetch()
            f0 = sum(a * np.exp(-b * self.s2) for a, b in zip(g.array_of_a(), g.array_of_b())) + g.c()
            self.f.append((f0 + sc.fp, sc.fdp))

    def F2(self, xyz, biso, beta):
        F = np.zeros(len(self.hkl), dtype=complex)
        for j, (f, fdp) in enumerate(self.f):
            Fj = np.zeros(len(self.hkl), dtype=complex)
            for R, t in self.ops:
                hp = self.hkl @ R  # h' = h R
                T = np.exp(-(beta[j][0] * hp[:, 0] ** 2 + beta[j][1] * hp[:, 1] ** 2 + beta[j][2] * hp[:, 2] ** 2 +
                             2 * beta[j][3] * hp[:, 0] * hp[:, 1] + 2 * beta[j][4] * hp[:, 0] * hp[:, 2] +
                             2 * beta[j][5] * hp[:, 1] * hp[:, 2]))
                Fj += T * np.exp(2j * np.pi * (hp @ xyz[j] + self.hkl @ t))
            F += (f + 1j * fdp) * np.exp(-biso[j] * self.s2) * Fj
        return np.abs(F) ** 2


def beta_of(xs):
    return [2 * math.pi ** 2 * np.array(xs.scatterers()[1].u_star)]


def parameters(x):
    """The 26 refined values: scale; x, y, z of the five atoms; Biso of the
    four isotropic atoms; the six betas of O1."""
    scale = x[0]
    xyz = x[1:16].reshape(5, 3)
    biso = np.array([x[16], 0.0, x[17], x[18], x[19]])
    beta = [np.zeros(6) for _ in range(5)]
    beta[1] = x[20:26]
    return scale, xyz, biso, beta


def build():
    xs = truth_structure()
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=1 / (2 * 0.6))
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    hkl = [tuple(h) for h in fc.indices()]
    F2_cctbx = np.abs(np.array(fc.data())) ** 2
    model = Model(xs, hkl)
    xt = np.zeros(26)
    xt[0] = SCALE
    xt[1:16] = np.array([a[2:5] for a in ATOMS]).reshape(15)
    xt[16:20] = [ATOMS[0][5], ATOMS[2][5], ATOMS[3][5], ATOMS[4][5]]
    xt[20:26] = beta_of(xs)[0]
    s, xyz, biso, beta = parameters(xt)
    F2 = model.F2(xyz, biso, beta)
    assert np.max(np.abs(F2 - F2_cctbx)) < 2e-6 * np.max(F2_cctbx), "numpy model differs from cctbx"
    rng = np.random.default_rng(SEED)
    I = SCALE * F2_cctbx
    sigma = np.sqrt(1.0 + 0.03 * I + (0.02 * I) ** 2)
    obs = I + sigma * rng.standard_normal(len(I))
    # As the file carries them; observations that the noise made negative
    # are left out of the data set (the cycles would take a negative value
    # for a member of a group of rows).
    obs = np.round(obs, 3)
    sigma = np.round(sigma, 3)
    keep = obs > 0
    hkl = [h for h, k in zip(hkl, keep) if k]
    model = Model(xs, hkl)
    return xs, hkl, model, xt, obs[keep], sigma[keep]


def start_values(xt):
    x0 = xt.copy()
    x0[0] = 0.70
    x0[1:16] += np.array(SHIFT).reshape(15)
    x0[16:20] *= 1.3
    x0[20:26] *= 0.7
    return x0


def fit(model, obs, sigma, x0):
    def resid(x):
        s, xyz, biso, beta = parameters(x)
        return (obs - s * model.F2(xyz, biso, beta)) / sigma

    r = least_squares(resid, x0, method="lm", xtol=1e-12, ftol=1e-12, gtol=1e-12)
    J = r.jac
    N, P = len(obs), len(x0)
    chi2 = np.sum(r.fun ** 2) / max(1, N - P)
    cov = np.linalg.inv(J.T @ J) * max(1.0, chi2)
    s, xyz, biso, beta = parameters(r.x)
    T = s * model.F2(xyz, biso, beta)
    rf2 = 100 * np.sum(np.abs(obs - T)) / np.sum(obs)
    rf2w = 100 * math.sqrt(np.sum(((obs - T) / sigma) ** 2) / np.sum((obs / sigma) ** 2))
    rf = 100 * np.sum(np.abs(np.sqrt(obs) - np.sqrt(np.abs(T)))) / np.sum(np.sqrt(obs))
    return r.x, np.sqrt(np.diag(cov)), (rf2, rf2w, rf, chi2)


NAMES = (["Scale"] + ["%s_%s" % (a[0], c) for a in ATOMS for c in "xyz"] + ["Fe1_B", "O2_B", "N1_B", "C1_B"] +
         ["O1_beta%s" % k for k in ("11", "22", "33", "12", "13", "23")])


def int_file(hkl, obs, sigma):
    lines = ["Single-crystal example: invented five-atom structure in P 1 21/c 1, Mo K-alpha",
             "(3i4,2f12.3,i4,3f8.4)", "!  Lambda  Itypdata  iPow", "  0.71073       0       0",
             "!   h   k   l        F2obs       sigma cod"]
    for h, o, s in zip(hkl, obs, sigma):
        lines.append("%4d%4d%4d%12.3f%12.3f%4d%8.4f%8.4f%8.4f" % (h[0], h[1], h[2], o, s, 1, 0, 0, 0))
    return "\n".join(lines) + "\n"


def reference(xt, x, sig, factors, n):
    out = ["# name truth fitted sigma (scipy least_squares, %d observations, %d parameters)" % (n, len(x))]
    for name, t, v, s in zip(NAMES, xt, x, sig):
        out.append("%-10s %14.8f %14.8f %14.8f" % (name, t, v, s))
    out.append("RF2 %.8f" % factors[0])
    out.append("RF2w %.8f" % factors[1])
    out.append("RF %.8f" % factors[2])
    out.append("Chi2 %.8f" % factors[3])
    return "\n".join(out) + "\n"


def main():
    xs, hkl, model, xt, obs, sigma = build()
    x, sig, factors = fit(model, obs, sigma, start_values(xt))
    files = {os.path.join(HERE, "single_crystal.int"): int_file(hkl, obs, sigma),
             os.path.join(HERE, "data", "reference.txt"): reference(xt, x, sig, factors, len(obs))}
    if "--start" in sys.argv:
        for name, v in zip(NAMES, start_values(xt)):
            print("%-10s %12.6f" % (name, v))
        return 0
    bad = 0
    for path, text in files.items():
        if "--check" in sys.argv:
            with open(path) as f:
                if f.read() != text:
                    print(path, "differs from what the script gives now")
                    bad = 1
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
    return bad


if __name__ == "__main__":
    sys.exit(main())
