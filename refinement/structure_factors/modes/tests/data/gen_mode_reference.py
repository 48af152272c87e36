#!/usr/bin/python3
"""Reference structure factors of a symmetry-mode phase from cctbx (direct
summation): the monoclinic structure of the nuclear-kernel fixtures at its
reference positions, then at the positions its mode vectors and amplitudes
give (x += A_m Coeff V for every vector whose label is the atom's, all six
characters; the vector labelled "ga1" names no atom). Writes
mode_reference.txt: the vectors, the amplitudes and the two fixtures in the
layout of the nuclear-kernel reference. --check compares with the file."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests", "data"))
import gen_sf_reference as ref  # noqa: E402

CELL = (6.5, 7.8, 9.1, 90, 103.2, 90)
GROUP = "P 1 21/c 1"
ATOMS = [dict(label="Fe1", type="Fe3+", xyz=(0.137, 0.221, 0.314), uiso=0.009),
         dict(label="O1", type="O", xyz=(0.402, 0.118, 0.067), uiso=0.013),
         dict(label="O2", type="O", xyz=(0.781, 0.359, 0.452), uiso=0.011, occ=0.8),
         dict(label="Ga1", type="Ga", xyz=(0.603, 0.712, 0.198), uiso=0.010),
         dict(label="As1", type="As", xyz=(0.944, 0.027, 0.733), ucart=(0.010, 0.012, 0.009, 0.001, 0.002, -0.001))]
# Nm, label, irrep, coefficient, vector
VECTORS = [(1, "Fe1", "GM1+", 0.5, (0.1, 0.0, 0.0)),
           (2, "O1", "GM2-", 1.0, (0.0, 0.05, 0.02)),
           (2, "O1", "GM2-", 0.5, (0.01, 0.0, 0.0)),
           (3, "Ga1", "Y2+", 1.0, (0.02, 0.01, -0.03)),
           (3, "ga1", "Y2+", 1.0, (0.3, 0.3, 0.3))]
AMPLITUDES = [2.0, 0.4, -0.7]
N_REFL = 120


def shifted():
    out = []
    for a in ATOMS:
        p = list(a["xyz"])
        for nm, label, _, coeff, v in VECTORS:
            if label == a["label"]:
                for c in range(3):
                    p[c] += AMPLITUDES[nm - 1] * coeff * v[c]
        b = dict(a)
        b["xyz"] = tuple(p)
        out.append(b)
    return out


def lines():
    out = ["vectors %d" % len(VECTORS)]
    for nm, label, irrep, coeff, v in VECTORS:
        out.append("%d %s %s %.9g %.9g %.9g %.9g" % (nm, label, irrep, coeff, v[0], v[1], v[2]))
    out.append("amplitudes %d %s" % (len(AMPLITUDES), " ".join("%.9g" % a for a in AMPLITUDES)))
    out += ref.make(CELL, GROUP, ATOMS, N_REFL)
    out += ref.make(CELL, GROUP, shifted(), N_REFL)
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    path = os.path.join(HERE, "mode_reference.txt")
    text = lines()
    if "--check" in sys.argv[1:]:
        sys.exit(0 if os.path.exists(path) and open(path).read() == text else 1)
    with open(path, "w") as f:
        f.write(text)
