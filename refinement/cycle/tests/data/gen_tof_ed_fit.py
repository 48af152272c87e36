#!/usr/bin/python3
"""Writes tof_fit.txt and ed_fit.txt: simulated time-of-flight and energy-
dispersive neutron/X-ray patterns of CsCl (Pm-3m, a = 4.123 A, Cs at 0,0,0
and Cl at 1/2,1/2,1/2, Biso 1.0 and 1.2) for the end-to-end refinement
tests of those pattern kinds.

F^2 from cctbx (structure_factors, algorithm "direct"; neutron scattering
lengths for the time-of-flight bank, it1992 X-ray form factors for the
energy-dispersive one), multiplicities from cctbx.

Time of flight: T = Zero + Dtt1 d + Dtt2 d^2; back-to-back exponentials
(rise alpha = a0 + a1/d, decay beta = b0 + b1/d^4) convolved with a
Gaussian of variance Sig0 + Sig1 d^2 + Sig2 d^4, in closed form through
scipy.special.erfc (its scaled form erfcx where exp() would overflow); the
intensity scale * multiplicity * d^4 * F^2.

Energy dispersive: E = Zero + Dtt1 s + Dtt2 s^2 (s = 1/d); Gaussians of
squared FWHM Sig0 + Sig1 E0 + Sig2 E0^2 (E0 = Dtt1 s); the intensity
scale * multiplicity * d^2 * F^2 (the factor the test gives every
reflection).

Both: a background B0 + B1 x/x_mid, Poisson noise from a fixed seed.
Lines of each file: the parameter line, "nref", nref lines "h k l
multiplicity F^2", "npts", npts lines "x counts". With --check the files
are compared with what the script makes now (exit status 1 on a difference,
77 when a module is missing).
"""
import math
import os
import sys

try:
    import numpy as np
    from cctbx import crystal, xray
    from cctbx.array_family import flex
    from scipy.special import erfc, erfcx
except ImportError:
    sys.exit(77)

CHECK = "--check" in sys.argv
differs = []

HERE = os.path.dirname(os.path.abspath(__file__))
A = 4.123


def structure(table):
    cs = crystal.symmetry(unit_cell=(A, A, A, 90, 90, 90), space_group_symbol="P m -3 m")
    xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer([
        xray.scatterer(label="Cs", site=(0, 0, 0), b=1.0, scattering_type="Cs"),
        xray.scatterer(label="Cl", site=(0.5, 0.5, 0.5), b=1.2, scattering_type="Cl")]))
    xs.scattering_type_registry(table=table)
    return cs, xs


def reflections(table, dmin, dmax):
    cs, xs = structure(table)
    ms = cs.build_miller_set(anomalous_flag=False, d_min=dmin)
    f2 = xs.structure_factors(d_min=dmin, algorithm="direct").f_calc().as_intensity_array()
    mult = ms.multiplicities()
    out = []
    for (hkl, I), (_, m) in zip(f2, mult):
        d = A / math.sqrt(sum(h * h for h in hkl))
        if d <= dmax:
            out.append((hkl, m, I, d))
    return out


def exp_erfc(u, y):
    """exp(u) erfc(y) without overflow."""
    y = np.asarray(y, dtype=float)
    u = np.asarray(u, dtype=float)
    pos = y > 0
    out = np.empty_like(y)
    out[pos] = np.exp(u[pos] - y[pos] ** 2) * erfcx(y[pos])
    out[~pos] = np.exp(u[~pos]) * erfc(y[~pos])
    return out


def tof():
    scale, zero, dtt1, dtt2 = 2.0, 5.0, 6000.0, -2.0
    sig2, sig1, sig0 = 2.0, 60.0, 4.0
    a0, a1, b0, b1 = 0.0, 0.35, 0.03, 0.01
    B0, B1 = 60.0, -10.0
    refl = reflections("neutron", 0.62, 3.2)
    x = np.arange(3800.0, 19000.0, 4.0)
    y = B0 + B1 * (x / 11000.0)
    for hkl, m, I, d in refl:
        t0 = zero + dtt1 * d + dtt2 * d * d
        al, be = a0 + a1 / d, b0 + b1 / d ** 4
        s2 = sig0 + sig1 * d * d + sig2 * d ** 4
        dt = x - t0
        n = al * be / (2.0 * (al + be))
        u = 0.5 * al * (al * s2 + 2.0 * dt)
        v = 0.5 * be * (be * s2 - 2.0 * dt)
        yy = (al * s2 + dt) / math.sqrt(2.0 * s2)
        z = (be * s2 - dt) / math.sqrt(2.0 * s2)
        y += scale * m * d ** 4 * I * n * (exp_erfc(u, yy) + exp_erfc(v, z))
    write("tof_fit.txt", "%.5f %.6g %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.3f %.3f\n"
          % (A, scale, zero, dtt1, dtt2, sig2, sig1, sig0, a0, a1, b0, b1, B0, B1), refl, x, y, 20261219)


def ed():
    scale, zero, dtt1, dtt2 = 0.02, 0.05, 40.0, 0.3
    sig2, sig1, sig0 = 1.0e-4, 2.0e-3, 0.01
    B0, B1 = 40.0, -8.0
    refl = reflections("it1992", 0.75, 4.2)
    x = np.arange(9.0, 55.0, 0.02)
    y = B0 + B1 * (x / 30.0)
    for hkl, m, I, d in refl:
        s = 1.0 / d
        e0 = dtt1 * s
        t0 = zero + e0 + dtt2 * s * s
        H = math.sqrt(sig0 + sig1 * e0 + sig2 * e0 * e0)
        q = ((x - t0) / H) ** 2
        y += scale * m * d * d * I * 0.93943727 * np.exp(-2.7725887 * q) / H
    write("ed_fit.txt", "%.5f %.6g %.4f %.4f %.4f %.6f %.6f %.6f %.3f %.3f\n"
          % (A, scale, zero, dtt1, dtt2, sig2, sig1, sig0, B0, B1), refl, x, y, 20261220)


def write(name, head, refl, x, y, seed):
    counts = np.random.default_rng(seed).poisson(y).astype(float)
    lines = [head, "%d\n" % len(refl)]
    lines += ["%d %d %d %d %.6f\n" % (hkl[0], hkl[1], hkl[2], m, I) for hkl, m, I, d in refl]
    lines.append("%d\n" % len(x))
    lines += ["%.4f %.0f\n" % (a, c) for a, c in zip(x, counts)]
    text = "".join(lines)
    path = os.path.join(HERE, name)
    if CHECK:
        with open(path) as f:
            if f.read() != text:
                differs.append(name)
        return
    with open(path, "w") as f:
        f.write(text)


if __name__ == "__main__":
    tof()
    ed()
    if differs:
        print("differ:", " ".join(differs))
        sys.exit(1)
