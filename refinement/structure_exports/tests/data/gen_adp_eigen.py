#!/usr/bin/python3
"""Writes adp_eigen_cases.txt: 50 random positive-definite displacement
tensors in a triclinic, a monoclinic and a hexagonal cell, with what
numpy.linalg.eigh gives for U in Cartesian axes (U = M Uf M^T, Uf the
crystal-frame tensor, M any orthogonalisation of the cell).

One case a line: the cell (a b c alpha beta gamma), the six betas times
10^4 (11 22 33 12 13 23), then for the eigenvalues in ascending order: the
eigenvalue (A^2), the eigenvector as a direction in the cell (M^-1 e, a
frame-free form, up to sign) and its angles with a, b and c (degrees);
then Uequiv and Bequiv.

Usage: gen_adp_eigen.py [--check]  (--check compares with the committed
file; exit 1 when they differ).
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'adp_eigen_cases.txt')
CELLS = [(5.1, 6.3, 7.2, 81.0, 97.0, 104.0), (9.8, 5.4, 7.7, 90.0, 113.5, 90.0), (6.2, 6.2, 9.9, 90.0, 90.0, 120.0)]


def orth(c):
    a, b, cc, al, be, ga = c
    al, be, ga = np.radians([al, be, ga])
    # a along x, b in the xy plane.
    cx = cc * np.cos(be)
    cy = cc * (np.cos(al) - np.cos(be) * np.cos(ga)) / np.sin(ga)
    cz = np.sqrt(cc * cc - cx * cx - cy * cy)
    return np.array([[a, b * np.cos(ga), cx], [0, b * np.sin(ga), cy], [0, 0, cz]])


def main():
    rng = np.random.default_rng(20261228)
    lines = []
    for n in range(50):
        c = CELLS[n % 3]
        M = orth(c)
        # Distinct eigenvalues 0.004 to 0.06 A^2 along random axes.
        while True:
            lam = np.sort(rng.uniform(0.004, 0.06, 3))
            if np.min(np.diff(lam)) > 0.003:
                break
        q, _ = np.linalg.qr(rng.normal(size=(3, 3)))
        uc = q @ np.diag(lam) @ q.T
        minv = np.linalg.inv(M)
        uf = minv @ uc @ minv.T
        beta = 2 * np.pi ** 2 * uf * 1e4
        beta = np.array([beta[0, 0], beta[1, 1], beta[2, 2], beta[0, 1], beta[0, 2], beta[1, 2]], dtype=np.float32)
        # What the listing should show, from the single-precision betas.
        b = beta.astype(np.float64)
        bm = np.array([[b[0], b[3], b[4]], [b[3], b[1], b[5]], [b[4], b[5], b[2]]])
        u = M @ (bm / (2 * np.pi ** 2)) @ M.T * 1e-4
        w, v = np.linalg.eigh(u)
        row = ['%.6f' % x for x in c] + ['%.9g' % x for x in beta]
        for k in range(3):
            e = v[:, k]
            d = minv @ e
            d /= np.linalg.norm(d)
            ang = [np.degrees(np.arccos(np.clip(M[:, j] @ e / np.linalg.norm(M[:, j]), -1, 1))) for j in range(3)]
            row += ['%.9f' % w[k]] + ['%.7f' % x for x in d] + ['%.5f' % x for x in ang]
        ueq = w.sum() / 3
        row += ['%.9f' % ueq, '%.8f' % (8 * np.pi ** 2 * ueq)]
        lines.append(' '.join(row))
    text = '# cell(6) beta*1e4(6) {lambda dir(3) angles(3)} x3 Uequiv Bequiv\n' + '\n'.join(lines) + '\n'
    if '--check' in sys.argv:
        same = open(OUT).read() == text
        print('adp_eigen_cases.txt', 'matches' if same else 'differs')
        sys.exit(0 if same else 1)
    open(OUT, 'w').write(text)


if __name__ == '__main__':
    main()
