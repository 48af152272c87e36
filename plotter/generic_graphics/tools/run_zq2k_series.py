#!/usr/bin/python3
"""Runs the shipped rutile example as a three-file sequential series with
the refinement program (zq2k seq rutile scan 1 3 Y N N N N, the form its own
series test plays, with the same three noisy copies of rutile.dat), keeps
the job's summary as tests/data/rutile_series.seq, and writes
tests/data/rutile_series_values.txt: for every block and quantity the value
and its sigma, read from the words at the summary's offsets by numpy.

Run: /usr/bin/python3 tools/run_zq2k_series.py <build>/programs/zq2k/zq2k   (from the folder)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..")
DATA = os.path.join(HERE, "..", "tests", "data")


def noisy_copies(folder):
    with open(os.path.join(folder, "rutile.dat")) as f:
        lines = f.read().split("\n")
    for k in (1, 2, 3):
        step, out = 0, []
        for line in lines:
            m = re.match(r"^( +[0-9.]+ +)([0-9]+)( .*)$", line)
            if m:
                step = (step + k + 1) % 7
                out.append(m.group(1) + str(int(m.group(2)) + step - 3) + m.group(3))
            else:
                out.append(line)
        with open(os.path.join(folder, "scan%d.dat" % k), "w") as f:
            f.write("\n".join(out))


def values(lines):
    starts = [i for i, l in enumerate(lines) if l.strip().lower().startswith("new_ref")]
    first = lines[starts[0]:]
    numpar = int(next(l.split()[1] for l in first if l.split()[0] == "NUMPAR"))
    nphase = int(next(l.split()[1] for l in first if l.split()[0] == "NPHASE"))
    out = []
    for j, s in enumerate(starts, 1):
        w = lines[s + 4].split()
        out.append((j, 1, np.float32(w[1] if w[2] == "0.0000" else w[2]), np.float32(0)))
        out.append((j, 2, np.float32(lines[s + 5].split()[1]), np.float32(0)))
        for r in range(3, 6):
            w = lines[s + r + 3].split()
            out.append((j, r, np.float32(w[2]), np.float32(w[3])))
        for r in range(6, numpar + 6):
            w = lines[s + 3 * nphase + r].split()
            out.append((j, r, np.float32(w[2]), np.float32(w[3])))
    return numpar, out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as d:
        for name in ("rutile.pcr", "rutile.dat"):
            shutil.copy(os.path.join(ROOT, "examples", "rutile", name), d)
        noisy_copies(d)
        subprocess.run([sys.argv[1], "seq", "rutile", "scan", "1", "3", "Y", "N", "N", "N", "N"], cwd=d, check=True,
                       stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(d, "rutile.seq"), os.path.join(DATA, "rutile_series.seq"))
    with open(os.path.join(DATA, "rutile_series.seq")) as f:
        lines = f.read().split("\n")
    numpar, table = values(lines)
    with open(os.path.join(DATA, "rutile_series_values.txt"), "w") as f:
        f.write("# NUMPAR %d; block quantity value sigma, by numpy as float32 (tools/run_zq2k_series.py)\n" % numpar)
        for j, r, v, e in table:
            f.write("%d %d %r %r\n" % (j, r, float(v), float(e)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
