#!/usr/bin/python3
"""Times the constant-wavelength fit of peak_fitting_bench beside fityk 1.3.

The bench program writes its six cases (2000, 20000 and 200000 points, 10
and 50 peaks) with cfityk scripts of the same start values; each cfityk run is
timed whole with and without its "fit" command, five times, and the median
of the differences is fityk's time per fit. Prints both times per fit and
their ratio, and our time per point-peak pair in reach with its growth
from 2000 to 200000 points (the target is at most 1.5).
Usage: compare_fityk.py <peak_fitting_bench>
"""
import json
import statistics
import subprocess
import sys
import tempfile
import time

bench = sys.argv[1]
cases = [(2000, 10), (2000, 50), (20000, 10), (20000, 50), (200000, 10), (200000, 50)]
with tempfile.TemporaryDirectory() as tmp:
    subprocess.run([bench, "--write_data=" + tmp], check=True)
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true"], capture_output=True, text=True, check=True)
    ours = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            n, k = (int(v) for v in b["run_name"].split("/")[1:3])
            ours[(n, k)] = b["real_time"] / 1000.0  # ms -> s
    per_pair = {}
    print("%8s %6s %12s %12s %8s %14s" % ("points", "peaks", "ours (s)", "fityk (s)", "ratio", "ours/pair"))
    for n, k in cases:
        stem = "%s/case_%d_%d.fit" % (tmp, n, k)
        with open(stem) as f:
            base = f.read()
        # cfityk takes a script by its extension: both names end in ".fit".
        bare, full = stem[:-4] + "_nofit.fit", stem[:-4] + "_withfit.fit"
        with open(bare, "w") as f:
            f.write(base)
        with open(full, "w") as f:
            f.write(base + "fit\n")
        diffs = []
        for _ in range(5):
            t0 = time.perf_counter()
            run = subprocess.run(["cfityk", "-n", "-q", "-I", full], capture_output=True, text=True, check=True)
            if "converged" not in run.stdout and "evaluations" not in run.stdout:
                sys.exit("cfityk did not fit %s:\n%s" % (full, run.stdout[-2000:]))
            t1 = time.perf_counter()
            subprocess.run(["cfityk", "-n", "-q", "-I", bare], capture_output=True, check=True)
            t2 = time.perf_counter()
            diffs.append((t1 - t0) - (t2 - t1))
        fk = statistics.median(diffs)
        # Point-peak pairs in reach: each peak reaches 40 FWHM (0.12) on
        # either side, 9.6 of the 100 degrees.
        reach = n * k * 0.096
        print("%8d %6d %12.4f %12.4f %8.2f %14.3e" % (n, k, ours[(n, k)], fk, ours[(n, k)] / fk,
                                                    ours[(n, k)] / reach))
        per_pair[(n, k)] = ours[(n, k)] / reach
    for k in (10, 50):
        print("per point-peak pair, %d peaks: 2000 -> 200000 points x%.2f" % (k, per_pair[(200000, k)] /
                                                                          per_pair[(2000, k)]))
