#!/usr/bin/python3
"""Runs the loader benchmark (pir_data_read_bench) on generated databases of
1 000, 3 000 and 10 294 records and times, on the same files, a Python
tokeniser: split into values, numbers converted (integers with int, matrix
values with float). Prints both times per file, their ratio, and the time
per matrix value of the loader over the range.

  bench_python_tokeniser.py BUILD/representations/irreps_database/bench/pir_data_read_bench [DIR]
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

SPLIT = re.compile(r'"[^"]*"|[^\s,]+')


def tokenise(path):
    n = 0
    with open(path) as f:
        for i, line in enumerate(f):
            if i < 3:
                continue
            for tok in SPLIT.findall(line):
                if tok[0] == '"':
                    continue
                if "." in tok:
                    float(tok)
                else:
                    int(tok)
                n += 1
    return n


def main():
    exe = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="pir_bench_")
    env = dict(os.environ, QV_PIR_BENCH_DIR=work)
    out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_min_time=0.5"], env=env, check=True,
                         capture_output=True, text=True).stdout
    runs = {int(b["name"].split("/")[1]): b for b in json.loads(out)["benchmarks"]}
    per_value = []
    for records in sorted(runs):
        b = runs[records]
        cpp = b["real_time"] / 1000.0  # ms to s
        path = os.path.join(work, "pir_bench_%d.txt" % records)
        best = None
        for _ in range(3):
            t0 = time.perf_counter()
            tokenise(path)
            dt = time.perf_counter() - t0
            best = dt if best is None else min(best, dt)
        per_value.append(cpp / b["values"])
        print("%6d records, %8d values: loader %8.3f s, Python tokeniser %8.3f s, ratio %6.1f"
              % (records, b["values"], cpp, best, best / cpp))
    print("time per value, largest over smallest file: %.2f" % (per_value[-1] / per_value[0]))


if __name__ == "__main__":
    main()
