#!/usr/bin/python3
"""Runs the reader benchmark (QV_BUILD/library/diffraction_patterns/bench/
diffraction_patterns_bench_readers, or the path given) and xyconv (Debian's
libxy-bin) on the same XRDML and UXD files in the same run, and prints for
each size our time, xylib's and their ratio, then the growth of our time per
point from 10^3 to 10^5 points (GSAS ESD: 500 to 50000, ours alone). xyconv
reads each file and writes its points to /dev/null. Exit 1 when a reader of
ours is slower than xyconv at 10^5 points or its time per point grows by more
than 1.5 times; 77 without xyconv. Our times are the medians of five
repetitions (the machine may be shared), xylib's the best of five runs.

    QV_BUILD=build-bench /usr/bin/python3 compare_xylib_readers.py [binary]"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time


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
        build, "library/diffraction_patterns/bench/diffraction_patterns_bench_readers")
    folder = tempfile.mkdtemp(prefix="qv_bench_readers_")
    env = dict(os.environ, QV_BENCH_DIR=folder)
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_min_time=0.2"], check=True, env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    ours = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            ours[b["run_name"]] = b["real_time"] / 1000.0  # ms -> s
    failed = False
    print("%-24s %10s %10s %7s" % ("reader / points", "ours ms", "xylib ms", "ratio"))
    for name, ext, xytype, sizes in (("BM_Read_XRDML", "xrdml", "xrdml", (1000, 10000, 100000)),
                                     ("BM_Read_UXD", "uxd", "uxd", (1000, 10000, 100000)),
                                     ("BM_Read_GSAS_ESD", "gsa", None, (500, 5000, 50000))):
        per_point = {}
        for n in sizes:
            o = ours["%s/%d" % (name, n)]
            per_point[n] = o / n
            if xytype:
                path = os.path.join(folder, "scan_%d.%s" % (n, ext))
                theirs = best_time(["xyconv", "-s", "-t", xytype, path, "/dev/null"])
                print("%-24s %10.3f %10.3f %7.2f" % ("%s/%d" % (name, n), 1e3 * o, 1e3 * theirs, o / theirs))
                if n == sizes[-1] and o > theirs:
                    failed = True
            else:
                print("%-24s %10.3f" % ("%s/%d" % (name, n), 1e3 * o))
        growth = per_point[sizes[-1]] / per_point[sizes[0]]
        print("%-24s time per point x%.2f from %d to %d points" % (name, growth, sizes[0], sizes[-1]))
        failed = failed or growth > 1.5
    shutil.rmtree(folder)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
