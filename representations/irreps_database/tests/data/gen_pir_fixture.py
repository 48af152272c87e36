#!/usr/bin/python3
"""Writes a small irreps database in the layout of PIR_data.txt, made from
first principles, with its expected tables and reference matrices.

Operators of each group from cctbx's sgtbx; the real irreps at Gamma are
built from the operators themselves (the one-dimensional characters 1,
det R and the diagonal entries of the Cartesian matrices, and the
two- and three-dimensional blocks of the Cartesian polar and axial vector
representations); P 4/m m m at X = (1/2, 0, 0) gets the representations
induced over its star {X, Y}; P 1 gets the real form of exp(2 pi i k.t)
with k free. Every record passes a numpy multiplication-table test
(operators and the primitive translations, translations included) before
anything is written.

  gen_pir_fixture.py           write the files beside this script
  gen_pir_fixture.py --check   exit 1 when a committed file differs
"""
import math
import os
import sys

import numpy as np
from cctbx import sgtbx

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", ".."))
import gen_sg_index  # noqa: E402  (the record counts of the fixed index)

FIRST_OF = {}
_n = 1
for _g, _c in enumerate(gen_sg_index.COUNTS, start=1):
    FIRST_OF[_g] = _n
    _n += _c

CONSTANTS = [0.0, 1.0, -1.0, 0.5, -0.5, 0.25, -0.25,
             float(np.float32(math.sqrt(3) / 2)), -float(np.float32(math.sqrt(3) / 2)),
             float(np.float32(math.sqrt(2) / 2)), -float(np.float32(math.sqrt(2) / 2)),
             float(np.float32(math.sqrt(3) / 4)), -float(np.float32(math.sqrt(3) / 4)),
             float(np.float32((1 + math.sqrt(3)) / 4)), -float(np.float32((1 + math.sqrt(3)) / 4)),
             float(np.float32((math.sqrt(3) - 1) / 4)), -float(np.float32((math.sqrt(3) - 1) / 4))]

CENTRING_T = {"P": np.eye(3, dtype=int), "I": np.array([[0, 1, 1], [1, 0, 1], [1, 1, 0]])}
CENTRING_V = {"P": ([1, 0, 0], [0, 1, 0], [0, 0, 1], 1),
              "I": ([-1, 1, 1], [1, -1, 1], [1, 1, -1], 2)}


def code_of(x):
    for k, c in enumerate(CONSTANTS):
        if abs(x - c) < 1e-4:
            return k + 1
    raise ValueError("value %r is no constant" % x)


def point_operators(symbol):
    """Rotations (integer 3x3) of the coset representatives with t = 0."""
    g = sgtbx.space_group_info(symbol).group()
    out = []
    for op in g:
        t = op.t().as_double()
        if any(abs(x) > 1e-9 for x in t):
            continue
        r = np.array(op.r().as_double()).reshape(3, 3).round().astype(int)
        if not any((r == s).all() for s in out):
            out.append(r)
    return out


def cartesian(rots, hexagonal):
    if hexagonal:
        a = np.array([[1, -0.5, 0], [0, math.sqrt(3) / 2, 0], [0, 0, 1]])
    else:
        a = np.eye(3)
    ai = np.linalg.inv(a)
    return [a @ r @ ai for r in rots]


class Record:
    def __init__(self, n, sg, symbol, label, rots, mats, kspecs, narms, type_code=1, phases=None):
        self.n, self.sg, self.symbol, self.label = n, sg, symbol, label
        self.rots, self.mats = rots, [np.array(m, dtype=float) for m in mats]
        self.kspecs, self.narms, self.type = kspecs, narms, type_code
        self.phases = phases
        self.dim = self.mats[0].shape[0]
        k0 = np.array(kspecs[0]).reshape(4, 4, order="F")
        self.fixedk = not k0[0:3, 1:4].any()

    def k_vectors(self, p):
        ks = []
        for spec in self.kspecs:
            K = np.array(spec).reshape(4, 4, order="F")
            k = K[0:3, 0] / K[3, 0]
            if not self.fixedk:
                for j in range(1, 4):
                    if K[3, j] != 0:
                        k = k + K[0:3, j] * p[j - 1] / K[3, j]
            ks.append(k)
        return ks

    def translation(self, t, p):
        nk = len(self.kspecs)
        m = self.dim // nk
        h = m // 2
        T = np.zeros((self.dim, self.dim))
        for s, k in enumerate(self.k_vectors(p)):
            phi = 2 * math.pi * float(np.dot(k, t))
            b = s * m
            for i in range(m):
                T[b + i, b + i] = math.cos(phi)
            if abs(math.sin(phi)) > 1e-6:
                for i in range(h):
                    T[b + i, b + h + i] = math.sin(phi)
                    T[b + h + i, b + i] = -math.sin(phi)
        return T

    def stored(self, op):
        return np.array([CONSTANTS[code_of(x) - 1] for x in self.mats[op].reshape(-1)]).reshape(self.dim, self.dim)

    def matrix(self, r, t, p):
        """D of {r|t}: T(t - t_rep + w) S(rep), the representative having t = 0."""
        for op, s in enumerate(self.rots):
            if (s == r).all():
                w = np.zeros(3)
                if not self.fixedk:
                    ph = self.phases[op]
                    w = np.array(ph[0:3]) / ph[3]
                return self.translation(np.array(t) + w, p) @ self.stored(op)
        raise ValueError("no operator")

    def check_multiplication(self):
        c = self.symbol[0]
        v1, v2, v3, e = CENTRING_V[c]
        ops = [(r, np.zeros(3)) for r in self.rots]
        ops += [(np.eye(3, dtype=int), np.array(v) / e) for v in (v1, v2, v3)]
        p = [float(np.float32(x)) for x in (0.11, 0.12, 0.13)]
        for r1, t1 in ops:
            for r2, t2 in ops:
                lhs = self.matrix(r1, t1, p) @ self.matrix(r2, t2, p)
                rhs = self.matrix(r1 @ r2, r1 @ t2 + t1, p)
                if np.abs(lhs - rhs).max() > 1e-6:
                    raise SystemExit("record %d (%s): multiplication table fails" % (self.n, self.label))


GAMMA = [0, 0, 0, 1] + [0] * 12


def one_dim_characters(rots, carts):
    chars, seen = [], set()
    cands = [[1.0] * len(rots), [float(round(np.linalg.det(r))) for r in rots]]
    for i in range(3):
        d = [c[i, i] for c in carts]
        if all(abs(abs(x) - 1) < 1e-9 for x in d):
            cands.append([float(round(x)) for x in d])
            cands.append([float(round(x * np.linalg.det(r))) for x, r in zip(d, rots)])
    for ch in cands:
        key = tuple(ch)
        if key not in seen:
            seen.add(key)
            chars.append(ch)
    return chars


def gamma_records(sg, symbol, compact, blocks):
    rots = point_operators(symbol)
    carts = cartesian(rots, compact.startswith("P6"))
    recs = []
    n = FIRST_OF[sg]
    for i, ch in enumerate(one_dim_characters(rots, carts)):
        recs.append(Record(n, sg, compact, "GM%d" % (i + 1), rots, [[[x]] for x in ch], [GAMMA], 1))
        n += 1
    for name, sl in blocks:
        for axial in (False, True):
            mats = [c[sl, sl] * (np.linalg.det(r) if axial else 1) for c, r in zip(carts, rots)]
            recs.append(Record(n, sg, compact, name + ("g" if axial else "u"), rots, mats, [GAMMA], 1))
            n += 1
    return recs, n


def x_records(n):
    rots = point_operators("P 4/m m m")
    arms = [np.array([0.5, 0, 0]), np.array([0, 0.5, 0])]
    kspecs = [[1, 0, 0, 2] + [0] * 12, [0, 1, 0, 2] + [0] * 12]
    recs = []
    for i, chi in enumerate((lambda r: 1.0, lambda r: float(round(np.linalg.det(r))))):
        mats = []
        for r in rots:
            d = np.zeros((2, 2))
            for a in range(2):
                ka = r.T @ arms[a]
                for b in range(2):
                    diff = ka - arms[b]
                    if np.allclose(diff, np.round(diff)):
                        d[a, b] = chi(r)
            mats.append(d)
        recs.append(Record(n, 123, "P4/mmm", "X%d" % (i + 1), rots, mats, kspecs, 2))
        n += 1
    return recs


def all_records():
    recs = []
    p1 = Record(1, 1, "P1", "GP1", [np.eye(3, dtype=int)], [np.eye(2)],
                [[0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1]], 1, type_code=3, phases=[[0, 0, 0, 1]])
    recs.append(p1)
    recs += gamma_records(2, "P -1", "P-1", [])[0]
    recs += gamma_records(10, "P 1 2/m 1", "P2/m", [])[0]
    recs += gamma_records(47, "P m m m", "Pmmm", [])[0]
    g, n = gamma_records(123, "P 4/m m m", "P4/mmm", [("E", slice(0, 2))])
    recs += g + x_records(n)
    recs += gamma_records(191, "P 6/m m m", "P6/mmm", [("E1", slice(0, 2))])[0]
    recs += gamma_records(229, "I m -3 m", "Im-3m", [("T1", slice(0, 3))])[0]
    for r in recs:
        r.check_multiplication()
    return recs


def value_text(x):
    for v, s in ((0.0, "0"), (1.0, "1"), (-1.0, "-1")):
        if abs(x - v) < 1e-9:
            return s
    return "%.5f" % x


def op_bytes(r):
    m = np.zeros((4, 4), dtype=int)
    m[0:3, 0:3] = r
    m[3, 3] = 1
    return [int(x) for x in m.reshape(-1)]


def fixture_text(recs):
    out = ["Physically irreducible representations: a test fixture",
           "made from first principles by gen_pir_fixture.py",
           "(not the outside tables)"]
    for r in recs:
        out.append('%d %d "%s" "%s" %d %d %d %d %d' % (r.n, r.sg, r.symbol, r.label, r.dim, r.type, r.narms,
                                                      len(r.kspecs), len(r.rots)))
        out.append(" ".join(str(x) for s in r.kspecs for x in s))
        for op, rot in enumerate(r.rots):
            out.append(" ".join(str(x) for x in op_bytes(rot)))
            if not r.fixedk:
                out.append(" ".join(str(x) for x in r.phases[op]))
            vals = [value_text(x) for x in r.mats[op].reshape(-1)]
            # long matrices run over two lines, with a comment after the last value
            half = (len(vals) + 1) // 2 if len(vals) > 4 else len(vals)
            out.append(", ".join(vals[:half]))
            if half < len(vals):
                out.append(" ".join(vals[half:]) + "   ! end of matrix")
    return "\n".join(out) + "\n"


def tables_text(recs):
    """Expected tables: per record its header, fixedk and per operator the
    16 operator bytes, the phase (or 0 0 0 0) and the matrix codes."""
    out = []
    for r in recs:
        out.append("%d %d %s %s %d %d %d %d %d %d" % (r.n, r.sg, r.symbol, r.label, r.dim, r.type, r.narms,
                                                      len(r.kspecs), len(r.rots), 1 if r.fixedk else 0))
        out.append(" ".join(str(x) for s in r.kspecs for x in s))
        for op, rot in enumerate(r.rots):
            ph = r.phases[op] if not r.fixedk else [0, 0, 0, 0]
            codes = [code_of(x) for x in r.mats[op].reshape(-1)]
            out.append(" ".join(str(x) for x in op_bytes(rot) + ph + codes))
    return "\n".join(out) + "\n"


SHIFTS = {"P": [(0, 0, 0, 1), (1, 0, 0, 1), (0, -1, 2, 1), (1, 1, -1, 1)],
          "I": [(0, 0, 0, 1), (1, 0, 0, 1), (1, 1, 1, 2), (-1, 1, 3, 2)]}
P_REF = (0.1, 0.2, 0.3)


def reference_text(recs):
    """Per record, operator and lattice shift: the matrix of {R|shift}, by
    columns, at p = (0.1, 0.2, 0.3)."""
    out = []
    for r in recs:
        for op, rot in enumerate(r.rots):
            for s in SHIFTS[r.symbol[0]]:
                t = np.array(s[0:3]) / s[3]
                d = r.matrix(rot, t, P_REF)
                out.append("%d %d %d %d %d %d " % ((r.n, op + 1) + s) +
                           " ".join("%.17g" % x for x in d.reshape(-1, order="F")))
    return "\n".join(out) + "\n"


def main():
    recs = all_records()
    files = {"PIR_fixture.txt": fixture_text(recs), "PIR_fixture_tables.txt": tables_text(recs),
             "PIR_fixture_matrices.txt": reference_text(recs)}
    bad = 0
    for name, text in files.items():
        path = os.path.join(HERE, name)
        if "--check" in sys.argv:
            with open(path) as f:
                if f.read() != text:
                    print("%s differs from the generated data" % name)
                    bad = 1
        else:
            with open(path, "w") as f:
                f.write(text)
    return bad


if __name__ == "__main__":
    sys.exit(main())
