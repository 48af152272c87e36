#!/usr/bin/python3
"""Runs the checker's benchmark (its path is the argument) and, in the same
run, cctbx on the same reflections: per orthorhombic setting of the settings
table, the group from its Hall symbol and space_group.is_sys_absent over a
flex array of the indices. Prints both times, their ratio (cctbx / ours),
our time per setting x reflection and how much it grows over the range.
"""
import json
import os
import subprocess
import sys
import timeit

from cctbx import sgtbx
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))


def indices(n):
    x = 12345
    out = []
    for _ in range(n):
        h = []
        for _ in range(3):
            x = (x * 1103515245 + 12345) % 2 ** 32
            h.append(((x >> 16) % 25) - 12)
        out.append(tuple(h))
    return flex.miller_index(out)


def halls():
    with open(os.path.join(HERE, "..", "tests", "data", "settings.txt")) as f:
        rows = [line.rstrip("\n").split("|") for line in f]
    return [r[3] for r in rows if 163 <= int(r[0]) <= 409]


def cctbx_time(n, symbols):
    mi = indices(n)

    def run():
        for h in symbols:
            g = sgtbx.space_group(h)
            g.is_sys_absent(mi)

    reps = max(1, 2000 // n)
    return min(timeit.repeat(run, number=reps, repeat=3)) / reps


def main():
    out = subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    ours = {}
    for b in json.loads(out)["benchmarks"]:
        n = int(b["name"].split("/")[1])
        ours[n] = b["real_time"] / 1000.0  # ms -> s
    symbols = halls()
    assert len(symbols) == 247
    per = {}
    for n in sorted(ours):
        c = cctbx_time(n, symbols)
        per[n] = ours[n] / (247 * n) * 1e9
        print("%6d reflections: ours %9.4f s  cctbx %9.4f s  ratio cctbx/ours %6.2f  ours per setting x reflection %7.2f ns"
              % (n, ours[n], c, c / ours[n], per[n]))
    ns = sorted(per)
    print("growth of the cost per setting x reflection from %d to %d: %.2f" % (ns[0], ns[-1], per[ns[-1]] / per[ns[0]]))


if __name__ == "__main__":
    main()
