#!/usr/bin/python3
"""Wall time of the nickel example's refinement: Kelmora against the scipy
fit of the same model to the same data (examples/pdf_nickel), in turns in
the same run, the best of each over the rounds.

Kelmora runs as `Kelmora ni` in a scratch copy of the example (argument
vector, no shell; one empty line on its input for the closing prompt); its
time covers the whole program: reading the job and data, the fit, and every
result file. The scipy side times least_squares alone, data already loaded
(the script fit_pdf_nickel.py, in-process). Exits 1 when Kelmora is not at
least 10 times faster.

  cmake -S . -B build-bench -G Ninja -DQV_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release
  cmake --build build-bench --target Kelmora
  QV_BUILD=build-bench /usr/bin/python3 pdf/pdf_run_data/bench/compare_example_wall.py [rounds]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import numpy as np
    from scipy.optimize import least_squares
except ImportError:
    sys.exit(77)

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
BUILD = os.environ.get("QV_BUILD", os.path.join(ROOT, "build-bench"))
EXAMPLE = os.path.join(ROOT, "examples", "pdf_nickel")
TARGET = 10.0

sys.path.insert(0, EXAMPLE)
from pdf_nickel_model import gr  # noqa: E402


def kelmora(exe, work):
    for f in ("ni.cfl", "ni.gr"):
        shutil.copy(os.path.join(EXAMPLE, f), work)
    t0 = time.perf_counter()
    done = subprocess.run([exe, "ni"], cwd=work, input="\n", capture_output=True, text=True)
    wall = time.perf_counter() - t0
    if done.returncode != 0:
        sys.exit("Kelmora ended with status %d:\n%s" % (done.returncode, done.stdout[-2000:]))
    return wall


def scipy_fit(r, g, s):
    t0 = time.perf_counter()
    fit = least_squares(lambda p: (gr(r, *p) - g) / s, [3.50, 0.8, 0.8], x_scale=[0.01, 0.1, 0.1])
    return time.perf_counter() - t0, fit


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    exe = os.path.join(BUILD, "programs", "Kelmora", "Kelmora")
    if not os.path.exists(exe):
        sys.exit("build Kelmora first: " + exe)
    r, g, s = np.loadtxt(os.path.join(EXAMPLE, "ni.gr"), unpack=True)
    ours, theirs, fit = [], [], None
    with tempfile.TemporaryDirectory() as tmp:
        for k in range(rounds):
            work = os.path.join(tmp, "run%d" % k)
            os.mkdir(work)
            ours.append(kelmora(exe, work))
            t, fit = scipy_fit(r, g, s)
            theirs.append(t)
    a, b = min(ours), min(theirs)
    print("Kelmora ni (whole run)      best of %d: %8.3f s   (all: %s)" % (rounds, a, " ".join("%.3f" % x for x in ours)))
    print("scipy least_squares (fit)   best of %d: %8.3f s   (all: %s), %d evaluations, %.4f s per G(r)"
          % (rounds, b, " ".join("%.3f" % x for x in theirs), fit.nfev, b / fit.nfev))
    print("ratio scipy / Kelmora: %.1fx (target %.0fx)" % (b / a, TARGET))
    return 0 if b / a >= TARGET else 1


if __name__ == "__main__":
    sys.exit(main())
