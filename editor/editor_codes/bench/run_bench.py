#!/usr/bin/python3
"""Runs the benchmark program given as the argument and prints, for the
editor's phase symmetry with its numbering and for the refinement's, and for
the two programs' names of the numbered parameters, the time
of each job, the time per slot visited, the ratio of the two programs, and
how the time per slot changes from 1 to 7 patterns and from 8 to 830 atoms.
  run_bench.py <build>/editor/editor_codes/bench/editor_codes_bench
"""
import json
import subprocess
import sys

if len(sys.argv) != 2:
    sys.exit(__doc__)
out = subprocess.run([sys.argv[1], "--benchmark_format=json", "--benchmark_repetitions=3",
                      "--benchmark_report_aggregates_only=true"], check=True, capture_output=True, text=True).stdout
rows = {}
for b in json.loads(out)["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    name, npatt, natoms = b["run_name"].split("/")
    ms = b["real_time"] if b["time_unit"] == "ms" else b["real_time"] / 1e6
    rows[(name, int(npatt), int(natoms))] = (ms, b["slots"])

print("%-14s %6s %6s %10s %12s" % ("program", "npatt", "atoms", "ms", "ns/slot"))
per = {}
for (name, npatt, natoms), (ms, slots) in sorted(rows.items()):
    per[(name, npatt, natoms)] = ms * 1e6 / slots
    print("%-14s %6d %6d %10.3f %12.3f" % (name, npatt, natoms, ms, per[(name, npatt, natoms)]))
for stage, (ed, ref) in (("codes", ("BM_Editor", "BM_Refinement")), ("names", ("BM_Editor_Names", "BM_Refinement_Names"))):
    for npatt, natoms in sorted({(k[1], k[2]) for k in rows}):
        e, r = per.get((ed, npatt, natoms)), per.get((ref, npatt, natoms))
        if e and r:
            print("%s, patterns %d atoms %d: editor/refinement per slot %.2f" % (stage, npatt, natoms, e / r))
for name in ("BM_Editor", "BM_Refinement", "BM_Editor_Names", "BM_Refinement_Names"):
    p = per[(name, 7, 830)] / per[(name, 1, 830)]
    a = per[(name, 7, 830)] / per[(name, 7, 8)]
    print("%s: per-slot ratio 7/1 patterns %.2f, 830/8 atoms %.2f" % (name, p, a))
