#!/usr/bin/python3
"""Reference values of the displacement-parameter conversions on random
triclinic cells, from cctbx's adptbx. Writes cell_conversions_ref.txt beside
this script; --check compares with the committed file instead.

Per cell one line: a b c alpha beta gamma, U11..U23 (U_cif), then
beta11..beta23 = u_star_as_beta(u_cif_as_u_star(U)), Ueq = u_star_as_u_iso,
B, and beta of an isotropic B = u_iso_as_beta(b_as_u(B)).
"""
import os
import random
import sys

try:
    from cctbx import adptbx, uctbx
except ImportError:
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "cell_conversions_ref.txt")


def make():
    rng = random.Random(20261219)
    lines = ["# a b c al be ga | U(6) | beta(6) | Ueq | B | beta_iso(6)"]
    n = 0
    while n < 20:
        p = [rng.uniform(3, 15) for _ in range(3)] + [rng.uniform(60, 120) for _ in range(3)]
        try:
            uc = uctbx.unit_cell(p)
        except RuntimeError:
            continue
        if uc.volume() < 0.3 * p[0] * p[1] * p[2]:
            continue
        # A positive definite U: diagonal 0.005..0.05, small off-diagonals.
        u = [rng.uniform(0.005, 0.05) for _ in range(3)] + [rng.uniform(-0.003, 0.003) for _ in range(3)]
        ustar = adptbx.u_cif_as_u_star(uc, u)
        beta = adptbx.u_star_as_beta(ustar)
        ueq = adptbx.u_star_as_u_iso(uc, ustar)
        b = rng.uniform(0.3, 3.0)
        biso = adptbx.u_iso_as_beta(uc, adptbx.b_as_u(b))
        vals = list(p) + list(u) + list(beta) + [ueq, b] + list(biso)
        lines.append(" ".join("%.10g" % v for v in vals))
        n += 1
    return "\n".join(lines) + "\n"


text = make()
if "--check" in sys.argv:
    sys.exit(0 if open(out).read() == text else 1)
open(out, "w").write(text)
