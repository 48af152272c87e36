#!/usr/bin/python3
"""The benchmark phases of the magnetic kernels and their numpy reference,
vectorised over reflections.

Three phases of 10, 50 and 200 magnetic atoms in a cubic cell with the 48
operators of m -3 m (each with a time-reversal sign), one propagation vector
k = (1/2, 1/2, 1/2) (equivalent to -k, so f = 1 and s = -1), 200 magnetic
reflections each. For the moment kernel every atom carries R, I and MagPh;
for the basis-function kernel three basis functions (real, imaginary, real)
with random real and imaginary basis vectors per operator and coefficients
C1-C3.

    F = sum_atoms 0.269542 occ f_M(s) exp(-B s^2)
        sum_ops exp(2 pi i [(h R).x + h.t + s MagPh]) M (f R - i sigma I)
    F = sum_atoms 0.269542 occ f_M(s) exp(-B s^2)
        sum_ops exp(2 pi i [(h R).x + h.t + s MagPh]) sum_b C_b e_b (BASR - i s BASI)

with M = theta R_proper, sigma = -1, e_b = 1 for a real and -i s for an
imaginary coefficient; the intensity is |F - (F.e) e|^2. In a cubic cell the
components along the cell axes are Cartesian.

    /usr/bin/python3 magnetic_numpy.py          writes bench_magnetic_phases.txt
    /usr/bin/python3 magnetic_numpy.py --check  compares with the committed file
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "bench_magnetic_phases.txt")
A_CELL = 8.0
K = np.array([0.5, 0.5, 0.5])
FF = [0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044]
ICOMP = [0, 1, 0]
N_REFL = 200


def operators():
    """The 48 signed permutation matrices, proper ones first."""
    import itertools
    mats = []
    for perm in itertools.permutations(range(3)):
        for signs in itertools.product([1, -1], repeat=3):
            m = np.zeros((3, 3), int)
            for i, j in enumerate(perm):
                m[i, j] = signs[i]
            mats.append(m)
    mats.sort(key=lambda m: -int(round(np.linalg.det(m))))
    return mats


def make_phase(nat, seed):
    rng = np.random.default_rng(seed)
    ops = operators()
    theta = rng.choice([1, -1], size=len(ops))
    theta[0] = 1
    t = np.round(rng.integers(0, 4, size=(len(ops), 3)) / 4.0, 2)
    t[0] = 0
    atoms = dict(x=np.round(rng.random((nat, 3)), 5), B=np.round(rng.uniform(0.1, 0.8, nat), 4),
                 occ=np.round(rng.uniform(0.5, 1.0, nat), 4), R=np.round(rng.uniform(-2, 2, (nat, 3)), 4),
                 I=np.round(rng.uniform(-1, 1, (nat, 3)), 4), magph=np.round(rng.uniform(0, 1, nat), 4),
                 C=np.round(rng.uniform(-2, 2, (nat, 3)), 4))
    basis_r = np.round(rng.uniform(-1, 1, (len(ops), 3, 3)), 4)  # (op, function, component)
    basis_i = np.round(rng.uniform(-1, 1, (len(ops), 3, 3)), 4)
    h = rng.integers(-4, 5, size=(N_REFL, 3)).astype(float)
    return dict(ops=ops, theta=theta, t=t, atoms=atoms, basis_r=basis_r, basis_i=basis_i, hkl=h)


def common(ph, H):
    """s^2, the per-atom factor, the phase factors E (refl, op, atom)."""
    q = H / A_CELL
    s2 = 0.25 * np.sum(q * q, axis=1)
    at = ph["atoms"]
    c = FF
    fm = c[0] * np.exp(-c[1] * s2) + c[2] * np.exp(-c[3] * s2) + c[4] * np.exp(-c[5] * s2) + c[6]
    T = 0.269542 * at["occ"][None, :] * fm[:, None] * np.exp(-at["B"][None, :] * s2[:, None])  # (refl, atom)
    R = np.array(ph["ops"], float)  # (op, 3, 3)
    u = np.einsum("ri,gij->rgj", H, R)  # h R: (refl, op, 3)
    ht = H @ ph["t"].T  # (refl, op)
    s = -1.0
    phase = 2 * np.pi * (np.einsum("rgj,aj->rga", u, at["x"]) + ht[:, :, None] + s * at["magph"][None, None, :])
    return s2, T, np.exp(1j * phase), s


def perp_intensity(H, F):
    e = H / np.linalg.norm(H, axis=1)[:, None]
    Fp = F - np.sum(F * e, axis=1)[:, None] * e
    return np.sum(np.abs(Fp) ** 2, axis=1)


def moment_intensities(ph, H):
    s2, T, E, s = common(ph, H)
    at = ph["atoms"]
    f, sigma = 1.0, -1.0
    proper = np.array([m * int(round(np.linalg.det(m))) for m in ph["ops"]], float)
    M = ph["theta"][:, None, None] * proper  # (op, 3, 3)
    V = f * at["R"] - 1j * sigma * at["I"]  # (atom, 3)
    MV = np.einsum("gij,aj->gai", M, V)  # (op, atom, 3)
    F = np.einsum("ra,rga,gai->ri", T, E, MV)
    return perp_intensity(H, F)


def basis_intensities(ph, H):
    s2, T, E, s = common(ph, H)
    at = ph["atoms"]
    e = np.array([(1 - ic) - 1j * s * ic for ic in ICOMP])  # (function)
    b = ph["basis_r"] - 1j * s * ph["basis_i"]  # (op, function, 3)
    S = np.einsum("ab,b,gbi->gai", at["C"], e, b)  # (op, atom, 3), wc = 1
    F = np.einsum("ra,rga,gai->ri", T, E, S)
    return perp_intensity(H, F)


def phases():
    return [make_phase(n, 100 + n) for n in (10, 50, 200)]


def render():
    lines = []
    for ph in phases():
        at = ph["atoms"]
        nat = len(at["B"])
        H = ph["hkl"] + K
        Im = moment_intensities(ph, H)
        Ib = basis_intensities(ph, H)
        lines.append("phase %d %g %g %g %g" % (nat, A_CELL, K[0], K[1], K[2]))
        lines.append("ff " + " ".join("%g" % v for v in FF))
        lines.append("icomp " + " ".join(str(v) for v in ICOMP))
        lines.append("ops %d" % len(ph["ops"]))
        for g, m in enumerate(ph["ops"]):
            vals = list(m.flatten()) + list(ph["t"][g]) + [ph["theta"][g]]
            vals += list(ph["basis_r"][g].flatten()) + list(ph["basis_i"][g].flatten())
            lines.append(" ".join("%g" % v for v in vals))
        lines.append("atoms %d" % nat)
        for a in range(nat):
            vals = list(at["x"][a]) + [at["B"][a], at["occ"][a]] + list(at["R"][a]) + list(at["I"][a]) + \
                [at["magph"][a]] + list(at["C"][a])
            lines.append(" ".join("%.10g" % v for v in vals))
        lines.append("refls %d" % N_REFL)
        for r in range(N_REFL):
            lines.append("%g %g %g %.12e %.12e" % (ph["hkl"][r][0], ph["hkl"][r][1], ph["hkl"][r][2], Im[r], Ib[r]))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    text = render()
    if "--check" in sys.argv:
        sys.exit(0 if open(OUT).read() == text else 1)
    open(OUT, "w").write(text)
