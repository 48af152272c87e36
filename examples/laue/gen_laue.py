#!/usr/bin/python3
"""The Laue example job: an invented structure of three atoms in P 1 21/c 1
measured with neutrons over the wavelengths 0.8 to 3.2 A. Every reflection to
sin(theta)/lambda = 0.7 (cctbx build_set, anomalous flag off) is observed as
two or three of its equivalents (Friedel mates among them) at wavelengths
drawn from [0.8, 3.2] with sin(theta) below 0.95 and an angle nu in
[-45, 45] degrees; the intensity of each is

  I = scale x A x Phi(lambda) x eps(lambda, nu) x y x F^2

with F^2 by cctbx direct summation (bound coherent lengths of
neutron_news_1992), A = 1/sin^2(theta) = 4 (d/lambda)^2, Phi the exponential of
a Chebyshev series of three terms (the program's Inc_Spect 1), eps = 1 +
(Chebyshev series of twelve terms)/cos(nu) (Det_Eff 1, fixed),
y = (1 + g 0.001 F^2 lambda^3 / sin(2 theta))^(-1/2) (isotropic extinction);
sigma^2 = 0.5 + 0.03 I + (0.015 I)^2, Gaussian noise from a fixed seed, the
observations the noise made negative left out. Writes
  laue_1.int, laue_2.int  the rows, alternately, as the Laue reader reads them
  data/reference.txt      the truth and an independent scipy least_squares
                          fit of the same 14 parameters (scale, nine
                          coordinates, g, the three spectrum coefficients),
                          model and weights (1/sigma^2), from the control
                          file's starting values: values, sigmas (sqrt of the
                          inverse normal matrix times max(1, chi2/(N - P))),
                          RF2, RF2w, RF and Chi2(Intens) as the program lists
                          them (its Chi2 counts the 11 parameters of the phase)
The fit's F^2 are its own numpy sums, checked here against cctbx at the
truth. --check compares the files with the committed ones."""
import math
import os
import sys

import numpy as np
from numpy.polynomial import chebyshev as C
from scipy.optimize import least_squares

from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import neutron

HERE = os.path.dirname(os.path.abspath(__file__))
CELL = (5.8, 6.9, 7.6, 90.0, 97.0, 90.0)
GROUP = "P 1 21/c 1"
SMAX = 0.7
LMIN, LMAX, LNORM = 0.8, 3.2, 1.6
SEED = 20261228
# label, element, x, y, z, Biso
ATOMS = [("Mn1", "Mn", 0.1420, 0.3180, 0.2260, 0.45), ("O1", "O", 0.4110, 0.0820, 0.3630, 0.70),
         ("C1", "C", 0.7520, 0.4270, 0.0890, 0.80)]
SCALE, G_EXT = 40.0, 0.4
SPECTRUM = (0.35, -0.25, 0.10)
EFFICIENCY = (0.12, -0.04, 0.02, 0, 0, 0, 0, 0, 0, 0, 0, 0)
# The control file's starting values.
START_SCALE, START_G = 30.0, 0.25
START_SPECTRUM = (0.20, -0.10, 0.05)
SHIFT = [(0.006, -0.005, 0.004), (-0.005, 0.006, -0.004), (0.004, 0.005, -0.006)]


def lengths():
    return {el: neutron.neutron_news_1992_table(el).bound_coh_scatt_length().real / 10.0 for _, el, *_ in ATOMS}


def structure(xyz=None):
    sym = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    scs = flex.xray_scatterer()
    for i, (lab, el, x, y, z, b) in enumerate(ATOMS):
        site = tuple(xyz[i]) if xyz is not None else (x, y, z)
        scs.append(xray.scatterer(label=lab, site=site, u=b / (8 * math.pi ** 2), scattering_type=el))
    xs = xray.structure(crystal_symmetry=sym, scatterers=scs)
    xs.scattering_type_registry(custom_dict={el: xray.eltbx.xray_scattering.gaussian(b)
                                             for el, b in lengths().items()})
    return xs


class Model:
    """|F(h)|^2 of the structure with numpy, and the corrections."""

    def __init__(self, xs, hkl):
        self.hkl = np.array(hkl, dtype=float)
        uc = xs.unit_cell()
        self.s = np.array([math.sqrt(uc.d_star_sq(tuple(int(v) for v in h))) / 2 for h in hkl])
        self.ops = [(np.array(op.r().as_double()).reshape(3, 3), np.array(op.t().as_double()))
                    for op in xs.space_group().all_ops()]
        b = lengths()
        self.f = [b[el] * np.exp(-B * self.s ** 2) for _, el, _, _, _, B in ATOMS]

    def F2(self, xyz):
        A = np.zeros(len(self.hkl))
        Bp = np.zeros(len(self.hkl))
        for f, x in zip(self.f, xyz):
            for R, t in self.ops:
                ph = 2 * math.pi * (self.hkl @ (R @ x + t))
                A += f * np.cos(ph)
                Bp += f * np.sin(ph)
        return A * A + Bp * Bp


def reduced(lam):
    return 2 * (lam - 0.5 * (LMIN + LMAX)) / (LMAX - LMIN)


def terms(lam, n):
    x, x0 = reduced(lam), reduced(LNORM)
    out = []
    for k in range(1, n + 1):
        e = np.zeros(k + 1)
        e[k] = 1.0
        out.append(C.chebval(x, e) - C.chebval(x0, e))
    return np.array(out)


class Rows:
    """The observed rows: generated reflection, d, lambda, nu as written."""

    def __init__(self, gen, d, lam, nu, hkl):
        self.gen, self.d, self.lam, self.nu, self.hkl = np.array(gen), np.array(d), np.array(lam), np.array(nu), hkl
        self.A = 4 * (self.d / self.lam) ** 2
        cnu = np.cos(np.radians(self.nu))
        self.eps = 1 + (np.array(EFFICIENCY) @ terms(self.lam, 12)) / cnu
        self.T3 = terms(self.lam, 3)


def intensities(model, rows, x):
    scale, xyz, g, c = x[0], x[1:10].reshape(3, 3), x[10], x[11:14]
    F2 = model.F2(xyz)[rows.gen]
    s = model.s[rows.gen]
    sin2t = np.sin(2 * np.arcsin(s * rows.lam))
    y = 1 / np.sqrt(1 + g * 0.001 * F2 * rows.lam ** 3 / sin2t)
    phi = np.exp(-(c @ rows.T3))
    return scale * rows.A * phi * rows.eps * y * F2


def build():
    xs = structure()
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=0.5 / SMAX)
    unique = list(ms.indices())
    model = Model(xs, unique)
    xyz = np.array([a[2:5] for a in ATOMS])
    F2c = xs.structure_factors(d_min=0.5 / SMAX, algorithm="direct").f_calc()
    F2c = dict(zip(F2c.indices(), flex.norm(F2c.data())))
    F2 = model.F2(xyz)
    ref = np.array([F2c[h] for h in unique])
    assert np.max(np.abs(F2 - ref)) < 1e-6 * np.max(ref), "numpy model differs from cctbx"
    rng = np.random.default_rng(SEED)
    sg = xs.space_group()
    gen, d, lam, nu, hkl = [], [], [], [], []
    for i, h in enumerate(unique):
        eq = [e.h() for e in miller.sym_equiv_indices(sg, h).indices()]
        eq = sorted(set(eq + [tuple(-v for v in t) for t in eq]))
        n = int(rng.integers(2, 4))
        for j in rng.choice(len(eq), size=min(n, len(eq)), replace=False):
            s = model.s[i]
            top = min(LMAX, 0.95 / s)
            gen.append(i)
            d.append(round(0.5 / s, 5))
            lam.append(round(float(rng.uniform(LMIN, top)), 5))
            nu.append(round(float(rng.uniform(-45, 45)), 3))
            hkl.append(eq[j])
    rows = Rows(gen, d, lam, nu, hkl)
    xt = np.concatenate([[SCALE], xyz.reshape(9), [G_EXT], SPECTRUM])
    I = intensities(model, rows, xt)
    sigma = np.sqrt(0.5 + 0.03 * I + (0.015 * I) ** 2)
    obs = np.round(I + sigma * rng.standard_normal(len(I)), 3)
    sigma = np.round(sigma, 3)
    keep = obs > 0
    idx = np.nonzero(keep)[0]
    rows = Rows([gen[i] for i in idx], [d[i] for i in idx], [lam[i] for i in idx], [nu[i] for i in idx],
                [hkl[i] for i in idx])
    return model, rows, xt, obs[keep], sigma[keep]


def start_values(xt):
    x0 = xt.copy()
    x0[0] = START_SCALE
    x0[1:10] += np.array(SHIFT).reshape(9)
    x0[10] = START_G
    x0[11:14] = START_SPECTRUM
    return x0


def fit(model, rows, obs, sigma, x0):
    def resid(x):
        return (obs - intensities(model, rows, x)) / sigma

    r = least_squares(resid, x0, method="lm", xtol=1e-13, ftol=1e-13, gtol=1e-13)
    J = r.jac
    N, P = len(obs), len(x0)
    chi2 = np.sum(r.fun ** 2) / max(1, N - P)
    cov = np.linalg.inv(J.T @ J) * max(1.0, chi2)
    T = intensities(model, rows, r.x)
    rf2 = 100 * np.sum(np.abs(obs - T)) / np.sum(obs)
    rf2w = 100 * math.sqrt(np.sum(((obs - T) / sigma) ** 2) / np.sum((obs / sigma) ** 2))
    rf = 100 * np.sum(np.abs(np.sqrt(obs) - np.sqrt(np.abs(T)))) / np.sum(np.sqrt(obs))
    chi2_listed = np.sum(r.fun ** 2) / (N - 11)
    return r.x, np.sqrt(np.diag(cov)), (rf2, rf2w, rf, chi2_listed)


NAMES = (["Scale"] + ["%s_%s" % (a[0], c) for a in ATOMS for c in "xyz"] + ["Ext1", "Flux1", "Flux2", "Flux3"])


def int_files(rows, obs, sigma):
    texts = ["Laue example: three atoms in P 1 21/c 1, neutrons, frame set %d\n" % k +
             "!   h   k   l        F2obs       sigma    aux1        d    aux2       Nu   Lambda    aux3    aux4\n"
             for k in (1, 2)]
    for i, (h, o, s) in enumerate(zip(rows.hkl, obs, sigma)):
        texts[i % 2] += ("%4d%4d%4d%13.3f%12.3f%8.3f%9.5f%8.3f%9.3f%9.5f%8.3f%8.3f\n" %
                         (h[0], h[1], h[2], o, s, 0, rows.d[i], 0, rows.nu[i], rows.lam[i], 0, 0))
    return texts


def reference(xt, x, sig, factors, n):
    out = ["# name truth fitted sigma (scipy least_squares, %d observations, %d parameters)" % (n, len(x))]
    for name, t, v, s in zip(NAMES, xt, x, sig):
        out.append("%-10s %14.8f %14.8f %14.8f" % (name, t, v, s))
    for k, v in zip(("RF2", "RF2w", "RF", "Chi2"), factors):
        out.append("%s %.8f" % (k, v))
    return "\n".join(out) + "\n"


def main():
    model, rows, xt, obs, sigma = build()
    if "--start" in sys.argv:
        for name, v in zip(NAMES, start_values(xt)):
            print("%-10s %12.6f" % (name, v))
        return 0
    x, sig, factors = fit(model, rows, obs, sigma, start_values(xt))
    t1, t2 = int_files(rows, obs, sigma)
    files = {os.path.join(HERE, "laue_1.int"): t1, os.path.join(HERE, "laue_2.int"): t2,
             os.path.join(HERE, "data", "reference.txt"): reference(xt, x, sig, factors, len(obs))}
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
