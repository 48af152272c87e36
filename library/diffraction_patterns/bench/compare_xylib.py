#!/usr/bin/python3
"""Runs the pattern-file benchmark (QV_BUILD/library/diffraction_patterns/
bench/diffraction_patterns_bench, or the path given) and xyconv (Debian's
libxy-bin) on the same files in the same run, and prints for each reader and
size our time, xylib's and their ratio, then the growth of our time per point
from 10^4 to 10^6 points. xyconv reads each file and writes its points to
/dev/null; it reads the XYDATA files as "text" and the free-format files as
"dbws". Exit 1 when a reader of ours is slower than xyconv at 10^6 points or
its time per point grows by more than 1.5 times; 77 without xyconv.

    QV_BUILD=build-bench /usr/bin/python3 compare_xylib.py [binary]"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SIZES = (10000, 100000, 1000000)


def best_time(argv, repeat=5):
    best = None
    for _ in range(repeat):
        t0 = time.perf_counter()
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        t = time.perf_counter() - t0
        best = t if best is None else min(best, t)
    return best


def main():
    if shutil.which("xyconv") is None:
        sys.exit(77)
    build = os.environ.get("QV_BUILD", "build-bench")
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        build, "library/diffraction_patterns/bench/diffraction_patterns_bench")
    folder = tempfile.mkdtemp(prefix="qv_bench_patterns_")
    env = dict(os.environ, QV_BENCH_DIR=folder)
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=3"], check=True, env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    ours = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            ours[b["run_name"]] = b["real_time"] / 1000.0  # ms -> s
    failed = False
    print("%-28s %10s %10s %7s" % ("reader / points", "ours ms", "xylib ms", "ratio"))
    for name, kind, ext, xytype in (("BM_Read_XYDATA", "xydata", "xy", "text"),
                                    ("BM_Read_FreeFormat", "free", "dat", "dbws")):
        per_point = {}
        for n in SIZES:
            path = os.path.join(folder, "%s_%d.%s" % (kind, n, ext))
            theirs = best_time(["xyconv", "-s", "-t", xytype, path, "/dev/null"])
            o = ours["%s/%d" % (name, n)]
            per_point[n] = o / n
            print("%-28s %10.2f %10.2f %7.2f" % ("%s/%d" % (name, n), 1e3 * o, 1e3 * theirs, o / theirs))
            if n == SIZES[-1] and o > theirs:
                failed = True
        growth = per_point[SIZES[-1]] / per_point[SIZES[0]]
        print("%-28s time per point x%.2f from 10^4 to 10^6" % (name, growth))
        failed = failed or growth > 1.5
    for name in sorted(k for k in ours if k.startswith("BM_Write")):
        print("%-28s %10.2f" % (name, 1e3 * ours[name]))
    shutil.rmtree(folder)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
