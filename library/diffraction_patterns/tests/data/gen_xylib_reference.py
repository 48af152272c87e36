#!/usr/bin/python3
"""Writes the pattern files of the xylib comparison into xylib/, runs
xyconv (Debian's libxy-bin) on each with the file types that read it, and
records once, in xylib/cases.txt, how xylib took each file:

    <file> <xylib type> <our reader> <points xylib gave, or "refused"> <points to skip> <columns>

"points to skip" counts xylib's points at the start that our reader does
not take as points (a first line of numbers is a title to us). "columns" is
"xy" when xylib's x and y are ours, "y" when only its intensities are: its
dbws type reads start, step and end from fixed columns of eight characters,
and takes the range line of our writer (fields of fourteen) as step 0; the
script checks that claim on xylib's output. The files:
  ff_writer.dat      the layout of our free-format writer (the test checks
                     that the writer writes these very bytes)
  ff_keywords.dat    by hand: a title line, comment keywords, a range line
                     with a title after it, intensities in uneven lines
  ff_columns.dat     by hand: a range line in fields of eight with a title
  ff_bank.dat        by hand: a BANK line in place of the range line
  xy_two.xy, xy_three.xy, xy_four.xy
                     free-header column files with 2, 3 and 4 columns
  xy_first_numbers.xy  a free header whose first line holds numbers
  xy_writer.xy       the layout of our XYDATA writer (checked as above)
  examples/rutile/rutile.dat (not copied: read where it stands)

    /usr/bin/python3 gen_xylib_reference.py     (writes into ./xylib/)"""
import os
import shutil
import subprocess
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)
if shutil.which("xyconv") is None:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
RUTILE = os.path.normpath(os.path.join(HERE, "../../../../examples/rutile/rutile.dat"))
f32 = np.float32


def free_writer_file():
    # 45 points from 10 at step 0.05; the counts 1000 + (i*7919) % 9000.
    n = 45
    x_end = f32(f32(10.0) + f32(0.05) * f32(n - 1))
    lines = [" %14.6f %14.6f %14.6f  %s" % (10.0, float(f32(0.05)), float(x_end), "Free-format writer file")]
    counts = [1000 + (i * 7919) % 9000 for i in range(n)]
    for k in range(0, n, 10):
        lines.append("".join("%8d" % c for c in counts[k:k + 10]))
    return "\n".join(lines) + "\n"


def keywords_file():
    counts = [120 + 13 * i + (i * 37) % 11 for i in range(26)]
    rows, k = [], 0
    for width in (7, 5, 9, 5):
        rows.append("  ".join(str(c) for c in counts[k:k + width]))
        k += width
    return ("Hand-written pattern with comment keywords\n"
            "! Legend_X: 2theta (degrees)\n"
            "! Scattering variable: 2theta\n"
            "! TSAMP 295.0\n"
            "   5.00   0.02   5.50  range line title\n" + "\n".join(rows) + "\n")


def columns_file():
    counts = [100 + 3 * i + (i * 17) % 5 for i in range(20)]
    return ("   10.00    0.05   10.95  Range in fields of eight\n" +
            "\n".join(" ".join("%4d" % c for c in counts[k:k + 10]) for k in (0, 10)) + "\n")


def bank_file():
    head = "BANK 1 20 3 CONST".ljust(46) + "1000.0 5.0 0 0"
    counts = [50 + 3 * i for i in range(20)]
    return "TOF bank\n" + head + "\n" + " ".join(str(c) for c in counts[:10]) + "\n" + \
        " ".join(str(c) for c in counts[10:]) + "\n"


def column_file(title, ncol, n=30):
    lines = [title, "! a comment line", "# another one", "  x  y  sigma"]
    for i in range(n):
        x = 20.0 + 0.1 * i
        y = 400.0 + 25.0 * ((i * 5) % 7) + 0.5 * i
        cols = [x, y, np.sqrt(y), y - 3.0][:ncol]
        lines.append(" ".join("%.4f" % c for c in cols))
    return "\n".join(lines) + "\n"


def first_numbers_file():
    return "5.0 10.0 1.0\n" + "\n".join("%.2f %.1f %.3f" % (5.1 + 0.1 * i, 10.0 + i, 1.0 + 0.01 * i)
                                        for i in range(15)) + "\n"


def xydata_writer_file():
    # A constant-step 2theta pattern of 30 points, sigma holding variances.
    n = 30
    x = [f32(f32(20.0) + f32(0.1) * f32(i)) for i in range(n)]
    y = [f32(500.0 + 17 * (i % 11) + 0.25 * i) for i in range(n)]
    sd = [np.sqrt(v) for v in y]  # single precision, as the writer takes it
    lines = ["XYDATA",
             "TITLE Writer XYDATA file",
             "COND: neutrons_cw-2theta-D1B",
             "FILE: xy_writer.xy   Wavelengths: %9.5f%9.5f%9.5f" % (float(f32(1.28)), 0.0, 0.0),
             "TEMP%10.3f%10.3f" % (300.0, 300.0),
             "INTER %8.4f%8.4f%3d%8.5f <- internal multipliers for X, Y-Sigma, Interpol, StepIn"
             % (1.0, 1.0, 2, float(f32(0.1))),
             "! MONITOR & N POINTS %12.2f%8d" % (1000.0, n),
             "! Scatt. Var., Profile Intensity, Standard Deviation ",
             "!     2theta            Y          Sigma "]
    lines += ["%14.5f%14.5f%14.5f" % (float(a), float(b), float(c)) for a, b, c in zip(x, y, sd)]
    return "\n".join(lines) + "\n"


# name, contents (None: the file as it stands), our reader, xylib types, points to skip
CASES = [
    ("ff_writer.dat", free_writer_file(), "free", ("dbws:y", "riet7"), 0),
    ("ff_keywords.dat", keywords_file(), "free", ("dbws", "riet7"), 0),
    ("ff_columns.dat", columns_file(), "free", ("dbws", "riet7"), 0),
    ("ff_bank.dat", bank_file(), "free", ("dbws", "riet7"), 0),
    ("xy_two.xy", column_file("Two columns, free header", 2), "xysigma", ("text",), 0),
    ("xy_three.xy", column_file("Three columns, free header", 3), "xysigma", ("text",), 0),
    ("xy_four.xy", column_file("Four columns, free header", 4), "xysigma", ("text",), 0),
    ("xy_first_numbers.xy", first_numbers_file(), "xysigma", ("text",), 0),
    ("xy_writer.xy", xydata_writer_file(), "xysigma", ("text",), 0),
    ("rutile.dat", None, "xysigma", ("text",), 0),
]


def main():
    os.makedirs("xylib", exist_ok=True)
    rows = []
    for name, contents, reader, types, skip in CASES:
        path = RUTILE if contents is None else os.path.join("xylib", name)
        if contents is not None:
            with open(path, "w") as out:
                out.write(contents)
        for spec in types:
            t, _, columns = spec.partition(":")
            columns = columns or "xy"
            out_name = os.path.join("xylib", "%s.%s.txt" % (name, t))
            run = subprocess.run(["xyconv", "-s", "-t", t, path, out_name], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True)
            if run.returncode != 0:
                if os.path.exists(out_name):
                    os.remove(out_name)
                rows.append("%s %s %s refused %d -" % (name, t, reader, skip))
                continue
            with open(out_name) as f:
                xs = [float(line.split()[0]) for line in f if line.strip() and not line.startswith("#")]
            if columns == "y" and len(set(xs)) != 1:
                sys.exit("%s as %s: xylib's abscissae are no longer all the start" % (name, t))
            rows.append("%s %s %s %d %d %s" % (name, t, reader, len(xs), skip, columns))
    with open(os.path.join("xylib", "cases.txt"), "w") as out:
        out.write("# Generated by gen_xylib_reference.py (xylib %s): how xyconv read each file.\n"
                  % subprocess.run(["xyconv", "-v"], stdout=subprocess.PIPE, text=True).stdout.strip())
        out.write("# file type reader points skip columns\n")
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
