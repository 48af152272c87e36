#!/usr/bin/python3
"""The images of the P1 magnetic CIF fixtures, by numpy: every magnetic atom
expanded by its operators, centrings and the translations of the magnetic
cell, with its moment, reduced into the magnetic cell, duplicates removed by
the plain pair test. The fixtures are those of test_mcif_p1.cpp.

Writes mcif_p1_images.txt beside this script: per fixture a line
"fixture <name> <na> <nb> <nc>", then one line per kept image with its
label, x, y, z and moment; --check compares a fresh computation with the
committed file (exit 1 on a difference, 77 without numpy).
"""
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "mcif_p1_images.txt")

I3 = np.eye(3)
SCREW_B = (np.diag([-1.0, 1.0, -1.0]), np.array([0.0, 0.5, 0.0]))

# name: k vectors, centrings, operators, inversion sign (None: acentric),
# atoms (label, x, moment real, moment imaginary, phase).
FIXTURES = {
    "afm": dict(k=[(0.5, 0, 0)], centring=[], ops=[(I3, np.zeros(3))], inv=None,
                atoms=[("Fe1", (0, 0, 0), (0, 0, 3), (0, 0, 0), 0.0),
                       ("Fe2", (0.0004, 0, 0), (0, 0, 3), (0, 0, 0), 0.0),
                       ("O", (0.5, 0.5, 0.5), (0, 0, 0), (0, 0, 0), 0.0)]),
    "basis": dict(k=[(0, 0, 0)], centring=[], ops=[(I3, np.zeros(3)), SCREW_B], inv=None,
                  atoms=[("Fe1", (0.1, 0.25, 0.3), None, None, 0.0)]),
    "icentred": dict(k=[(0, 0, 1)], centring=[(0.5, 0.5, 0.5)], ops=[(I3, np.zeros(3))], inv=None,
                     atoms=[("Mn", (0, 0, 0), (0, 0, 2), (0, 0, 0), 0.0)]),
    "incommensurate": dict(k=[(0.3, 0, 0)], centring=[], ops=[(I3, np.zeros(3))], inv=None,
                           atoms=[("Fe", (0, 0, 0), (0, 0, 3), (0, 3, 0), 0.1)]),
    "centric": dict(k=[], centring=[], ops=[(I3, np.zeros(3))], inv=-1.0,
                    atoms=[("Co", (0.1, 0.2, 0.3), (1, 0, 0), (0, 0, 0), 0.0)]),
}
# The basis-function fixture: one real function, (0, 1, 0) at both
# operators, coefficient 2.5.
BASIS = {0: np.array([0.0, 1.0, 0.0]), 1: np.array([0.0, 1.0, 0.0])}


def multipliers(ks):
    m = [1, 1, 1]
    for k in ks:
        for c in range(3):
            for n in range(1, 9):
                if abs(n * k[c] - round(n * k[c])) < 1e-4:
                    m[c] = max(m[c], n)
                    break
    return m


def images(f):
    ks = f["k"] or [(0, 0, 0)]
    m = multipliers(ks)
    L = []
    for i in range(m[0]):
        for j in range(m[1]):
            for l in range(m[2]):
                t = np.array([i, j, l], dtype=float)
                L.append(t)
                for c in f["centring"]:
                    L.append(t + np.array(c))
    k1 = np.array(ks[0], dtype=float)
    out = []
    for label, x, re, im, ph in f["atoms"]:
        for s, (R, t) in enumerate(f["ops"]):
            r = R @ np.array(x, dtype=float) + t
            if re is None:
                S_re, S_im = 2.5 * BASIS[s], np.zeros(3)
            else:
                S_re, S_im = np.array(re, dtype=float), np.array(im, dtype=float)
            for T in L:
                th = 2 * np.pi * (k1 @ T + ph)
                mom = S_re * np.cos(th) + S_im * np.sin(th)
                out.append((label, r + T, mom))
                if f["inv"] is not None:
                    out.append((label, -r + T, f["inv"] * mom))
    kept = []
    for label, r, mom in out:
        x = np.mod(r / np.array(m), 1.0)
        x[np.isclose(x, 1.0, atol=1e-7)] = 0.0
        if all(np.abs(x - y).sum() > 0.001 for _, y, _ in kept):
            kept.append((label, x, mom))
    return m, kept


def lines():
    out = []
    for name, f in FIXTURES.items():
        m, kept = images(f)
        out.append("fixture %s %d %d %d" % (name, *m))
        for label, x, mom in kept:
            out.append("%s %s" % (label, " ".join("%.6f" % v for v in list(x) + list(mom))))
    return out


def main():
    text = "\n".join(lines()) + "\n"
    if "--check" in sys.argv:
        old = open(OUT).read().split("\n")
        new = text.split("\n")
        ok = len(old) == len(new) and all(
            a.split()[0] == b.split()[0] and all(abs(float(u) - float(v)) < 1e-6 for u, v in zip(a.split()[1:], b.split()[1:]))
            for a, b in zip(old, new) if a and not a.startswith("fixture")) and all(
            a == b for a, b in zip(old, new) if a.startswith("fixture"))
        sys.exit(0 if ok else 1)
    with open(OUT, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
