#!/usr/bin/python3
"""Writes p21c_y_block.cfl: an input file of the representation analysis
whose LITTLE_GROUP block holds the small irrep of P 1 21/c 1 at Y =
(0, 1/2, 0) from the twisted group algebra of irreps_reference.py, in a
basis where the twofold screw axis is diagonal: the operators of cctbx with
translations in [0, 1), and since the matrices are complex, a negative
dimension with moduli on the matrix lines and phases (fractions of a turn)
on the phase lines (after the same label, since the reader takes them from
the column after the colon of the matrix line). The script checks the multiplication rule of its
matrices before writing them.

Run from this folder: /usr/bin/python3 gen_irreps_blocks.py
(--check compares with the committed file instead: the opt-in regen test).
"""
import os
import sys

try:
    import numpy as np
    from cctbx import sgtbx  # noqa: F401
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from irreps_reference import Group, Twisted_Algebra, xyz_text  # noqa: E402

OUT = "p21c_y_block.cfl"


def field(x):
    """An element as the front end writes it: integers in 3 columns, else F10.5."""
    if abs(x - round(x)) < 1e-9:
        return "%3d" % round(x)
    return "%10.5f" % x


def text():
    group = Group("-P 2ybc")
    ta = Twisted_Algebra(group, (0, "1/2", 0))
    [d] = ta.irreps()
    ta.check_irrep(d)
    # The basis that diagonalises the screw axis, phases fixed so that the
    # first non-zero element of each column of D(inversion) is real.
    screw = next(a for a, i in enumerate(ta.idx) if group.rot[i] == (-1, 0, 0, 0, 1, 0, 0, 0, -1))
    inv = next(a for a, i in enumerate(ta.idx) if group.rot[i] == (-1, 0, 0, 0, -1, 0, 0, 0, -1))
    _, v = np.linalg.eig(d[screw])
    v, _ = np.linalg.qr(v)
    dd = [v.conj().T @ m @ v for m in d]
    col = dd[inv][:, 0]
    k = int(np.argmax(abs(col) > 1e-9))
    ph = np.diag([1.0, col[k] / abs(col[k])])
    dd = [ph.conj().T @ m @ ph for m in dd]
    ta.check_irrep(dd)
    n = len(ta.idx)
    lines = [
        "TITLE P 1 21/c 1 at Y, its irrep given as a block",
        "SPGR  P 1 21/c 1",
        "! Put the number of operators, irreps and dimensions of each irrep   ",
        "LITTLE_GROUP%4d%4d%3d" % (n, 1, -2),
    ]
    for a, i in enumerate(ta.idx):
        lines.append("SG_SYMM: " + xyz_text(group.rot[i], group.trans[i]))
        m = dd[a]
        mods = [abs(m[r, c]) for r in range(2) for c in range(2)]
        phases = [(np.angle(m[r, c]) / (2 * np.pi)) % 1.0 if abs(m[r, c]) > 1e-9 else 0.0 for r in range(2) for c in range(2)]
        phases = [0.0 if abs(p - 1.0) < 1e-9 else p for p in phases]
        label = "IRREPR#1 Y1:"
        lines.append(label + "  " + "".join(field(x) for x in mods))
        # The reader left-adjusts every line and takes the phases from the
        # column after the colon of the matrix line: the label is repeated.
        lines.append(label + "  " + "".join(field(x) for x in phases))
    lines += ["KVEC  0 0.5 0  Y", "BASIR AXIAL", "ATOM  Fe  Fe  0.1 0.2 0.3"]
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    path = os.path.join(HERE, OUT)
    if "--check" in sys.argv:
        with open(path) as f:
            same = f.read() == text()
        print("%s: %s" % (OUT, "reproduced" if same else "differs from the committed file"))
        sys.exit(0 if same else 1)
    with open(path, "w") as f:
        f.write(text())
