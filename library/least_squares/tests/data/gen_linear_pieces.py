#!/usr/bin/python3
"""Writes linear_pieces.txt, the linear-algebra references of the QR, step,
regularisation and Marquardt tests (numpy and scipy in double precision on
float32-rounded inputs):

  qr<k>.a, qr<k>.ipvt, qr<k>.r   a matrix with distinct column norms, the
        permutation (1-based) and R of scipy.linalg.qr(a, pivoting=True);
        every pivot choice wins by more than 1 % of the remaining norm, so
        that a float factorisation must choose the same columns
  step<k>.j, .f, .d, .delta, .par_lo, .par_hi   a damped least-squares
        problem: x(par) = (J'J + par D'D)^-1 J'f, and par_lo, par_hi where
        |D x(par)| = 1.1 delta and 0.9 delta (par_hi 0 when the
        Gauss-Newton step is inside the region); .rank_deficient 1 when J has
        a zero column
  tikhonov.c, .tau, .reg  J'J of a straight line with a parameter of no
        influence, tau = 1e-6 max(w) of its SVD and U diag(w + tau) V'
  line.t, .y, .w, .x, .sigma and quad.*   weighted linear fits: the data,
        the lstsq solution and sqrt(diag((J'WJ)^-1))"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
try:
    import numpy as np
    import scipy.linalg
    from scipy.optimize import brentq
except ImportError:
    sys.exit(77)
from refdata import Writer


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def pivots_are_clear(a, margin=1.01):
    """Every choice of the pivoted factorisation wins by the margin."""
    m, n = a.shape
    rem = a.copy()
    cols = list(range(n))
    for _ in range(min(m, n)):
        norms = np.linalg.norm(rem[:, cols], axis=0)
        order = np.argsort(-norms)
        if len(cols) > 1 and norms[order[0]] < margin * norms[order[1]]:
            return False
        q = rem[:, cols[order[0]]] / norms[order[0]]
        rem = rem - np.outer(q, q @ rem)
        cols.pop(order[0])
    return True


def qr_case(w, k, m, n, seed):
    rng = np.random.default_rng(seed)
    while True:
        scales = 1.3 ** -rng.permutation(n)
        a = f32(rng.standard_normal((m, n)) * scales)
        if pivots_are_clear(a):
            break
    _, r, p = scipy.linalg.qr(a, pivoting=True, mode="economic")
    w.block("qr%d.a" % k, a)
    w.block("qr%d.ipvt" % k, p + 1)
    w.block("qr%d.r" % k, r)


def step_case(w, k, m, n, seed, shrink, zero_column=False):
    rng = np.random.default_rng(seed)
    J = f32(rng.standard_normal((m, n)))
    if zero_column:
        J[:, 1] = 0.0
    f = f32(rng.standard_normal(m))
    d = np.linalg.norm(J, axis=0)
    d[d == 0] = 1.0
    d = f32(d)
    D2 = np.diag(d * d)

    def x_of(par):
        if par == 0:
            return np.linalg.lstsq(J, f, rcond=None)[0]
        return np.linalg.solve(J.T @ J + par * D2, J.T @ f)

    gn = np.linalg.norm(d * x_of(0.0))
    delta = float(np.float32(shrink * gn))
    phi = lambda par, t: np.linalg.norm(d * x_of(par)) - t * delta
    big = 1.0
    while phi(big, 0.9) > 0:
        big *= 10
    par_lo = brentq(phi, 0.0, big, args=(1.1,), xtol=1e-14) if phi(0.0, 1.1) > 0 else 0.0
    par_hi = brentq(phi, 0.0, big, args=(0.9,), xtol=1e-14) if phi(0.0, 0.9) > 0 else 0.0
    for name, v in (("j", J), ("f", f), ("d", d), ("delta", delta), ("par_lo", par_lo), ("par_hi", par_hi),
                    ("rank_deficient", 1.0 if zero_column else 0.0)):
        w.block("step%d.%s" % (k, name), v)


def tikhonov(w):
    t = np.arange(1.0, 11.0)
    J = np.column_stack([np.ones_like(t), t, np.zeros_like(t)])
    C = J.T @ J
    U, s, Vt = np.linalg.svd(C)
    tau = 1e-6 * s.max()
    w.block("tikhonov.c", C)
    w.block("tikhonov.tau", tau)
    w.block("tikhonov.reg", U @ np.diag(s + tau) @ Vt)


def linear_fit(w, name, degree, seed):
    rng = np.random.default_rng(seed)
    t = f32(np.arange(20.0) * 0.5)
    coef = [2.0, 0.5, -0.03][: degree + 1]
    sig = f32(0.05 + 0.02 * rng.random(20))
    y = f32(sum(c * t ** p for p, c in enumerate(coef)) + sig * rng.standard_normal(20))
    wt = f32(1.0 / sig ** 2)
    J = np.column_stack([t ** p for p in range(degree + 1)])
    sw = np.sqrt(wt)
    x = np.linalg.lstsq(J * sw[:, None], y * sw, rcond=None)[0]
    cov = np.linalg.inv(J.T @ (J * wt[:, None]))
    for key, v in (("t", t), ("y", y), ("w", wt), ("x", x), ("sigma", np.sqrt(np.diag(cov)))):
        w.block("%s.%s" % (name, key), v)


def main():
    w = Writer("linear_pieces.txt", "gen_linear_pieces.py",
               "pivoted QR, damped least squares, Tikhonov term and weighted linear fits")
    qr_case(w, 1, 50, 20, 11)
    qr_case(w, 2, 20, 20, 12)
    qr_case(w, 3, 10, 30, 13)
    step_case(w, 1, 12, 5, 21, 0.3)
    step_case(w, 2, 12, 5, 22, 3.0)
    step_case(w, 3, 9, 4, 23, 0.2, zero_column=True)
    step_case(w, 4, 9, 4, 24, 5.0, zero_column=True)
    tikhonov(w)
    linear_fit(w, "line", 1, 31)
    linear_fit(w, "quad", 2, 32)
    w.close()


if __name__ == "__main__":
    main()
