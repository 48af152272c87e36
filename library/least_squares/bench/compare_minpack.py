#!/usr/bin/python3
"""Runs the least-squares benchmark programs and scipy's MINPACK on the same
problems in the same run, and prints:

1. For each NIST and MGH problem and start, at tolerance 1e-5: status,
   iterations, calls, final cost and time of LM_Der, LM_Der_Numerical and
   LM_Fit_Simple (least_squares_problem_table) and of MINPACK's lmder
   (scipy.optimize.leastsq with the Jacobian, factor 100, gtol 0, mode 1).
2. LM_Der on sums of Gaussians (least_squares_bench) beside leastsq with a
   vectorised numpy model and Jacobian (col_deriv, mode 1), both limited to
   the same 10 evaluations: time per iteration (per Jacobian), the counts,
   their ratio, and the time per iteration over m n^2 relative to the
   smallest size.
3. QR_Factorize alone beside scipy.linalg.qr(pivoting=True) on float32.

    /usr/bin/python3 compare_minpack.py <folder of the two programs>"""
import json
import math
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "data"))
try:
    import numpy as np
    import scipy.linalg
    from scipy.optimize import leastsq
except ImportError:
    sys.exit(77)
import problems as P

CYCLES = 10


def timed(f, min_time=0.02):
    runs, t0 = 0, time.perf_counter()
    while True:
        out = f()
        runs += 1
        dt = time.perf_counter() - t0
        if dt >= min_time:
            return out, dt / runs


def problem_tables(folder):
    lines = subprocess.run([os.path.join(folder, "least_squares_problem_table")], check=True,
                           capture_output=True, text=True).stdout.split("\n")
    ours = {}
    for line in lines:
        if line.strip():
            name, k, driver, status, it, c1, c2, cost, us = line.split()
            ours.setdefault((name, int(k)), []).append((driver, int(status), int(it), int(c1), int(c2),
                                                        float(cost), float(us)))
    print("1. NIST and MGH problems, tolerance 1e-5 (calls: iflag 1 / iflag 2; LM_Der counts its own initial call)")
    for name in P.NAMES:
        for k, start in enumerate(P.starts(name), 1):
            n = len(start)
            fun = lambda b: np.array(P.residuals(name, list(b))[0])
            jac = lambda b: np.array(P.residuals(name, list(b))[1])
            run = lambda: leastsq(fun, np.array(start, float), Dfun=jac, full_output=True, ftol=1e-5, xtol=1e-5,
                                  gtol=0.0, maxfev=100 * (n + 1), factor=100.0, diag=None)
            (x, _, info, _, ier), dt = timed(run)
            f = fun(x)
            print("\n%s, start %d" % (name, k))
            print("  %-17s %6s %5s %7s %7s %16s %10s" % ("driver", "status", "iter", "calls1", "calls2", "cost", "time us"))
            for driver, status, it, c1, c2, cost, us in ours[(name, k)]:
                print("  %-17s %6d %5d %7d %7d %16.9g %10.1f" % (driver, status, it, c1, c2, cost, us))
            print("  %-17s %6d %5d %7d %7d %16.9g %10.1f" % ("MINPACK lmder", ier, info["njev"], info["nfev"],
                                                           info["njev"], float(f @ f), dt * 1e6))


def gaussians(m, k):
    x = 100.0 * (np.arange(m) + 0.5) / m
    j = np.arange(1, k + 1)
    h = 100.0 + 50.0 * np.sin(1.3 * j)
    c = 100.0 * (j - 0.5) / k
    s = 0.25 * (100.0 / k) * (1.0 + 0.2 * np.sin(j * 1.0))
    truth = np.column_stack([h, c, s]).ravel()
    start = np.column_stack([1.1 * h, c + 0.1 * s, 0.9 * s]).ravel()
    y = np.zeros(m)
    for a, b, w in zip(h, c, s):
        y += a * np.exp(-0.5 * ((x - b) / w) ** 2)
    return x, y, truth, start


def minpack_gaussians(m, n):
    x, y, _, start = gaussians(m, n // 3)
    counts = {"njev": 0}

    def fun(p):
        h, c, s = p[0::3, None], p[1::3, None], p[2::3, None]
        return (h * np.exp(-0.5 * ((x - c) / s) ** 2)).sum(axis=0) - y

    def jac(p):  # n x m: the columns of the Jacobian as rows (col_deriv)
        counts["njev"] += 1
        h, c, s = p[0::3, None], p[1::3, None], p[2::3, None]
        u = (x - c) / s
        e = np.exp(-0.5 * u * u)
        J = np.empty((n, m))
        J[0::3] = e
        J[1::3] = h * e * u / s
        J[2::3] = h * e * u * u / s
        return J

    t0 = time.perf_counter()
    _, _, info, _, ier = leastsq(fun, start, Dfun=jac, col_deriv=True, full_output=True, ftol=1e-5, xtol=1e-5,
                                 gtol=0.0, maxfev=CYCLES, factor=100.0, diag=None)
    return time.perf_counter() - t0, info["njev"], info["nfev"]


def speed(folder):
    out = subprocess.run([os.path.join(folder, "least_squares_bench"), "--benchmark_format=json",
                          "--benchmark_repetitions=1"], check=True, capture_output=True, text=True).stdout
    ours, qr = {}, {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        parts = b["name"].split("/")
        m, n = int(parts[1]), int(parts[2])
        t = b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        if parts[0] == "BM_LM_Der":
            ours[(m, n)] = (t, int(b["njev"]), int(b["nfev"]))
        else:
            qr[(m, n)] = t
    print("\n2. LM_Der against MINPACK on sums of Gaussians (%d evaluations at most)" % CYCLES)
    print("%8s %5s %6s %6s %12s %12s %7s %12s %12s" % ("m", "n", "njev", "njevM", "ours ms/it", "MINPACK ms/it",
                                                       "ratio", "ours/mn2", "MINPACK/mn2"))
    base = None
    for (m, n), (t, njev, nfev) in sorted(ours.items()):
        tm, njm, _ = minpack_gaussians(m, n)
        a, b = t / njev, tm / njm
        norm = (a / (m * n * n), b / (m * n * n))
        base = base or norm
        print("%8d %5d %6d %6d %12.3f %12.3f %7.2f %12.2f %12.2f" % (m, n, njev, njm, a * 1e3, b * 1e3, a / b,
                                                                    norm[0] / base[0], norm[1] / base[1]))
    print("\n3. QR_Factorize against scipy.linalg.qr(pivoting=True), float32")
    print("%8s %5s %12s %12s %7s" % ("m", "n", "ours ms", "scipy ms", "ratio"))
    rng = np.random.default_rng(5)
    for (m, n), t in sorted(qr.items()):
        a = rng.standard_normal((m, n)).astype(np.float32, order="F")
        _, ts = timed(lambda: scipy.linalg.qr(a, pivoting=True, mode="economic", overwrite_a=False), 0.2)
        print("%8d %5d %12.3f %12.3f %7.2f" % (m, n, t * 1e3, ts * 1e3, t / ts))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    problem_tables(sys.argv[1])
    speed(sys.argv[1])


if __name__ == "__main__":
    main()
