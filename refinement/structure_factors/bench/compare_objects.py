#!/usr/bin/python3
"""Times the numpy/scipy reference of the object and SASH form factors
(tests/data/gen_object_reference.py, vectorised over reflections) and the
C++ benchmark on the same 10^4 reflections, in one run, and prints both
rates (reflections per second, without derivatives) and their ratio.

  QV_BUILD=build-bench /usr/bin/python3 refinement/structure_factors/bench/compare_objects.py
"""
import json
import os
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "data"))
import numpy as np  # noqa: E402
import gen_object_reference as ref  # noqa: E402

N = 10000
i = np.arange(N)
H = np.stack([i % 17 - 8, (i // 17) % 19 - 9, (i // 323) % 11 + 1], axis=1).astype(float)
S2 = (H ** 2).sum(axis=1) / 100.0
X0 = ref.FOUR_PI * np.sqrt(S2)
Q = H / 5.0
QP = Q @ ref.orientation(0.3, 0.9, -0.4).T
R = np.linalg.norm(QP, axis=1)
TH = np.arccos(QP[:, 2] / R)
PH = np.arctan2(QP[:, 1], QP[:, 0])
U = Q / np.linalg.norm(Q, axis=1)[:, None]
TERMS = [(0, 0, 1), (1, 1, 1), (2, 0, 1), (2, 2, -1), (3, 1, 1), (3, 3, -1), (4, 0, 1), (4, 2, 1), (5, 1, -1),
         (5, 5, 1), (6, 0, 1), (6, 4, -1)]
C = [0.1 * (k + 1) for k in range(12)]
ref.FRAME = np.eye(3)

cases = {
    "SASH": lambda: ref.sash(S2, U, 0.9, 0.7, TERMS, C),
    "SPHS": lambda: ref.sphs(S2, 0.9, 0.7),
    "SPHE": lambda: ref.sphe(S2, 0.9, 0.7, 1),
    "ELLI": lambda: ref.elli(X0, (0.9, 0.7, 0.5), 1.4, (0.6, 0.3, 0.1), TH),
    "CYLI": lambda: ref.cyli(X0, 0.9, 0.7, 0.5, 0.6, 0.3, TH),
    "PARA": lambda: ref.para(X0, (0.9, 0.7, 0.5), (1.4, 0.4, 0.6), 0.6, 0.3, TH, PH),
}


def numpy_rate(f):
    best = None
    for _ in range(5):
        t0 = time.perf_counter()
        f()
        dt = time.perf_counter() - t0
        best = dt if best is None else min(best, dt)
    return N / best


build = os.environ.get("QV_BUILD", "build-bench")
exe = os.path.join(build, "refinement", "structure_factors", "bench", "object_form_factor_bench")
out = subprocess.run([exe, "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
bench = {b["name"]: b["reflections_per_s"] for b in json.loads(out)["benchmarks"]}
print("%-5s %14s %14s %14s %8s" % ("kind", "C++ (no deriv)", "C++ (deriv)", "numpy", "ratio"))
for kind, f in cases.items():
    rn = numpy_rate(f)
    c0, c1 = bench["BM_%s/0" % kind], bench["BM_%s/1" % kind]
    print("%-5s %14.3g %14.3g %14.3g %8.2f" % (kind, c0, c1, rn, c0 / rn))
