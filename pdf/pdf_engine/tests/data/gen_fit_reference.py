#!/usr/bin/python3
"""Synthetic G(r) data and the fit of scipy on them, for the fit's tests.

The model, in numpy and double precision, is the engine's: every pair of
cell atoms (i, j) and lattice translation T with 0.1 <= d <= rmax + Dmax,
weight q_i q_j b_i b_j / <b>^2 (b = Z, X-rays), sigma^2 = (B_i + B_j) / 8 pi^2,
width factor c = 1 - delta2 / d^2, FWHM 2.35482 sqrt(sigma^2 c), a unit-area
Gaussian; G = sum / (N r) - 4 pi rho0 r with N the atoms of the cell and rho0
held fixed (it does not follow the cell), times scale, fraction and
exp(-(Qdamp r)^2 / 2); two phases are added with fractions f and 1 - f.

Rutile: Ti at 2a, O at 4f (x, x, 0) of P 42/m n m. Nickel (F m -3 m) and
iron (I m -3 m) for the two phases. The data are the model at the true
values plus Gaussian noise of 1 % of the largest |G| (fixed seed), with that
sigma; scipy's least_squares(method='lm') starts from values 2 % to 10 %
off and gives the minimum, its standard deviations (sqrt of the diagonal of
(J'J)^-1 times max(chi2, 1)) and chi2 = |f|^2 / (m - n).

Writes fit_reference.txt beside this script; --check compares instead.
"""
import math
import os
import sys

try:
    import numpy as np
    from scipy.optimize import least_squares
except ImportError:
    sys.exit(77)

Z = {"Ti": 22, "O": 8, "Ni": 28, "Fe": 26}
R = np.array([np.float32(np.float32(0.5) + np.float32(k) * np.float32(0.01)) for k in range(1951)], dtype=np.float64)


def rutile_sites(x):
    return [("Ti", (0, 0, 0)), ("Ti", (0.5, 0.5, 0.5)), ("O", (x, x, 0)), ("O", (-x, -x, 0)),
            ("O", (0.5 + x, 0.5 - x, 0.5)), ("O", (0.5 - x, 0.5 + x, 0.5))]


def fcc(el):
    return [(el, (0, 0, 0)), (el, (0, 0.5, 0.5)), (el, (0.5, 0, 0.5)), (el, (0.5, 0.5, 0))]


def bcc(el):
    return [(el, (0, 0, 0)), (el, (0.5, 0.5, 0.5))]


def phase_g(r, lengths, sites, biso, rho0, delta2):
    """G of one phase (orthogonal cell), before scale, fraction and damping."""
    a = np.diag(lengths)
    x = np.array([s[1] for s in sites], dtype=float)
    b = np.array([Z[s[0]] for s in sites], dtype=float)
    bi = np.array([biso[s[0]] for s in sites], dtype=float)
    n = len(sites)
    bmean = b.mean()
    dmax = max(np.linalg.norm(a @ np.array(v, dtype=float)) for v in ((1, 1, 1), (-1, 1, 1), (1, -1, 1), (1, 1, -1)))
    big_r = r[-1] + dmax
    box = [int(math.floor(big_r / l + 0.5)) + 2 for l in lengths]
    t = np.array([(i, j, k) for i in range(-box[0], box[0] + 1) for j in range(-box[1], box[1] + 1)
                  for k in range(-box[2], box[2] + 1)], dtype=float)
    acc = np.zeros_like(r)
    for i in range(n):
        for j in range(n):
            d = np.linalg.norm((t - x[i] + x[j]) @ a.T, axis=1)
            d = d[(d >= 0.1) & (d <= big_r)]
            s2 = (bi[i] + bi[j]) / (8 * math.pi ** 2)
            fw = 2.35482 * np.sqrt(s2 * (1 - delta2 / d ** 2))
            xx = r[:, None] - d[None, :]
            g = (0.93943727 / fw) * np.exp(-2.7725887 * xx ** 2 / fw ** 2)
            acc += b[i] * b[j] / bmean ** 2 * g.sum(axis=1)
    return acc / (n * r) - 4 * math.pi * rho0 * r


def rutile_model(p):
    scale, qdamp, delta2, a, c, x, bti, bo = p
    g = phase_g(R, (a, a, c), rutile_sites(x), {"Ti": bti, "O": bo}, RHO_RUTILE, delta2)
    return scale * np.exp(-0.5 * (qdamp * R) ** 2) * g


def two_phase_model(p):
    scale, frac, a1, a2, b1, b2 = p
    g1 = phase_g(R, (a1,) * 3, fcc("Ni"), {"Ni": b1}, RHO_NI, 0.0)
    g2 = phase_g(R, (a2,) * 3, bcc("Fe"), {"Fe": b2}, RHO_FE, 0.0)
    return scale * (frac * g1 + (1 - frac) * g2)


RHO_RUTILE = 6 / (4.594 * 4.594 * 2.959)
RHO_NI = 4 / 3.524 ** 3
RHO_FE = 2 / 2.866 ** 3

CASES = [
    ("rutile", rutile_model, ["scale", "qdamp", "delta2", "a", "c", "x", "biso_ti", "biso_o"],
     [1.0, 0.04, 1.2, 4.594, 2.959, 0.3048, 0.45, 0.65],
     [1.05, 0.043, 1.10, 4.70, 2.90, 0.312, 0.48, 0.60], 11),
    ("two_phases", two_phase_model, ["scale", "fraction", "a1", "a2", "biso1", "biso2"],
     [1.0, 0.6, 3.524, 2.866, 0.40, 0.50],
     [0.95, 0.55, 3.60, 2.81, 0.43, 0.46], 12),
]


def run_case(name, model, names, true, start, seed):
    rng = np.random.default_rng(seed)
    g_true = model(np.array(true))
    sigma = 0.01 * np.max(np.abs(g_true))
    gobs = (g_true + rng.normal(0.0, sigma, size=g_true.shape)).astype(np.float32).astype(np.float64)
    fit = least_squares(lambda p: (gobs - model(p)) / sigma, np.array(start), method="lm", xtol=1e-12, ftol=1e-12)
    m, n = len(R), len(start)
    chi2 = float(np.sum(fit.fun ** 2) / (m - n))
    cov = np.linalg.inv(fit.jac.T @ fit.jac)
    sd = np.sqrt(np.diag(cov) * max(chi2, 1.0))
    out = [f"case {name}", f"sigma {sigma:.9g}", "names " + " ".join(names),
           "true " + " ".join(f"{v:.9g}" for v in true), "start " + " ".join(f"{v:.9g}" for v in start),
           "fit " + " ".join(f"{v:.9g}" for v in fit.x), "sd " + " ".join(f"{v:.9g}" for v in sd),
           f"chi2 {chi2:.9g}", "data"]
    out += [f"{r:.9g} {g:.9g}" for r, g in zip(R, gobs)]
    out.append("end")
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "fit_reference.txt")
    lines = []
    for c in CASES:
        lines += run_case(*c)
    text = "\n".join(lines) + "\n"
    if "--check" in sys.argv:
        with open(path) as f:
            old = f.read().split()
        new = text.split()
        def same(a, b):
            try:
                return abs(float(a) - float(b)) <= 1e-6 * max(1.0, abs(float(b)))
            except ValueError:
                return a == b
        ok = len(old) == len(new) and all(same(a, b) for a, b in zip(old, new))
        print("fit_reference.txt", "reproduced" if ok else "differs")
        sys.exit(0 if ok else 1)
    with open(path, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
