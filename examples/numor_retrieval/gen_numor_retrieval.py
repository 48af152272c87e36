#!/usr/bin/python3
"""Writes the numor-retrieval example job: a small data store of numors in
the ASCII numor layout that library/instruments reads (written by
library/instruments/tests/data/numor_layout.py), a Y8R calibration, the
directives file run.inp, the console answers answers.txt and expected.txt.

  data/store/y8r/000501   a Y8R numor of two frames holding a Debye-Scherrer
                          ring at 2theta = 40 degrees (each cell sees it at
                          the horizontal angle arccos(cos 40 / cos gamma),
                          gamma = atan(z / 1500))
  data/store/y3k/000601-2 Y3K omega scans (32 x 32 pixels, three frames) of a
                          5 x 6 x 7 angstrom orthorhombic cell, a spot at
                          pixel (16, 16) of frame 2 of 000601
  data/y8r.cal            its calibration: efficiency 1, cell 3 of detector 2
                          at 0.5

No real instrument file was at hand: every numor is made here.

  /usr/bin/python3 gen_numor_retrieval.py [OUT]"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "library/instruments/tests/data"))
import numor_layout as nl  # noqa: E402

TWO_THETA0 = 40.0
ZERO_SHIFT = 0.5
FRAMES = [100.0, 100.625]


def y8r_numor():
    counts = []
    for a0 in FRAMES:
        c = [0] * 16384
        for t in range(1, 129):
            a = a0 - 1.25 * (128 - t)
            for cell in range(1, 129):
                z = -150.0 + (cell - 1) * 300.0 / 127.0
                g = math.atan2(z, 1500.0)
                h = math.degrees(math.acos(math.cos(math.radians(TWO_THETA0)) / math.cos(g)))
                v = 10 + int(round(1000.0 * math.exp(-0.5 * ((a - h) / 0.3) ** 2)))
                r = cell if t % 2 == 1 else 129 - cell
                c[(t - 1) * 128 + r - 1] = v
        counts.append(c)
    header = "%-12s%-12s%-12s%s" % ("Y8R", "example", "lcB", "01-Dec-26 10:00:00")
    reals = [2.52, 1000.0, 60.0, 299.5, 299.75, 300.0, 0.0, FRAMES[0], 0.625, 1.25]
    return dict(numor=501, header=header, title="Debye-Scherrer ring at 40 degrees", scan_type="2theta",
                reals=reals, frames=[[0.5, 1000.0, 60.0, a] for a in FRAMES], counts=counts)


def y3k_numor(numor):
    frames, counts = [], []
    for f, om in enumerate([19.5, 20.0, 20.5], start=1):
        frames.append([1.0, 50000.0, 800.0, 0.0, om])
        counts.append([1000 if (numor == 601 and f == 2 and i == 15 * 32 + 16) else 3 for i in range(1, 1025)])
    header = "%-12s%-10s%s" % ("Y3K", "example", "01-Dec-26")
    ub = [0.2, 0.0, 0.0, 0.0, 1.0 / 6.0, 0.0, 0.0, 0.0, 1.0 / 7.0]
    reals = [1.18, 50000.0, 2.0, 4.0, 4.1, 4.2, 0.0, 1.5, 19.5, 0.5, 1.0, 0.0, 0.0, 0.0, 0.1, 0.1, 0.1,
             40.0, 20.0, 0.0, 0.0] + ub
    return dict(numor=numor, header=header, title="orthorhombic test crystal %d" % numor, scan_type="omega",
                reals=reals, frames=frames, counts=counts)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    data = os.path.join(out, "data")
    for d in ("store/y8r", "store/y3k"):
        os.makedirs(os.path.join(data, d), exist_ok=True)
    nl.write_numor(os.path.join(data, "store/y8r/000501"), y8r_numor())
    for n in (601, 602):
        nl.write_numor(os.path.join(data, "store/y3k/%06d" % n), y3k_numor(n))
    eff = {2: [1.0, 1.0, 0.5] + [1.0] * 125}
    nl.write_lines(os.path.join(data, "y8r.cal"),
                   nl.calibration_lines("Y8R", [-1.25 * (128 - t) for t in range(1, 129)], eff, 128))
    nl.write_lines(os.path.join(data, "run.inp"), [
        "-ins y8r -num 501 -dir store/y8r &",
        "   -cal y8r.cal -zer %.2f -cod ring -fmt 1" % ZERO_SHIFT,
        "-ins y3k -num 601 602 -dir store/y3k -cod grid",
        "-ins y3k -num 601 602 -dir store/y3k -inf",
    ])
    # A range well inside the one the two scans cover, and 8 x 8 x 8 divisions.
    nl.write_lines(os.path.join(data, "answers.txt"), ["0.5 -0.15 -0.3", "3.0 0.1 0.3", "8 8 8", ""])
    nl.write_lines(os.path.join(data, "expected.txt"), [
        "peak %.4f" % (TWO_THETA0 + ZERO_SHIFT),
        "image_points 256",
        "grid 8 8 8",
        "grid_file Z_hkl_000601_000602.bin",
        "info_lines 2",
    ])


if __name__ == "__main__":
    main()
