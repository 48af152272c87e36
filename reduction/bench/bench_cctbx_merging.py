#!/usr/bin/python3
"""Times cctbx's merge_equivalents (gaussian) on the reflections of
bench_merging.cpp and, in the same run, the Google Benchmark program on
them; prints both times and their ratio.

Usage: /usr/bin/python3 bench_cctbx_merging.py <reduction_merging_bench>
"""
import json
import os
import subprocess
import sys
import tempfile
import time

from cctbx import crystal, miller
from cctbx.array_family import flex

CASES = [("P21c", "P 21/c", (21.0, 23.0, 25.0, 90, 101, 90)), ("Fm3m", "F m -3 m", (40.0, 40.0, 40.0, 90, 90, 90))]
SIZES = [1000, 10000, 100000, 400000]


def cctbx_seconds(path, symbol, cell):
    idx, data, sig = flex.miller_index(), flex.double(), flex.double()
    with open(path) as f:
        for line in f:
            idx.append((int(line[0:4]), int(line[4:8]), int(line[8:12])))
            data.append(float(line[12:20]))
            sig.append(float(line[20:28]))
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    ma = miller.array(miller.set(cs, idx, anomalous_flag=False), data=data, sigmas=sig)
    best = 1e30
    for _ in range(3):
        t0 = time.perf_counter()
        me = ma.merge_equivalents(algorithm="gaussian")
        me.r_int()
        best = min(best, time.perf_counter() - t0)
    return best


def main():
    prog = sys.argv[1]
    out = subprocess.run([prog, "--benchmark_format=json", "--benchmark_min_time=0.2"], check=True,
                         capture_output=True, text=True).stdout
    ours = {b["name"]: b["real_time"] / 1000.0 for b in json.loads(out)["benchmarks"]}  # ms -> s
    print("%-6s %8s %12s %12s %8s" % ("group", "n", "VenoKal s", "cctbx s", "ratio"))
    with tempfile.TemporaryDirectory() as tmp:
        for tag, symbol, cell in CASES:
            for n in SIZES:
                path = os.path.join(tmp, "%s_%d.hkl" % (tag, n))
                subprocess.run([prog, "--dump", symbol, str(n), path], check=True)
                c = cctbx_seconds(path, symbol, cell)
                v = ours["bench_merge/%s/%d" % (tag, n)]
                print("%-6s %8d %12.5f %12.5f %8.2f" % (tag, n, v, c, c / v))


if __name__ == "__main__":
    main()
