#!/usr/bin/python3
"""Times cctbx merge_equivalents() on the records the merge benchmark uses
(the full sphere to d_min, Fobs and sigma from the same formula, no Friedel
merging needed: every equivalent is present), runs the benchmark program
given as the argument, and prints both times with their ratio.
  compare_cctbx.py <build>/refinement/integrated_intensities/bench/integrated_intensities_bench
"""
import json
import subprocess
import sys
import time

try:
    from cctbx import crystal, miller
    from cctbx.array_family import flex
except ImportError:
    sys.exit(77)

cases = [("P 1 21/c 1", (9.0, 10.0, 11.5, 90, 100, 90)), ("F m -3 m", (10.2, 10.2, 10.2, 90, 90, 90))]
dmins = [0.8, 0.37]
ours = {}
if len(sys.argv) > 1:
    out = subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    for b in json.loads(out)["benchmarks"]:
        ours[b["name"]] = (b["real_time"], b["records"])
for ci, (sg, cellp) in enumerate(cases):
    for di, dmin in enumerate(dmins):
        p1 = crystal.symmetry(unit_cell=cellp, space_group_symbol="P 1")
        full = miller.build_set(p1, anomalous_flag=True, d_min=dmin)
        sym = crystal.symmetry(unit_cell=cellp, space_group_symbol=sg)
        ms = miller.set(sym, full.indices(), anomalous_flag=False)
        ms = ms.select(~ms.sys_absent_flags().data())
        idx = ms.indices()
        fo = flex.double([100.0 + (7 * h + 13 * k + 17 * l) % 50 for h, k, l in idx])
        sg_ = flex.double([1.0 + (abs(h) + abs(k) + abs(l)) % 5 for h, k, l in idx])
        arr = miller.array(ms, data=fo, sigmas=sg_)
        best = 1e9
        for _ in range(5):
            t0 = time.perf_counter()
            merged = arr.merge_equivalents().array()
            best = min(best, time.perf_counter() - t0)
        name = f"BM_Merge/{ci}/{di}"
        line = f"{sg:12s} d_min {dmin:5.2f}: {ms.size():7d} records, {merged.size():6d} groups, cctbx {best*1e3:9.2f} ms"
        if name in ours:
            t, n = ours[name]
            line += f", ours {t:9.2f} ms ({int(n)} records), ratio {t / (best * 1e3):5.2f}"
        print(line)
