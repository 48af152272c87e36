"""Reference little groups and small irreps, computed independently of the
program's own procedure (Zak's chain of extensions and inductions): the
space group from cctbx's sgtbx, the little co-group of k from the condition
k.R - k in the reciprocal lattice of the centred lattice, and its irreps as
the irreducible modules of the twisted group algebra of the little co-group
with the factor system of k,

    e_R1 e_R2 = w(R1, R2) e_R1R2,  w(R1, R2) = exp(2 pi i k.T),
    T = R1 t2 + t1 - t12 (a lattice vector, centring vectors included),

t_R the translation chosen for R. The number of irreps is the dimension of
the centre of that algebra; their dimensions come from the eigenspaces of a
generic central element acting on the algebra (each of dimension d^2); the
matrices from the eigenspaces of a generic element of the commutant of the
left regular representation.

Used by the generators of this folder with /usr/bin/python3 (cctbx, numpy).
"""
from fractions import Fraction as Q

import numpy as np
from cctbx import sgtbx


def first_settings():
    """(IT number, Hall symbol) of the first setting of every type, in the
    order of the tables of International Tables B."""
    out, last = [], 0
    for s in sgtbx.space_group_symbol_iterator():
        if s.number() != last:
            last = s.number()
            out.append((s.number(), s.hall().strip()))
    return out


class Group:
    """The operators of a space group given by its Hall symbol: the lattice
    translations and, for each distinct rotation, the first operator of
    cctbx's list with it, its translation brought into [0, 1)."""

    def __init__(self, hall):
        self.hall = hall
        g = sgtbx.space_group(hall)
        self.ltr = [tuple(Q(v, g.t_den()) for v in g(i, 0, 0).t().num()) for i in range(g.n_ltr())]
        self.rot, self.trans = [], []
        seen = set()
        for op in g.all_ops():
            r = tuple(op.r().num())
            assert op.r().den() == 1
            if r in seen:
                continue
            seen.add(r)
            t = tuple(Q(v, op.t().den()) % 1 for v in op.t().num())
            self.rot.append(r)
            self.trans.append(t)

    def lattice_vector(self, v):
        """v is a lattice translation: v - c integral for a centring vector c."""
        return any(all((a - b).denominator == 1 for a, b in zip(v, c)) for c in self.ltr)

    def reciprocal_lattice_vector(self, d):
        """d has an integral product with every lattice translation."""
        if not all(x.denominator == 1 for x in d):
            return False
        return all(sum(a * b for a, b in zip(d, c)).denominator == 1 for c in self.ltr)

    def little_cogroup(self, k):
        """Indices of the rotations R with k.R - k in the reciprocal lattice."""
        out = []
        for i, r in enumerate(self.rot):
            kr = [sum(k[a] * r[3 * a + b] for a in range(3)) for b in range(3)]
            if self.reciprocal_lattice_vector([x - y for x, y in zip(kr, k)]):
                out.append(i)
        return out


def mat(r):
    return np.array(r, dtype=int).reshape(3, 3)


class Twisted_Algebra:
    """The twisted group algebra of the little co-group of k."""

    def __init__(self, group, k):
        self.group, self.k = group, [Q(x) for x in k]
        self.idx = group.little_cogroup(self.k)
        n = self.n = len(self.idx)
        rots = [mat(group.rot[i]) for i in self.idx]
        ts = [group.trans[i] for i in self.idx]
        key = {tuple(r.flatten()): a for a, r in enumerate(rots)}
        self.prod = np.zeros((n, n), dtype=int)
        self.omega = np.zeros((n, n), dtype=complex)
        for a in range(n):
            for b in range(n):
                c = key[tuple((rots[a] @ rots[b]).flatten())]
                T = [sum(int(rots[a][i, j]) * ts[b][j] for j in range(3)) + ts[a][i] - ts[c][i] for i in range(3)]
                assert group.lattice_vector(T), (group.hall, k, a, b)
                phase = sum(x * y for x, y in zip(self.k, T))
                self.prod[a, b] = c
                self.omega[a, b] = np.exp(2j * np.pi * float(phase % 1))

    def left(self, s):
        """The matrix of left multiplication by e_s on the algebra."""
        m = np.zeros((self.n, self.n), dtype=complex)
        for x in range(self.n):
            m[self.prod[s, x], x] += self.omega[s, x]
        return m

    def centre(self):
        """An orthonormal basis of the centre (columns)."""
        rows = []
        for s in range(self.n):
            # e_s z - z e_s = 0, z = sum_R c_R e_R: coefficient of each basis element.
            a = np.zeros((self.n, self.n), dtype=complex)
            for r in range(self.n):
                a[self.prod[s, r], r] += self.omega[s, r]
                a[self.prod[r, s], r] -= self.omega[r, s]
            rows.append(a)
        a = np.vstack(rows)
        _, sv, vh = np.linalg.svd(a)
        rank = int(np.sum(sv > 1e-8 * max(1.0, sv[0])))
        return vh[rank:].conj().T

    def dimensions(self, seed=1):
        """The dimensions of the irreps, in decreasing order, from the
        eigenspaces of a generic central element."""
        z = self.centre()
        rng = np.random.default_rng(seed)
        c = z @ (rng.normal(size=z.shape[1]) + 1j * rng.normal(size=z.shape[1]))
        lz = sum(c[r] * self.left(r) for r in range(self.n))
        ev = np.linalg.eigvals(lz)
        clusters = []
        for v in ev:
            for cl in clusters:
                if abs(cl[0] - v) < 1e-6 * max(1.0, abs(v)):
                    cl.append(v)
                    break
            else:
                clusters.append([v])
        dims = []
        for cl in clusters:
            d = int(round(np.sqrt(len(cl))))
            assert d * d == len(cl), (self.group.hall, self.k)
            dims.append(d)
        assert len(dims) == z.shape[1] and sum(d * d for d in dims) == self.n
        return sorted(dims, reverse=True)

    def irreps(self, seed=2):
        """One unitary matrix set per irrep: a list of arrays D[a] (a over
        the little co-group), each irrep once, found as the eigenspaces of a
        generic Hermitian element of the commutant."""
        rng = np.random.default_rng(seed)
        ls = [self.left(s) for s in range(self.n)]
        h = rng.normal(size=(self.n, self.n)) + 1j * rng.normal(size=(self.n, self.n))
        h = h + h.conj().T
        b = sum(l @ h @ l.conj().T for l in ls)
        w, v = np.linalg.eigh(b)
        spaces, i = [], 0
        while i < self.n:
            j = i + 1
            while j < self.n and abs(w[j] - w[i]) < 1e-7 * max(1.0, abs(w[i])):
                j += 1
            spaces.append(v[:, i:j])
            i = j
        out, chars = [], []
        for u in spaces:
            d = [u.conj().T @ l @ u for l in ls]
            ch = np.array([np.trace(x) for x in d])
            if any(np.allclose(ch, c, atol=1e-6) for c in chars):
                continue
            chars.append(ch)
            out.append(d)
        assert sorted((m[0].shape[0] for m in out), reverse=True) == self.dimensions()
        return out

    def check_irrep(self, d):
        """D(a) D(b) = w(a, b) D(ab) for every pair."""
        for a in range(self.n):
            for b in range(self.n):
                assert np.allclose(d[a] @ d[b], self.omega[a, b] * d[self.prod[a, b]], atol=1e-9)


def xyz_text(r, t):
    """An operator as x,y,z text, translations as fractions: -x,y+1/2,-z+1/2."""
    out = []
    for i in range(3):
        s = ""
        for j, v in enumerate("xyz"):
            c = r[3 * i + j]
            if c == 0:
                continue
            sign = "-" if c < 0 else ("+" if s else "")
            s += sign + ("" if abs(c) == 1 else str(abs(c))) + v
        if t[i] != 0:
            s += "+" + str(Q(t[i]))
        out.append(s)
    return ",".join(out)
