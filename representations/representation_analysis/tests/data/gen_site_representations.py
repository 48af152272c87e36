#!/usr/bin/python3
"""Writes site_representations.txt: the representation GAMMA of a site and
its isotypic components, computed without the program's irreps.

For each case (a Hall symbol, a position, k, polar or axial vectors) the
operators are the little group of k of irreps_reference.Group (one
operator per rotation, its translation in [0, 1)), the site is the orbit of
the position under them, each atom brought into [0, 1) and, of its copies
by the centring vectors, the smallest. GAMMA(g) is built block by block
from its definition: operator g = {R|t} carries atom j onto the atom m for
which a = r_m - (R r_j + t) is a lattice vector, and block (m, j) is
exp(-2 pi i k.a) times R (polar vectors) or det(R) R (axial vectors).

The isotypic components of GAMMA are the eigenspaces of a generic element
Z = sum_g GAMMA(g) X GAMMA(g)^-1 of the centre of the algebra spanned by
the GAMMA(g) (X a random element of that algebra): each component carries
the character chi_c(g) = trace(P_c GAMMA(g)) with P_c its spectral
projector, and n_c = sqrt(sum |chi_c|^2 / N) copies of one irrep. As a
check of its own, the script decomposes GAMMA by the character formula on
the irreps of the twisted group algebra (irreps_reference.Twisted_Algebra)
and asserts that each component is n_c times one of those irreps.

Layout (one block per case):
  C <hall> | x y z | kx ky kz | <polar 0/1> | <N atoms> <N operators>
  O r11 r12 ... r33 t1 t2 t3       one line per operator
  A x y z                          one line per atom of the site
  X re im re im ...                the character of GAMMA per operator
  M <dim> <n>                      one line per component, followed by
  Y re im ...                      its character per operator and, for
  V re im re im ...                sites of at most 16 atoms, an
                                   orthonormal basis of it, one vector
                                   of 3N components per line
Run from this folder: /usr/bin/python3 gen_site_representations.py
(--check compares with the committed file instead: the opt-in regen test).
"""
import os
import sys
from fractions import Fraction as Q

try:
    import numpy as np
    from cctbx import sgtbx  # noqa: F401
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from irreps_reference import Group, Twisted_Algebra, mat  # noqa: E402
from gen_little_groups import half_lattice_points  # noqa: E402
from gen_sites import GROUPS, POSITIONS, first_setting  # noqa: E402

OUT = "site_representations.txt"
MAX_ATOMS_WITH_BASIS = 16


def canonical(p, ltr):
    return min(tuple((a + b) % 1 for a, b in zip(p, c)) for c in ltr)


def apply(r, t, x):
    return tuple(sum(r[3 * i + j] * x[j] for j in range(3)) + t[i] for i in range(3))


def site_of(group, ops, x):
    atoms = [canonical(x, group.ltr)]
    for i in ops:
        p = canonical(apply(group.rot[i], group.trans[i], atoms[0]), group.ltr)
        if p not in atoms:
            atoms.append(p)
    return sorted(atoms)


def gamma(group, ops, atoms, k, polar):
    n = len(atoms)
    out = []
    for i in ops:
        r, t = group.rot[i], group.trans[i]
        m3 = mat(r)
        d = 1 if polar else int(round(np.linalg.det(m3)))
        g = np.zeros((3 * n, 3 * n), dtype=complex)
        for j, x in enumerate(atoms):
            y = apply(r, t, x)
            hits = [m for m, z in enumerate(atoms) if group.lattice_vector([a - b for a, b in zip(z, y)])]
            assert len(hits) == 1, (group.hall, x)
            m = hits[0]
            a = [p - q for p, q in zip(atoms[m], y)]
            phase = np.exp(-2j * np.pi * float(sum(u * v for u, v in zip(k, a))))
            g[3 * m:3 * m + 3, 3 * j:3 * j + 3] = phase * d * m3
        out.append(g)
    return out


def components(gs, seed):
    rng = np.random.default_rng(seed)
    x = sum((rng.normal() + 1j * rng.normal()) * g for g in gs)
    z = sum(g @ x @ np.linalg.inv(g) for g in gs)
    ev, v = np.linalg.eig(z)
    vi = np.linalg.inv(v)
    clusters = []
    for i, e in enumerate(ev):
        for cl in clusters:
            if abs(ev[cl[0]] - e) < 1e-6 * max(1.0, abs(e)):
                cl.append(i)
                break
        else:
            clusters.append([i])
    out = []
    for cl in clusters:
        p = v[:, cl] @ vi[cl, :]
        for g in gs:
            assert np.allclose(p @ g, g @ p, atol=1e-8)
        u, _, _ = np.linalg.svd(p)
        chi = np.array([np.trace(p @ g) for g in gs])
        n = int(round(np.sqrt(np.sum(np.abs(chi) ** 2) / len(gs))))
        assert abs(np.sum(np.abs(chi) ** 2) / len(gs) - n * n) < 1e-6
        out.append((len(cl), n, chi, u[:, :len(cl)]))
    out.sort(key=lambda c: (-c[0], [round(float(z.real), 6) for z in c[2]]))
    return out


def character_formula_check(group, k, gs, comps):
    """Each component is n copies of one irrep of the twisted group algebra."""
    ta = Twisted_Algebra(group, k)
    chars = [np.array([np.trace(m) for m in d]) for d in ta.irreps()]
    chi = np.array([np.trace(g) for g in gs])
    counts = [np.sum(chi * c.conj()) / len(gs) for c in chars]
    assert all(abs(c - round(c.real)) < 1e-6 for c in counts), counts
    for dim, n, x, _ in comps:
        hit = [i for i, c in enumerate(chars) if np.allclose(x / n, c, atol=1e-6)]
        assert len(hit) == 1 and round(counts[hit[0]].real) == n, (group.hall, k)
    assert abs(sum(round(c.real) * ch[0].real for c, ch in zip(counts, chars)) - len(gs[0])) < 1e-6


def num(x):
    s = "%.7f" % x
    return "0" if s in ("0.0000000", "-0.0000000") else s.rstrip("0").rstrip(".")


def complex_line(tag, values):
    return tag + " " + " ".join("%s %s" % (num(z.real), num(z.imag)) for z in values)


def cases():
    out = []
    for number in GROUPS:
        hall = first_setting(number)
        g = Group(hall)
        k = half_lattice_points(g)[0]
        for x in POSITIONS:
            out.append((hall, x, k))
    return out


def text():
    lines = ["# Generated by gen_site_representations.py (numpy, cctbx): see its docstring for the layout"]
    for seed, (hall, x, k) in enumerate(cases()):
        group = Group(hall)
        ops = Twisted_Algebra(group, k).idx
        atoms = site_of(group, ops, tuple(Q(str(v)) for v in x))
        for polar in (1, 0):
            gs = gamma(group, ops, atoms, k, polar)
            comps = components(gs, seed + 10)
            character_formula_check(group, k, gs, comps)
            assert sum(c[0] for c in comps) == 3 * len(atoms)
            lines.append("C %s | %s | %s | %d | %d %d" % (hall, " ".join(num(float(v)) for v in x),
                                                         " ".join(num(float(v)) for v in k), polar, len(atoms), len(ops)))
            for i in ops:
                lines.append("O " + " ".join(str(v) for v in group.rot[i]) + " " +
                             " ".join(num(float(v)) for v in group.trans[i]))
            for p in atoms:
                lines.append("A " + " ".join(num(float(v)) for v in p))
            lines.append(complex_line("X", [np.trace(g) for g in gs]))
            for dim, n, chi, basis in comps:
                lines.append("M %d %d" % (dim, n))
                lines.append(complex_line("Y", chi))
                if len(atoms) <= MAX_ATOMS_WITH_BASIS:
                    for col in range(dim):
                        lines.append(complex_line("V", basis[:, col]))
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
