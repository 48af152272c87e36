#!/usr/bin/python3
"""Times the Jacobian of rutile's G(r): Compute_Pdf_Derivatives with the
eight parameters of the fit (pdf_engine_bench_derivatives, Google
Benchmark) and, in the same run, the central-difference Jacobian of the
numpy reference model of the fit tests (tests/data/gen_fit_reference.py:
2 x 8 evaluations of the model) on the same job, 0.5 - 20 A in steps of
0.01 A. Prints both times, their ratio, the engine's time per accepted pair
from the 1x1x1 to the 3x3x3 super-cell (the eight parameters and every atom
parameter), and the overhead of the derivatives against the curves alone;
fails when a target is missed:

  - the engine's Jacobian at least TARGET (10) times faster than numpy's;
  - its time per pair grows by at most 1.5 times from 1x1x1 to 3x3x3.

  QV_BUILD=build-bench /usr/bin/python3 pdf/pdf_engine/bench/compare_derivatives_numpy.py [--target T]"""
import importlib.util
import json
import os
import subprocess
import sys
import time

import numpy as np

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))


def reference_module():
    path = os.path.join(ROOT, "pdf", "pdf_engine", "tests", "data", "gen_fit_reference.py")
    spec = importlib.util.spec_from_file_location("gen_fit_reference", path)
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod


def numpy_jacobian_seconds(ref):
    p = np.array([1.0, 0.04, 1.2, 4.594, 2.959, 0.3048, 0.5, 0.5])
    t0 = time.perf_counter()
    cols = []
    for k in range(len(p)):
        h = 1e-4 * max(abs(p[k]), 0.01)
        up, dn = p.copy(), p.copy()
        up[k] += h
        dn[k] -= h
        cols.append((ref.rutile_model(up) - ref.rutile_model(dn)) / (2 * h))
    return time.perf_counter() - t0


def main():
    target = float(sys.argv[sys.argv.index("--target") + 1]) if "--target" in sys.argv else 10.0
    build = os.environ.get("QV_BUILD", os.path.join(ROOT, "build-bench"))
    exe = os.path.join(build, "pdf", "pdf_engine", "bench", "pdf_engine_bench_derivatives")
    out = subprocess.run([exe, "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    runs = {b["name"]: b for b in json.loads(out)["benchmarks"]}
    sec = {name: b["real_time"] / 1000.0 for name, b in runs.items()}  # milliseconds
    per_pair = {name: sec[name] / runs[name]["pairs"] for name in runs}
    numpy_s = numpy_jacobian_seconds(reference_module())
    ours = sec["BM_Jacobian_Eight/1"]
    ok = True
    print(f"Jacobian of the eight parameters, 1x1x1: ours {ours * 1e3:.2f} ms, numpy {numpy_s:.2f} s, "
          f"ratio {numpy_s / ours:.0f}")
    ok = ok and numpy_s / ours >= target
    for job in ("Eight", "All_Atoms"):
        g = per_pair[f"BM_Jacobian_{job}/3"] / per_pair[f"BM_Jacobian_{job}/1"]
        print(f"{job}: time per pair 1x1x1 {per_pair[f'BM_Jacobian_{job}/1'] * 1e9:.1f} ns, "
              f"3x3x3 {per_pair[f'BM_Jacobian_{job}/3'] * 1e9:.1f} ns, growth {g:.2f}")
        ok = ok and g <= 1.5
    for n in (1, 2, 3):
        c = sec[f"BM_Curves/{n}"]
        print(f"{n}x{n}x{n}: curves {c * 1e3:.1f} ms, Jacobian of 8 {sec[f'BM_Jacobian_Eight/{n}'] / c:.2f} x, "
              f"of every atom parameter {sec[f'BM_Jacobian_All_Atoms/{n}'] / c:.2f} x the curves")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
