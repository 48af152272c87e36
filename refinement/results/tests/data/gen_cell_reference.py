"""Reference values of the cell test: a monoclinic reciprocal metric
A..F (1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk) with the covariance
S of its refined coefficients. Writes cell_reference.txt:
  line 1: A B C D E F (as single-precision values, printed with 9 digits)
  lines 2-7: S (6 x 6, by rows)
  line 8: a b c alpha beta gamma volume from cctbx uctbx.unit_cell(metrical_matrix=...)
  line 9: sigma(V) by numpy: the Jacobian dV/d(A..F) by central differences, sqrt(J S J')
Run with --check to compare with the committed file (exit 1 when it differs,
77 when cctbx or numpy is missing)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "cell_reference.txt")

try:
    import numpy as np
    from cctbx import uctbx
except ImportError:
    sys.exit(77)


def metric_to_cell(m):
    A, B, C, D, E, F = m
    gstar = np.array([[A, F / 2, E / 2], [F / 2, B, D / 2], [E / 2, D / 2, C]])
    g = np.linalg.inv(gstar)
    uc = uctbx.unit_cell(metrical_matrix=(g[0, 0], g[1, 1], g[2, 2], g[0, 1], g[0, 2], g[1, 2]))
    return uc


def main():
    cell = uctbx.unit_cell((5.1, 6.2, 7.3, 90.0, 101.5, 90.0))
    gs = cell.reciprocal_metrical_matrix()  # (a*a*, b*b*, c*c*, a*b*, a*c*, b*c*)
    m = np.array([gs[0], gs[1], gs[2], 2 * gs[5], 2 * gs[4], 2 * gs[3]], dtype=np.float32).astype(np.float64)
    m[3] = m[5] = 0.0  # exactly 0 in this setting
    # Refined: A, B, C and E.
    s = np.zeros((6, 6))
    sd = np.array([2.0e-6, 1.5e-6, 1.0e-6, 0.0, 3.0e-6, 0.0])
    corr = np.eye(6)
    corr[0, 2] = corr[2, 0] = 0.3
    corr[0, 4] = corr[4, 0] = -0.4
    corr[1, 2] = corr[2, 1] = 0.2
    s = corr * np.outer(sd, sd)
    s = s.astype(np.float32).astype(np.float64)
    uc = metric_to_cell(m)
    p = uc.parameters()
    jac = np.zeros(6)
    for k in range(6):
        h = 1.0e-6 * max(abs(m[k]), 1.0e-3)
        up, dn = m.copy(), m.copy()
        up[k] += h
        dn[k] -= h
        jac[k] = (metric_to_cell(up).volume() - metric_to_cell(dn).volume()) / (2 * h)
    sigma_v = float(np.sqrt(jac @ s @ jac))
    lines = [" ".join("%.9g" % x for x in m)]
    lines += [" ".join("%.9g" % x for x in row) for row in s]
    lines.append(" ".join("%.12g" % x for x in list(p) + [uc.volume()]))
    lines.append("%.12g" % sigma_v)
    text = "\n".join(lines) + "\n"
    if "--check" in sys.argv:
        with open(OUT) as f:
            sys.exit(0 if f.read() == text else 1)
    with open(OUT, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
