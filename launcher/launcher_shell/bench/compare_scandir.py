#!/usr/bin/python3
"""Makes directories of 10^2, 10^3 and 10^4 files (every type's extension in
turn, mixed with other names), runs the benchmark program on them, and
counts in the same run the same 37 extensions with os.scandir (regular
files only, the extension after the last dot, case kept). Prints the time
per directory entry of each and their ratio, and fails when the launcher's
time per entry grows more than 2x from 10^2 to 10^4 files or when it is
slower than os.scandir on the largest directory.

  /usr/bin/python3 launcher/launcher_shell/bench/compare_scandir.py <launcher_bench>
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import timeit

TYPES = ["atm", "bac", "bsr", "bvs", "cfl", "cif", "mcif", "col", "cor", "dat", "dic", "xys", "dis", "flts",
         "fou", "fsq", "kvs", "hkl", "inp", "int", "irf", "mic", "mrg", "out", "pcr", "pks", "prf", "red",
         "rej", "sat", "shp", "smb", "sub", "sum", "sup", "sym", "tpcr"]
OTHER = ["log", "png", "", "bak", "xy"]
SIZES = (100, 1000, 10000)


def make(top, n):
    d = os.path.join(top, "files_%d" % n)
    os.makedirs(d)
    for i in range(n):
        ext = TYPES[(i // 2) % 37] if i % 2 == 0 else OTHER[(i // 2) % 5]
        with open(os.path.join(d, "job%d%s%s" % (i, "." if ext else "", ext)), "w") as f:
            f.write("x")
    return d


def count(d):
    index = {t: k for k, t in enumerate(TYPES)}
    counts = [0] * 37
    with os.scandir(d) as it:
        for e in it:
            if not e.is_file():
                continue
            dot = e.name.rfind(".")
            if dot < 0:
                continue
            k = index.get(e.name[dot + 1:])
            if k is not None:
                counts[k] += 1
    return [c >= 1 for c in counts]


def main():
    bench = sys.argv[1]
    top = tempfile.mkdtemp(prefix="launcher_bench_")
    try:
        dirs = {n: make(top, n) for n in SIZES}
        env = dict(os.environ, LAUNCHER_BENCH_DIR=top)
        out = subprocess.run([bench, "--benchmark_format=json"], env=env, capture_output=True, check=True,
                             text=True).stdout
        ours = {b["name"]: b["real_time"] for b in json.loads(out)["benchmarks"]}  # microseconds
        print("%-7s %12s %12s %12s %12s %7s" % ("files", "ours us", "scandir us", "ours ns/e", "scandir ns/e",
                                                "ratio"))
        per_entry = {}
        ratio = {}
        for n in SIZES:
            d = dirs[n]
            reps = max(3, int(2e5 / n))
            t_py = min(timeit.repeat(lambda: count(d), number=reps, repeat=5)) / reps * 1e6
            t = ours["BM_Update_File_Menu/%d" % n]
            per_entry[n] = t * 1e3 / n
            ratio[n] = t / t_py
            print("%-7d %12.1f %12.1f %12.1f %12.1f %7.2f" % (n, t, t_py, t * 1e3 / n, t_py * 1e3 / n, t / t_py))
        growth = per_entry[SIZES[-1]] / per_entry[SIZES[0]]
        print("time per entry from %d to %d files: x%.2f (at most x2)" % (SIZES[0], SIZES[-1], growth))
        ok = growth <= 2 and ratio[SIZES[-1]] <= 1
        print("target met" if ok else "target missed")
        return 0 if ok else 1
    finally:
        shutil.rmtree(top)


if __name__ == "__main__":
    sys.exit(main())
