#!/usr/bin/python3
"""The data-reduction example: an invented structure in P 21/c measured on a
four-circle diffractometer (layout 4: numor, h k l, I, sigma, two-theta,
omega, chi, phi), redundancy about 4, a few absences and one group with a
discordant measurement. cctbx gives F^2 and the R-internal of the data
(merge_equivalents, gaussian, after the absences are removed).

  make_example.py          writes coso4.col, expected/r_internal.txt and
                           refine/truth.txt (the sites for zq2k's check)
  make_example.py --check  compares them with the committed ones
"""
import io
import math
import os
import sys

import numpy as np
from cctbx import crystal, miller, sgtbx, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
CELL = (5.81, 7.34, 9.02, 90.0, 104.3, 90.0)
WAVE = 0.8302
SYMBOL = "P 1 21/c 1"
# Invented sites (fractional), isotropic B.
SITES = [("Co1", "Co", (0.0, 0.0, 0.0), 0.45), ("S1", "S", (0.2512, 0.1783, 0.3121), 0.52),
         ("O1", "O", (0.1210, 0.0350, 0.3980), 0.80), ("O2", "O", (0.4370, 0.1280, 0.2530), 0.85),
         ("O3", "O", (0.3330, 0.3150, 0.4100), 0.90), ("O4", "O", (0.1020, 0.2300, 0.1650), 0.78)]


def truth(scale):
    """The truth of the refinement of coso4.int for check_refinement: listing
    name, value, tolerance, largest deviation in sigmas (0: the tolerance
    alone). Co1 sits on the centre of symmetry (occupancy 0.5 in the control
    file) and is not refined. The 39 reflections below 50 were raised to 50
    with sigmas of 1 to 3, some 25 sigma from the truth: refine/coso4.pcr
    refines with unit weights (Iwg 1), under which they weigh no more than
    any other reflection."""
    out = io.StringIO()
    out.write("# The truth of coso4.int (make_example.py): listing name, value, tolerance,\n"
              "# the largest deviation in sigmas (0: the tolerance alone); the job's cycle limit.\n"
              "NCY 20\nPROFILE none\n")
    out.write("%-18s %12.6f %10.4f %3d\n" % ("Scale1", scale, 0.1 * scale, 0))
    for label, el, xyz, b in SITES:
        if label != "Co1":
            for axis, x in zip("XYZ", xyz):
                out.write("%-18s %12.6f %10.4f %3d\n" % ("%s_%s" % (axis, label), x, 0.005, 3))
    for label, el, xyz, b in SITES:
        out.write("%-18s %12.6f %10.4f %3d\n" % ("Biso_%s" % label, b, 0.4, 0))
    return out.getvalue()


def main():
    check = "--check" in sys.argv
    rng = np.random.default_rng(51113)
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol=SYMBOL)
    scat = flex.xray_scatterer()
    for label, el, xyz, b in SITES:
        scat.append(xray.scatterer(label=label, site=xyz, b=b, scattering_type=el))
    xs = xray.structure(crystal_symmetry=cs, scatterers=scat)
    fc = xs.structure_factors(d_min=1.1, algorithm="direct").f_calc()
    i_true = fc.intensities()
    scale = 20000.0 / flex.max(i_true.data())
    ops = [np.array(op.r().as_rational().as_float()).reshape(3, 3) for op in cs.space_group().all_ops()]
    uc = cs.unit_cell()
    rows = []
    for h, i in zip(i_true.indices(), i_true.data()):
        i = max(i * scale, 50.0)
        for _ in range(4):
            r = ops[int(rng.integers(len(ops)))]
            hr = tuple(int(round(x)) for x in np.array(h) @ r)
            if rng.random() < 0.5:
                hr = tuple(-x for x in hr)
            sig = round(max(rng.uniform(0.02, 0.06) * i, 1.0), 2)
            rows.append([hr, round(max(i + rng.normal(0, sig), 1.0), 2), sig])
    # One discordant measurement (a dubious group) and a few absences.
    rows[40][1] = round(rows[40][1] * 1.8, 2)
    for h in [(0, 1, 0), (0, 3, 0), (1, 0, 1), (2, 0, -3), (0, 5, 0)]:
        rows.append([h, 4.0, 2.0])
    order = rng.permutation(len(rows))
    rows = [rows[k] for k in order]
    col = io.StringIO()
    for n, (h, inten, sig) in enumerate(rows, 1):
        d = uc.d(h)
        theta = math.degrees(math.asin(WAVE / (2 * d)))
        chi = rng.uniform(-90, 90)
        phi = rng.uniform(-180, 180)
        col.write("%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f\n" %
                  (1000 + n, h[0], h[1], h[2], inten, sig, 2 * theta, theta, chi, phi))
    ma = miller.array(miller.set(cs, flex.miller_index([r[0] for r in rows]), anomalous_flag=False),
                      data=flex.double([r[1] for r in rows]), sigmas=flex.double([r[2] for r in rows]))
    present = ma.select(~ma.sys_absent_flags().data())
    r_int = 100 * present.merge_equivalents(algorithm="gaussian").r_int()
    files = {"coso4.col": col.getvalue(), "expected/r_internal.txt": "%.2f\n" % r_int,
             "refine/truth.txt": truth(scale)}
    bad = 0
    for name, text in files.items():
        path = os.path.join(HERE, name)
        if check:
            with open(path) as f:
                if f.read() != text:
                    print("differs:", name)
                    bad = 1
        else:
            with open(path, "w") as f:
                f.write(text)
    return bad


if __name__ == "__main__":
    sys.exit(main())
