#!/usr/bin/python3
"""Runs the reflection generator's benchmark (the program given as the
argument) and times cctbx's miller.build_set for the same crystal and
window in the same run; prints both times and the ratio.
  compare_cctbx.py <build>/plotter/hkl_generator/bench/hkl_generator_bench
"""
import json
import math
import subprocess
import sys
import time

try:
    from cctbx import crystal, miller
except ImportError:
    sys.exit(77)


def cctbx_ms(repeats=20):
    s_hi = math.sin(math.radians(60.0)) / 1.5406
    best = 1e9
    for _ in range(repeats):
        t0 = time.perf_counter()
        cs = crystal.symmetry(unit_cell=(5.2, 7.3, 8.1, 90, 103.5, 90), space_group_symbol="P 1 21/c 1")
        ms = miller.build_set(cs, anomalous_flag=False, d_min=1.0 / (2.0 * s_hi)).remove_systematic_absences()
        d = ms.d_spacings().data()
        best = min(best, time.perf_counter() - t0)
    return best * 1e3, ms.size()


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    out = subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    b = json.loads(out)["benchmarks"][0]
    ours = b["real_time"]
    theirs, n = cctbx_ms()
    print("HKLGen_Generate P 1 21/c 1: %.3f ms (%d reflections); cctbx build_set: %.3f ms (%d); ratio %.2f; frame 16 ms"
          % (ours, int(b.get("reflections", 0)), theirs, n, theirs / ours))


main()
