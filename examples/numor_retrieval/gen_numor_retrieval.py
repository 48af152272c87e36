#!/usr/bin/python3
"""Writes the numor-retrieval example job: a small data store of numors in
the ASCII numor layout that library/instruments reads (written by
library/instruments/tests/data/numor_layout.py), a Y8R calibration, the
directives file run.inp, the console answers answers.txt and expected.txt.

  data/store/y8r/000501   a Y8R numor of two frames holding a Debye-Scherrer
                          ring at 2theta = 40 degrees (each cell sees it at
                          the horizontal angle arccos(cos 40 / cos gamma),
                          gamma = atan(z / 1500))
  data/store/y74/000701.Z, 000702.Z
                          Y74 omega scans (256 x 640 pixels, three frames
                          each), compressed by compress(1) as the instrument's
                          store keeps them; a monoclinic cell built by cctbx
                          (UB = U B, B the transposed fractionalization
                          matrix of uctbx.unit_cell), the reflection (1 2 1)
                          in bisecting position at the middle frame of
                          000701, its spot on the pixel whose scattering
                          vector lies nearest UB h
  data/store/y3k/000601-2 Y3K omega scans (32 x 32 pixels, three frames) of a
                          5 x 6 x 7 angstrom orthorhombic cell, for the
                          information listing
  data/y8r.cal            its calibration: efficiency 1, cell 3 of detector 2
                          at 0.5
  data/store/y5r/000801-2 Y5R numors of rutile, TiO2: a banana of 1400 cells
                          0.1 degrees apart in two positions (10.00 and 10.05
                          degrees), counted from the anisotropic rutile model of
                          examples/rutile/data/aniso/gen_rutile_aniso.py (the
                          expected counts at monitor 100000 and efficiency 1),
                          Poisson counts from a fixed seed
  data/y5r.cal            their calibration: efficiencies 0.9 to 1.1, cell 700
                          inactive
  data/rutile_numors.pcr, data/rutile_truth.txt
                          the control file that refines the added pattern
                          (that of the rutile model) and its truth

No real instrument file was at hand: every numor is made here.

  /usr/bin/python3 gen_numor_retrieval.py [OUT]"""
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "library/instruments/tests/data"))
import numor_layout as nl  # noqa: E402
import gen_geometry_reference as geo  # noqa: E402  (the detector's six steps, written from the notes)
sys.path.insert(0, os.path.join(ROOT, "examples/rutile/data/aniso"))
import gen_rutile_aniso as rutile  # noqa: E402  (the rutile model, its control file and truth)
import numpy as np  # noqa: E402
from cctbx import uctbx  # noqa: E402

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


CELL = (5.1, 6.3, 7.2, 90.0, 101.5, 90.0)
HKL = (1, 2, 1)
WAVE_Y74 = 1.18
# The Y74 detector as Pul_Varo sets it: 760 mm, pixels of 1.56 mm (vertical,
# 256 of them) and 2.5 mm (horizontal, 640), a flat detector (type 3).
Y74_GEOMETRY = (760.0, 1.56, 2.5, 256, 640, 0.0, 0.0, 0.0, 3)


def y74_setting():
    """UB, the bisecting angles of HKL, and the pixel of the spot."""
    b = np.array(uctbx.unit_cell(CELL).fractionalization_matrix()).reshape(3, 3).T
    ub = geo.axis_rotation((1.0, 1.0, 2.0), 25.0) @ b
    z = ub @ np.array(HKL, float)
    length = np.linalg.norm(z)
    theta = math.degrees(math.asin(WAVE_Y74 * length / 2))
    angles = (2 * theta, theta, math.degrees(math.asin(z[2] / length)), math.degrees(math.atan2(z[1], z[0])))
    best = None
    for p1 in range(120, 138):
        for p2 in range(312, 330):
            d = np.linalg.norm(geo.pixel_z1(p1, p2, angles, Y74_GEOMETRY, WAVE_Y74) - z)
            if best is None or d < best[0]:
                best = (d, p1, p2)
    return ub, angles, best[1], best[2]


def y74_numor(numor, ub, angles, spot):
    gamma, theta, chi, phi = angles
    n1, n2 = Y74_GEOMETRY[3], Y74_GEOMETRY[4]
    frames, counts = [], []
    for f, om in enumerate([theta - 0.4, theta, theta + 0.4], start=1):
        frames.append([1.0, 50000.0, 800.0, 0.0, om])
        c = [3] * (n1 * n2)
        if numor == 701 and f == 2:
            c[(spot[1] - 1) * n1 + spot[0] - 1] = 1000  # pixel (p1, p2): p1 runs fastest
        counts.append(c)
    header = "%-12s%-10s%s" % ("Y74", "example", "01-Dec-26")
    reals = [WAVE_Y74, 50000.0, 2.0, 4.0, 4.1, 4.2, 0.0, 1.5, theta - 0.4, 0.4, 1.0, 0.0, 0.0, 0.0, 0.1, 0.1, 0.1,
             gamma, theta, chi, phi] + [float(v) for v in ub.reshape(9)]
    return dict(numor=numor, header=header, title="monoclinic test crystal %d" % numor, scan_type="omega",
                reals=reals, frames=frames, counts=counts)


RUTILE_CELLS = 1400
RUTILE_POSITIONS = (10.0, 10.05)
RUTILE_MONITOR = 100000.0
RUTILE_DEAD_CELL = 700


def y5r_rutile():
    """Two Y5R numors of rutile and the efficiencies of their cells."""
    rng = np.random.default_rng(801)
    eff = np.round(0.9 + 0.2 * rng.random(RUTILE_CELLS), 4)  # as the calibration file writes them
    eff[RUTILE_DEAD_CELL - 1] = -1.0
    live = np.clip(eff, 0.0, None)
    numors = []
    for numor, monitors in ((801, (99500.0, 100800.0)), (802, (100300.0, 99200.0))):
        frames, counts = [], []
        for a, m in zip(RUTILE_POSITIONS, monitors):
            x = a + 0.1 * np.arange(RUTILE_CELLS)
            frames.append([0.5, m, 60.0, a])
            counts.append([int(c) for c in rng.poisson(rutile.model(x) * live * m / RUTILE_MONITOR)])
        header = "%-12s%-12s%-12s%s" % ("Y5R", "example", "lcR", "02-Dec-26 08:00:00")
        reals = [rutile.LAMBDA, monitors[0], 60.0, 299.5, 299.75, 300.0, 0.0, RUTILE_POSITIONS[0], 0.05, 0.05]
        numors.append(dict(numor=numor, header=header, title="Rutile TiO2, two positions", scan_type="2theta",
                           reals=reals, frames=frames, counts=counts))
    return numors, eff


def rutile_truth():
    """The truth of the rutile model. The two numors are counted at twice the
    example's monitor, so the added pattern's sigmas are a factor sqrt(2)
    smaller, and the small differences between the model's textbook formulas
    and the refinement's (1 to 2 sigma on counts without noise) weigh more:
    every bound in sigmas is at least 4."""
    rows = []
    for l in rutile.files()["truth.txt"].splitlines():
        if l.startswith("#"):
            continue
        w = l.split()
        if len(w) == 4 and w[3] != "0" and int(w[3]) < 4:
            l = l[:l.rindex(w[3])] + "4"
        rows.append(l)
    return ["# The truth of the pattern Pul_Varo adds from the rutile numors (gen_numor_retrieval.py, the",
            "# model of gen_rutile_aniso.py): listing name, value, tolerance, the largest deviation in sigmas",
            "# (0: the tolerance alone); the job's cycle limit."] + rows


def write_compressed(path, rec):
    """The numor's text through compress(1), which writes neither name nor
    date into its output: the same bytes on every run."""
    plain = "".join(line + "\n" for line in nl.numor_lines(rec)).encode()
    packed = subprocess.run(["compress", "-c"], input=plain, stdout=subprocess.PIPE, check=True).stdout
    with open(path, "wb") as f:
        f.write(packed)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    data = os.path.join(out, "data")
    for d in ("store/y8r", "store/y3k", "store/y74", "store/y5r"):
        os.makedirs(os.path.join(data, d), exist_ok=True)
    ub, angles, p1, p2 = y74_setting()
    for n in (701, 702):
        write_compressed(os.path.join(data, "store/y74/%06d.Z" % n), y74_numor(n, ub, angles, (p1, p2)))
    nl.write_numor(os.path.join(data, "store/y8r/000501"), y8r_numor())
    for n in (601, 602):
        nl.write_numor(os.path.join(data, "store/y3k/%06d" % n), y3k_numor(n))
    numors, cells = y5r_rutile()
    for rec in numors:
        nl.write_numor(os.path.join(data, "store/y5r/%06d" % rec["numor"]), rec)
    nl.write_lines(os.path.join(data, "y5r.cal"),
                   nl.calibration_lines("Y5R", [0.1 * k for k in range(RUTILE_CELLS)],
                                        {k + 1: [cells[k]] for k in range(RUTILE_CELLS)}, 1))
    with open(os.path.join(data, "rutile_numors.pcr"), "w", newline="\n") as f:
        f.write(rutile.control_file())
    nl.write_lines(os.path.join(data, "rutile_truth.txt"), rutile_truth())
    eff = {2: [1.0, 1.0, 0.5] + [1.0] * 125}
    nl.write_lines(os.path.join(data, "y8r.cal"),
                   nl.calibration_lines("Y8R", [-1.25 * (128 - t) for t in range(1, 129)], eff, 128))
    nl.write_lines(os.path.join(data, "run.inp"), [
        "-ins y8r -num 501 -dir store/y8r &",
        "   -cal y8r.cal -zer %.2f -cod ring -fmt 1" % ZERO_SHIFT,
        "-ins y74 -num 701 702 -dir store/y74 -cod grid",
        # The zero shift of the first command carries over: set back to 0.
        "-ins y5r -num 801 802 -dir store/y5r -cal y5r.cal -nor %.0f -add -zer 0 -cod rutile -fmt 1" % RUTILE_MONITOR,
        "-ins y3k -num 601 602 -dir store/y3k -inf",
    ])
    # A range about the reflection, well inside the one the two scans cover,
    # and 10 x 10 x 10 divisions.
    lo = [h - 0.5 for h in HKL]
    hi = [h + 0.5 for h in HKL]
    nl.write_lines(os.path.join(data, "answers.txt"),
                   ["%g %g %g" % tuple(lo), "%g %g %g" % tuple(hi), "10 10 10", ""])
    rec = uctbx.unit_cell(CELL).reciprocal().parameters()
    nl.write_lines(os.path.join(data, "expected.txt"), [
        "peak %.4f" % (TWO_THETA0 + ZERO_SHIFT),
        "image_points 256",
        "grid 10 10 10",
        "grid_file Z_hkl_000701_000702.bin",
        "grid_low %g %g %g" % tuple(lo),
        "grid_high %g %g %g" % tuple(hi),
        "spot_hkl %d %d %d" % HKL,
        "astar %.5f" % (100.0 * rec[0]),
        "info_lines 2",
        "powder_file rutile_0001.xys",
        # two positions of every cell from 10 degrees, less the dead cell's two
        "powder_points %d" % (2 * RUTILE_CELLS - 2),
        "files_written 4 of 4",
    ])


if __name__ == "__main__":
    main()
