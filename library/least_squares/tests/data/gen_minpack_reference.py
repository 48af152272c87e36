#!/usr/bin/python3
"""Writes minpack_reference.txt: the data of the test problems of problems.py
and what scipy's MINPACK (scipy.optimize.leastsq, double precision) does on
each problem from each start, called as the engines are called here
(factor 100, gtol 0, mode 1 = diag None, ftol = xtol = 1e-10,
maxfev 100(n+1) with the Jacobian, 200(n+1) and epsfcn 0 without).

Blocks, for a problem P and start k (1-based):
  P.x, P.y            NIST data (P.y also for Meyer)
  P.start<k>          the start
  P.certified, P.rss  NIST certified parameters and residual sum of squares;
                      for the MGH functions the known minimum and its point
  P.s<k>.lmder        status, nfev, njev, x(1..n) of lmder
  P.s<k>.lmdif        status, nfev, x(1..n) of lmdif
  P.tol5              status, nfev, njev, x(1..n) of lmder with ftol = xtol
                      = 1e-5 (the peak fitters' tolerance) from the last start
  P.sigma, P.corr     at the certified NIST solution: sqrt(diag((J'J)^-1))
                      and the correlation matrix of (J'J)^-1
  P.sigma_ridge       the same from the normalised J'J with its diagonal
                      set to 1.00001, as the fit drivers invert it
  P.jac               J at the certified solution (m x n)

Before writing, it checks that leastsq reproduces every certified NIST set
within 1e-6 relative from start 2 (with tolerances of 1e-15), so that a mistyped value shows at once."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import numpy as np
    from scipy.optimize import leastsq
except ImportError:
    sys.exit(77)
from refdata import Writer
import problems as P

TOL = 1.0e-10


def run(name, start, with_jacobian, tol=TOL):
    n = len(start)
    fun = lambda b: np.array(P.residuals(name, list(b))[0])
    jac = lambda b: np.array(P.residuals(name, list(b))[1])
    if with_jacobian:
        out = leastsq(fun, np.array(start, float), Dfun=jac, full_output=True, ftol=tol, xtol=tol, gtol=0.0,
                      maxfev=100 * (n + 1), factor=100.0, diag=None)
    else:
        out = leastsq(fun, np.array(start, float), full_output=True, ftol=tol, xtol=tol, gtol=0.0,
                      maxfev=200 * (n + 1), epsfcn=0.0, factor=100.0, diag=None)
    x, _, info, _, ier = out
    return x, ier, info


def check_certified():
    ok = True
    for name, d in P.NIST.items():
        # Tight tolerances: the certified values have 11 digits.
        x, ier, _ = run(name, d["starts"][1], True, tol=1.0e-15)
        f = np.array(P.residuals(name, list(x))[0])
        rss = float(f @ f)
        cert = np.array(d["certified"])
        err = max(np.max(np.abs(x - cert) / np.abs(cert)), abs(rss - d["rss"]) / d["rss"])
        if err > 1.0e-6:
            print("%s: leastsq from start 2 misses the certified values by %.2e" % (name, err), file=sys.stderr)
            ok = False
    return ok


def main():
    if not check_certified():
        sys.exit(1)
    w = Writer("minpack_reference.txt", "gen_minpack_reference.py",
               "the test problems and scipy MINPACK (lmder, lmdif) on each start")
    for name in P.NAMES:
        if name in P.NIST:
            d = P.NIST[name]
            w.block(name + ".x", d["x"])
            w.block(name + ".y", d["y"])
            w.block(name + ".certified", d["certified"])
            w.block(name + ".rss", d["rss"])
        else:
            d = P.MGH[name]
            w.block(name + ".certified", d["xmin"])
            w.block(name + ".rss", d["rss"])
            if name == "Meyer":
                w.block(name + ".y", P.MEYER_Y)
        for k, start in enumerate(P.starts(name), 1):
            w.block("%s.start%d" % (name, k), start)
            x, ier, info = run(name, start, True)
            w.block("%s.s%d.lmder" % (name, k), [ier, info["nfev"], info["njev"]] + list(x))
            x, ier, info = run(name, start, False)
            w.block("%s.s%d.lmdif" % (name, k), [ier, info["nfev"]] + list(x))
        x, ier, info = run(name, P.starts(name)[-1], True, tol=1.0e-5)
        w.block(name + ".tol5", [ier, info["nfev"], info["njev"]] + list(x))
        if name in P.NIST:
            J = np.array(P.residuals(name, P.NIST[name]["certified"])[1])
            A = J.T @ J
            V = np.linalg.inv(A)
            s = np.sqrt(np.diag(V))
            w.block(name + ".jac", J)
            w.block(name + ".sigma", s)
            w.block(name + ".corr", V / np.outer(s, s))
            d = np.diag(A)
            Cn = A / np.sqrt(np.outer(d, d))
            np.fill_diagonal(Cn, 1.00001)
            w.block(name + ".sigma_ridge", np.sqrt(np.abs(np.diag(np.linalg.inv(Cn)) / d)))
    w.close()


if __name__ == "__main__":
    main()
