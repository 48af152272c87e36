#!/usr/bin/python3
"""The time-of-flight example's pattern in GSAS files as Mantid's SaveGSS
writes them for ISIS and SNS (a title padded to 80 columns, the parameter
file, comment and monitor lines, CR LF line ends), each beside the same
points in the job's own XYDATA layout:

  tof_rutile_slog.gss   the pattern taken at the times of a logarithmic
                        binning, SLOG 3500 ... 0.001, ESD data (five
                        intensity, deviation pairs a line in fields of 8
                        columns, the last line short), and
  tof_rutile_slog.dat   the same points with their times, as the refinement
                        program's XYDATA.

In an SLOG bank point i (from 1) lies at BCOEF1 (1 + BCOEF3)^(i-1): BCOEF1
the first time, BCOEF2 the last, BCOEF3 the ratio dt/t of every bin (GSAS
manual, the BANK record). Each SLOG point takes the counts and deviation of
the job's point nearest to its time. The times are written as the single
precision numbers the readers hold, in four decimals (finer than half
their spacing), so that the two files give the refinement the same points.

    gen_gsas_banks.py [--check]
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
JOB = os.path.join(HERE, "..", "..", "tof_rutile.dat")
RATIO = 0.001

HEAD = ["Rutile TiO2, neutron time of flight, bank at 2theta 150 degrees, simulated",
        "Instrument parameter file: tof_rutile.prm",
        "# Total flight path 12.000m, tth 150deg, DIFC 5000.0",
        "# Data for spectrum :1",
        "Monitor: 123456"]


def job_points():
    t, y, s = [], [], []
    with open(JOB) as f:
        for line in f:
            w = line.split()
            if len(w) == 3 and w[0][0].isdigit():
                t.append(float(w[0]))
                y.append(w[1])
                s.append(w[2])
    return t, y, s


def gss(bank, pairs):
    lines = [h.ljust(80) for h in HEAD] + [bank]
    for k in range(0, len(pairs), 5):
        lines.append("".join("%8s%8s" % p for p in pairs[k:k + 5]).ljust(80))
    return "\r\n".join(lines) + "\r\n"


def files():
    t, y, s = job_points()
    out = {}
    # The logarithmic times up to the job's last one.
    m = int(math.floor(math.log(t[-1] / t[0]) / math.log1p(RATIO))) + 1
    ts = np.float32(t[0] * (1.0 + RATIO) ** np.arange(m, dtype=np.float64))
    step = t[1] - t[0]
    near = [int(round((float(v) - t[0]) / step)) for v in ts]
    pairs = [(y[k], s[k]) for k in near]
    out["tof_rutile_slog.gss"] = gss("BANK 1 %d %d SLOG %.1f %.3f %.4f 0 ESD" % (m, (m + 4) // 5, t[0], ts[-1], RATIO),
                                     pairs)
    dat = ["XYDATA", "TITLE Rutile TiO2, the example's pattern at the times of a logarithmic binning",
           "COMM  the counts of the job's point nearest to each time", "COMM  columns: TOF (microseconds), counts, sigma",
           "COMM  written by gen_gsas_banks.py", "COMM", "COMM"]
    dat += ["%14.4f %9s %9s" % (float(v), a, b) for v, (a, b) in zip(ts, pairs)]
    out["tof_rutile_slog.dat"] = "\n".join(dat) + "\n"
    return out


def main():
    check = "--check" in sys.argv[1:]
    bad = []
    for name, text in files().items():
        path = os.path.join(HERE, name)
        if check:
            with open(path, newline="") as f:
                if f.read() != text:
                    bad.append(name)
        else:
            with open(path, "w", newline="") as f:
                f.write(text)
    if bad:
        sys.exit("differ from the script: " + ", ".join(bad))


if __name__ == "__main__":
    main()
