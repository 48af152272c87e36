#!/usr/bin/python3
"""Writes cw_fit.txt: a simulated constant-wavelength X-ray pattern of CsCl
(Pm-3m, a = 4.123 A, Cs at 0,0,0 and Cl at 1/2,1/2,1/2, Biso 1.0 and 1.2)
for the end-to-end refinement test.

F^2 from cctbx (structure_factors, algorithm "direct"), multiplicities from
cctbx; pseudo-Voigt peaks (eta 0.45) with Caglioti widths, the Lorentz-
polarisation factor (1 + Cthm cos^2 2theta) / (2 sin^2 theta cos theta) with
Cthm 0.8, a background B0 + B1 (2theta/40 - 1), Poisson noise from a fixed
seed. Lines: "lambda a scale zero U V W eta B0 B1", two lines "symbol x y z
Biso a1 b1 a2 b2 a3 b3 a4 b4 c" (the atoms, with their it1992 form-factor
coefficients), "nref", nref lines "h k l multiplicity F^2", "npts", npts
lines "2theta counts"."""
import math
import os

import numpy as np
from cctbx import crystal, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

HERE = os.path.dirname(os.path.abspath(__file__))
LAMBDA, A = 1.5406, 4.123
SCALE, ZERO, U, V, W, ETA, B0, B1 = 2.0e-3, 0.0, 0.08, -0.04, 0.05, 0.45, 150.0, -40.0
CTHM = 0.8
T0, STEP, T1 = 12.0, 0.02, 58.0


def main():
    cs = crystal.symmetry(unit_cell=(A, A, A, 90, 90, 90), space_group_symbol="P m -3 m")
    xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer([
        xray.scatterer(label="Cs", site=(0, 0, 0), b=1.0, scattering_type="Cs"),
        xray.scatterer(label="Cl", site=(0.5, 0.5, 0.5), b=1.2, scattering_type="Cl")]))
    xs.scattering_type_registry(table="it1992")  # the form factors written below
    dmin = LAMBDA / (2 * math.sin(math.radians(T1 / 2 + 1)))
    ms = cs.build_miller_set(anomalous_flag=False, d_min=dmin)
    f2 = xs.structure_factors(d_min=dmin, algorithm="direct").f_calc().as_intensity_array()
    mult = ms.multiplicities()
    refl = []
    for (hkl, I), (_, m) in zip(f2, mult):
        refl.append((hkl, m, I))
    x = np.arange(T0, T1 + 1e-9, STEP)
    y = B0 + B1 * (x / 40.0 - 1.0)
    for hkl, m, I in refl:
        s = math.sqrt(sum(h * h for h in hkl)) / A
        th = math.asin(LAMBDA * s / 2)
        tth = math.degrees(2 * th) + ZERO
        t = math.tan(th)
        H = math.sqrt(U * t * t + V * t + W)
        lp = (1 + CTHM * math.cos(2 * th) ** 2) / (2 * math.sin(th) ** 2 * math.cos(th))
        q = ((x - tth) / H) ** 2
        pv = ETA * 0.63661975 / (1 + 4 * q) + (1 - ETA) * 0.93943727 * np.exp(-2.7725887 * q)
        y += SCALE * m * lp * I * pv / H
    rng = np.random.default_rng(20261219)
    counts = rng.poisson(y).astype(float)
    with open(os.path.join(HERE, "cw_fit.txt"), "w") as f:
        f.write("%.5f %.5f %.6g %.5f %.5f %.5f %.5f %.4f %.3f %.3f\n" % (LAMBDA, A, SCALE, ZERO, U, V, W, ETA, B0, B1))
        for sym, site, b in (("Cs", (0, 0, 0), 1.0), ("Cl", (0.5, 0.5, 0.5), 1.2)):
            g = xray_scattering.it1992(sym).fetch()
            ab = " ".join("%.6f %.6f" % (a, bb) for a, bb in zip(g.array_of_a(), g.array_of_b()))
            f.write("%s %g %g %g %g %s %.6f\n" % (sym, site[0], site[1], site[2], b, ab, g.c()))
        f.write("%d\n" % len(refl))
        for hkl, m, I in refl:
            f.write("%d %d %d %d %.6f\n" % (hkl[0], hkl[1], hkl[2], m, I))
        f.write("%d\n" % len(x))
        for a, c in zip(x, counts):
            f.write("%.4f %.0f\n" % (a, c))


if __name__ == "__main__":
    main()
