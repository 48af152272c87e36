#!/usr/bin/python3
"""Runs the molecule-lines benchmark (the path of molecules_bench is the
argument) and times numpy.loadtxt on the numeric columns (x y z N1 N2 N3
Biso Occ) of the same atom lines in the same run; prints the cost per line
of each and their ratio for 10^2, 10^3 and 10^4 lines, and the growth of
the reader's cost per line over the range.
"""
import io
import json
import subprocess
import sys
import timeit

import numpy as np


def fmt(v, w, d):
    return "%*.*f" % (w, d, v)


def block(n):
    lines = []
    for i in range(1, n + 1):
        x = np.float32(np.float32((37 * i) % 1000) / np.float32(100.0))
        y = np.float32(np.float32((53 * i) % 1000) / np.float32(100.0))
        z = np.float32(np.float32((71 * i) % 1000) / np.float32(100.0))
        conn = [i - 1 if i > 1 else 0, i - 2 if i > 2 else 0, i - 3 if i > 3 else 0]
        lines.append("C%d C %s%s%s%s%s" % (i, fmt(x, 10, 5), fmt(y, 10, 5), fmt(z, 10, 5),
                                          "".join("%7d" % c for c in conn), fmt(0.5, 9, 4) + fmt(1.0, 9, 4)))
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: bench_molecule_lines.py <molecules_bench>")
    # The fastest of five repetitions on each side: the machine is shared.
    out = subprocess.run([sys.argv[1], "--benchmark_format=json", "--benchmark_repetitions=5"], check=True,
                         capture_output=True, text=True).stdout
    ours = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        n = int(b["name"].split("/")[1])
        unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        ours[n] = min(ours.get(n, float("inf")), b["real_time"] * unit / n)
    print("%8s %16s %16s %8s" % ("lines", "reader s/line", "loadtxt s/line", "ratio"))
    for n in sorted(ours):
        text = block(n)
        reps = max(3, 20000 // n)
        t = min(timeit.repeat(lambda: np.loadtxt(io.StringIO(text), usecols=range(2, 10)), number=reps, repeat=5))
        theirs = t / reps / n
        print("%8d %16.3e %16.3e %8.2f" % (n, ours[n], theirs, theirs / ours[n]))
    print("growth of the reader's cost per line, 10^2 to 10^4: %.2f" % (ours[max(ours)] / ours[min(ours)]))


if __name__ == "__main__":
    main()
