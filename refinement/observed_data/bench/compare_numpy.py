#!/usr/bin/python3
"""Runs the pattern-file benchmark (QV_BUILD/refinement/observed_data/bench/
observed_data_bench, or the path given) and numpy in the same run, and prints
for each file our time, numpy's and their ratio: numpy.fromstring of the
XRDML counts text and of the GSAS records' numbers (the same numbers our
readers parse, with none of the file handling). Exit 1 when ours is slower
than 3 times numpy.

    QV_BUILD=build-bench /usr/bin/python3 compare_numpy.py [binary]"""
import json
import os
import subprocess
import sys
import timeit

try:
    import numpy as np
except ImportError:
    sys.exit(77)


def count_of(i):
    return 1000 + (i * 7919) % 9000


def main():
    build = os.environ.get("QV_BUILD", "build-bench")
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(build, "refinement/observed_data/bench/observed_data_bench")
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.2", "--benchmark_repetitions=3"],
                         check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    ours = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            ours[b["run_name"]] = b["real_time"] / 1000.0  # ms -> s
    xrdml = " ".join(str(count_of(i)) for i in range(100000))
    gsas = "\n".join("".join("%2d%6d" % (1 + (r + k) % 3, count_of(10 * r + k)) for k in range(10)) for r in range(2000))
    def best(f):
        return min(timeit.repeat(f, number=1, repeat=7))
    theirs = {
        "BM_Read_XRDML_100000": best(lambda: np.fromstring(xrdml, dtype=np.float32, sep=" ")),
        "BM_Read_GSAS_20000": best(lambda: np.fromstring(gsas, dtype=np.float32, sep=" ")),
    }
    failed = False
    for name, t in theirs.items():
        o = ours[name]
        print("{:24s} ours {:8.3f} ms  numpy {:8.3f} ms  ratio {:5.2f}".format(name, 1e3 * o, 1e3 * t, o / t))
        failed = failed or o > 3.0 * t
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
