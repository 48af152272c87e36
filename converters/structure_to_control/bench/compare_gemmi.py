#!/usr/bin/python3
"""Runs the big-CIF benchmark program and times gemmi's parse of the same
files in the same run; prints one row per file: our readers after one parse,
after four (dc5a64e2's sequence) and five (the sequence one parse replaced),
the whole import, gemmi.cif.read, and the ratios of one parse to five and of
the import to gemmi. Both sides are processor time of the process (gemmi's
the best of three reads, time.process_time), which a busy machine disturbs
less than wall time.

    /usr/bin/python3 compare_gemmi.py <path to cif_import_bench> <folder>

The folder holds big_refln.cif, big_short.cif and big_row.cif
(gen_big_cif.py refln|short|row 64 <folder>/big_<kind>.cif). gemmi reads the
whole file into its document; our readers load the lines, parse, and build
the cell, the group, the atoms, the radiation, the group symbols and the list
of unused items."""
import json
import os
import subprocess
import sys
import time

try:
    import gemmi
except ImportError:
    sys.exit(77)

KINDS = ["refln", "short", "row"]


def ours(binary, folder):
    env = dict(os.environ, BIG_CIF_DIR=folder)
    out = subprocess.run([binary, "--benchmark_format=json"], check=True, env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        name = b["name"].split("/iterations")[0]
        times[name] = b["cpu_time"] * scale
    return times


def gemmi_time(path):
    best = None
    for _ in range(3):
        t0 = time.process_time()
        gemmi.cif.read(path)
        t = time.process_time() - t0
        best = t if best is None else min(best, t)
    return best


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    binary, folder = sys.argv[1], sys.argv[2]
    t = ours(binary, folder)
    print("%-6s %9s %9s %9s %9s %9s %8s %8s" % ("file", "1 parse", "4 parses", "5 parses", "import", "gemmi",
                                                "1/5", "imp/gem"))
    for k, kind in enumerate(KINDS):
        path = os.path.join(folder, "big_%s.cif" % kind)
        one, four, five = (t["Readers/file:%d/parses:%d" % (k, n)] for n in (1, 4, 5))
        imp, g = t["Import/file:%d" % k], gemmi_time(path)
        print("%-6s %8.3fs %8.3fs %8.3fs %8.3fs %8.3fs %8.3f %8.3f" % (kind, one, four, five, imp, g, one / five,
                                                                      imp / g))


main()
