#!/usr/bin/python3
"""Writes the input files with given irreps and the basis functions that
the textbook projection-operator formula gives on their matrices:

  p4mmm_gamma_full.cfl   a FULL_GROUP_IR block of P 4/m m m at Gamma with
                         real irreps: the eight one-dimensional ones of the
                         twisted group algebra (irreps_reference.py) and
                         the two-dimensional Eg and Eu from the rotations
                         themselves (the xy block of R, times det R for Eg);
  pmmm_regular8.cfl      a FULL_GROUP_IR block of P m m m whose one
                         "irrep" is the regular representation of the
                         point group turned by a fixed orthogonal matrix
                         (dimension 8, not irreducible: 24 functions on an
                         eight-atom site);
  p222_regular4.cfl      the same for P 2 2 2 (dimension 4: 12 functions
                         on a four-atom site, the most a control file's
                         phase holds, none of them integral);
  given_irreps_functions.txt
                         for p21c_y_block.cfl (gen_irreps_blocks.py) and
                         p4mmm_gamma_full.cfl, per irrep contained in GAMMA
                         its functions.

The functions: the site is built as the program builds it (the position,
then its images under the operators in their order, each image kept as
computed unless an atom kept already differs from it by a lattice vector);
GAMMA(g) block (m, j) is exp(-2 pi i k.a) R (det R R for axial vectors),
m the first atom with a = r_m - (R r_j + t) a lattice vector; the trial
function of row l, column m and direction c is
    sum_g conj(D_lm(g)) GAMMA(g) e_c(atom 1),
taken in the order (l, m, c) when its moduli sum above 0.002 and it is
independent of those kept (rank of the singular values); each function is
divided by its smallest real or imaginary part above 0.01.

Layout of given_irreps_functions.txt:
  F <input file>
  I <irrep> <number of functions>
  V re im re im ...        one function of 3N components per line

Run from this folder: /usr/bin/python3 gen_given_irreps.py
(--check compares with the committed files instead: the opt-in regen test).
"""
import os
import sys
from fractions import Fraction as Q

try:
    import numpy as np
    from cctbx import sgtbx
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from irreps_reference import Group, Twisted_Algebra, mat, xyz_text  # noqa: E402

FUNCTIONS = "given_irreps_functions.txt"


def field(x):
    if abs(x - round(x)) < 1e-9:
        return "%3d" % round(x)
    return "%10.5f" % x


def block_lines(keyword, group, irreps, names):
    n = len(group.rot)
    head = "%s%4d%4d" % (keyword, n, len(irreps)) + "".join("%3d" % d[0].shape[0] for d in irreps)
    lines = ["! Put the number of operators, irreps and dimensions of each irrep   ", head]
    for a in range(n):
        lines.append("SG_SYMM: " + xyz_text(group.rot[a], group.trans[a]))
        for j, d in enumerate(irreps):
            m = d[a]
            lines.append("IRREPR#%d %s:  " % (j + 1, names[j]) + "".join(field(x.real) for x in m.flatten()))
    return lines


def p4mmm_text():
    group = Group("-P 4 2")
    ta = Twisted_Algebra(group, (0, 0, 0))
    assert ta.idx == list(range(len(group.rot)))
    ones = [d for d in ta.irreps() if d[0].shape[0] == 1]
    assert len(ones) == 8 and all(abs(x[0, 0].imag) < 1e-9 for d in ones for x in d)
    ones = [[np.array([[round(x[0, 0].real)]]) for x in d] for d in ones]
    eg = [int(round(np.linalg.det(mat(r)))) * mat(r)[:2, :2] for r in group.rot]
    eu = [mat(r)[:2, :2] for r in group.rot]
    irreps = ones + [eg, eu]
    for d in irreps:
        ta.check_irrep(d)
    names = ["G%d" % (i + 1) for i in range(8)] + ["Eg", "Eu"]
    lines = ["TITLE P 4/m m m at Gamma, real irreps of the whole group given as a block", "SPGR  P 4/m m m"]
    lines += block_lines("FULL_GROUP_IR", group, irreps, names)
    lines += ["KVEC  0 0 0  GM", "BASIR AXIAL", "ATOM  Mn  Mn  0.2 0.3 0"]
    return "\n".join(lines) + "\n"


def regular_text(hall, symbol, seed, title):
    group = Group(hall)
    n = len(group.rot)
    rots = [mat(r) for r in group.rot]
    key = {tuple(r.flatten()): a for a, r in enumerate(rots)}
    q, _ = np.linalg.qr(np.random.default_rng(seed).normal(size=(n, n)))
    irreps = [[]]
    for g in range(n):
        m = np.zeros((n, n))
        for b in range(n):
            m[key[tuple((rots[g] @ rots[b]).flatten())], b] = 1.0
        irreps[0].append(q.T @ m @ q)
    lines = ["TITLE " + title, "SPGR  " + symbol]
    lines += block_lines("FULL_GROUP_IR", group, irreps, ["R%d" % n])
    lines += ["KVEC  0 0 0  GM", "BASIR AXIAL", "ATOM  Mn  Mn  0.1 0.2 0.3"]
    return "\n".join(lines) + "\n"


def pmmm_regular_text():
    return regular_text("-P 2 2", "P m m m", 8, "P m m m: an eight-dimensional block, the regular representation turned")


def p222_regular_text():
    return regular_text("P 2 2", "P 2 2 2", 4, "P 2 2 2: a four-dimensional block, the regular representation turned")


def read_input(text):
    """Operators, irreps (lists of complex matrices), k, axial, position and
    the lattice translations of the group of a file with a block."""
    lines = [l.strip() for l in text.splitlines()]
    ops, irreps, k, axial, pos, spg = [], [], None, False, None, None
    i = 0
    while i < len(lines):
        l = lines[i]
        word = l.split()[0] if l.split() else ""
        if word == "SPGR":
            spg = l[4:].strip()
        elif word in ("LITTLE_GROUP", "FULL_GROUP_IR"):
            v = [int(x) for x in l.split()[1:]]
            nops, nirr, dims = v[0], v[1], v[2:2 + v[1]]
            irreps = [[] for _ in dims]
            for _ in range(nops):
                i += 1
                op = sgtbx.rt_mx(lines[i][9:29].strip())
                ops.append((tuple(op.r().num()), tuple(Q(x, op.t().den()) for x in op.t().num())))
                for j, d in enumerate(dims):
                    i += 1
                    row = lines[i]
                    col = row.index(":") + 1
                    mods = [float(x) for x in row[col:].split()]
                    phases = [0.0] * len(mods)
                    if d < 0:
                        i += 1
                        phases = [float(x) for x in lines[i][col:].split()]
                    dd = abs(d)
                    irreps[j].append(np.array([m * np.exp(2j * np.pi * p) for m, p in zip(mods, phases)]).reshape(dd, dd))
        elif word == "KVEC":
            k = [Q(x) for x in l.split()[1:4]]
        elif word == "BASIR":
            axial = "AXI" in l.upper()
        elif word == "ATOM":
            pos = tuple(Q(x) for x in l.split()[3:6])
        i += 1
    g = sgtbx.space_group_info(spg).group()
    ltr = [tuple(Q(v, g.t_den()) for v in g(j, 0, 0).t().num()) for j in range(g.n_ltr())]
    return ops, irreps, k, axial, pos, ltr


def lattice(v, ltr):
    return any(all((a - b).denominator == 1 for a, b in zip(v, c)) for c in ltr)


def apply(op, x):
    r, t = op
    return tuple(sum(r[3 * i + j] * x[j] for j in range(3)) + t[i] for i in range(3))


def functions(text):
    ops, irreps, k, axial, pos, ltr = read_input(text)
    atoms = [pos]
    for op in ops[1:]:
        y = apply(op, pos)
        if not any(lattice([a - b for a, b in zip(z, y)], ltr) for z in atoms):
            atoms.append(y)
    n = len(atoms)
    gammas = []
    for op in ops:
        m3 = mat(op[0])
        d = int(round(np.linalg.det(m3))) if axial else 1
        g = np.zeros((3 * n, 3 * n), dtype=complex)
        for j, x in enumerate(atoms):
            y = apply(op, x)
            m = next(m for m, z in enumerate(atoms) if lattice([a - b for a, b in zip(z, y)], ltr))
            a = [p - q for p, q in zip(atoms[m], y)]
            g[3 * m:3 * m + 3, 3 * j:3 * j + 3] = np.exp(-2j * np.pi * float(sum(u * v for u, v in zip(k, a)))) * d * m3
        gammas.append(g)
    out = []
    chi = np.array([np.trace(g) for g in gammas])
    for t, d in enumerate(irreps):
        nu = np.sum(chi * np.array([np.trace(m) for m in d]).conj()) / len(ops)
        if int(round(nu.real)) == 0:
            continue
        kept = []
        dim = d[0].shape[0]
        for l in range(dim):
            for m in range(dim):
                for c in range(3):
                    v = sum(np.conj(d[a][l, m]) * gammas[a][:, c] for a in range(len(ops)))
                    if np.sum(np.abs(v)) <= 0.002:
                        continue
                    s = np.linalg.svd(np.array(kept + [v]).T, compute_uv=False)
                    if np.sum(s > 1e-6 * s[0]) == len(kept) + 1:
                        kept.append(v)
        normalised = []
        for v in kept:
            parts = np.abs(np.concatenate([v.real, v.imag]))
            big = parts.max()
            s = min([p for p in parts if p > 0.01], default=big)
            normalised.append(v / s)
        out.append((t + 1, normalised))
    return out


def num(x):
    s = "%.6f" % x
    return "0" if s in ("0.000000", "-0.000000") else s.rstrip("0").rstrip(".")


def outputs():
    files = {"p4mmm_gamma_full.cfl": p4mmm_text(), "pmmm_regular8.cfl": pmmm_regular_text(),
             "p222_regular4.cfl": p222_regular_text()}
    lines = ["# Generated by gen_given_irreps.py (numpy, cctbx): see its docstring for the layout"]
    for name in ("p21c_y_block.cfl", "p4mmm_gamma_full.cfl"):
        text = files.get(name) or open(os.path.join(HERE, name)).read()
        lines.append("F " + name)
        for t, fs in functions(text):
            lines.append("I %d %d" % (t, len(fs)))
            for v in fs:
                lines.append("V " + " ".join("%s %s" % (num(z.real), num(z.imag)) for z in v))
    files[FUNCTIONS] = "\n".join(lines) + "\n"
    return files


if __name__ == "__main__":
    files = outputs()
    if "--check" in sys.argv:
        same = all(open(os.path.join(HERE, f)).read() == t for f, t in files.items())
        print("%s: %s" % (", ".join(files), "reproduced" if same else "differ from the committed files"))
        sys.exit(0 if same else 1)
    for f, t in files.items():
        with open(os.path.join(HERE, f), "w") as out:
            out.write(t)
