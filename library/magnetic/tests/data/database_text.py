"""Reads magnetic_data.txt as the generator writes it (one value group, one
operator, one vector or one position a line), for the Python checks of the
database tests. Values are exact: translations are Fractions, matrices
tuples of nine integers row by row."""
import os
import re
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, '..', '..', 'data', 'magnetic_data.txt')
TOKEN = re.compile(r'"[^"]*"|\S+')


def columns(v):
    """Nine numbers column by column -> the matrix row by row."""
    return tuple(v[3 * c + r] for r in range(3) for c in range(3))


class Group:
    pass


class Setting:
    pass


def read(path=DATA):
    lines = open(path).read().split('\n')
    pos = [0]

    def words():
        line = lines[pos[0]]
        pos[0] += 1
        return [w[1:-1] if w.startswith('"') else int(w) for w in TOKEN.findall(line)]

    def point_ops(n):
        ops = []
        for i in range(1, n + 1):
            w = words()
            assert w[0] == i
            ops.append((w[1], w[2], tuple(w[3:12])))
        return ops

    cubic, hexagonal = point_ops(48), point_ops(24)

    def setting(points):
        s = Setting()
        s.ops = []
        for _ in range(words()[0]):
            k, a, b, c, d, t = words()
            s.ops.append((points[k - 1][2], (Fraction(a, d), Fraction(b, d), Fraction(c, d)), t))
        s.lattice = []
        for _ in range(words()[0]):
            a, b, c, d = words()
            s.lattice.append((Fraction(a, d), Fraction(b, d), Fraction(c, d)))
        s.sites = []
        for _ in range(words()[0]):
            n, mult, letter = words()
            positions = []
            for _ in range(n):
                v = words()
                positions.append(((Fraction(v[0], v[3]), Fraction(v[1], v[3]), Fraction(v[2], v[3])),
                                  columns(v[4:13]), columns(v[13:22])))
            s.sites.append((mult, letter, positions))
        return s

    groups = []
    for uni in range(1, 1652):
        g = Group()
        w = words()
        g.uni = uni
        g.bns_parts, g.bns, g.bns_symbol = w[0:2], w[2], w[3]
        g.og_parts, g.og, g.og_symbol = w[4:7], w[7], w[8]
        g.type = words()[0]
        points = hexagonal if 143 <= g.bns_parts[0] <= 194 else cubic
        if g.type == 4:
            v = words()
            g.transform = (columns(v[0:9]), (Fraction(v[9], v[12]), Fraction(v[10], v[12]), Fraction(v[11], v[12])))
        g.bns_setting = setting(points)
        g.og_setting = setting(points) if g.type == 4 else None
        groups.append(g)
    return cubic, hexagonal, groups


# ---- Exact affine algebra, matrices as row-major 9-tuples -------------------------

def mul(a, b):
    return tuple(sum(a[3 * i + k] * b[3 * k + j] for k in range(3)) for i in range(3) for j in range(3))


def apply(a, v):
    return tuple(sum(a[3 * i + k] * v[k] for k in range(3)) for i in range(3))


def det(a):
    return (a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
            a[2] * (a[3] * a[7] - a[4] * a[6]))


def inverse(a):
    d = Fraction(det(a))
    cof = (a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
           a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
           a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3])
    return tuple(Fraction(x) / d for x in cof)


def scale(s, a):
    return tuple(s * x for x in a)


def add(u, v):
    return tuple(x + y for x, y in zip(u, v))


def sub(u, v):
    return tuple(x - y for x, y in zip(u, v))


def mod1(v):
    return tuple(x - (x.numerator // x.denominator) for x in (Fraction(y) for y in v))


IDENTITY = (1, 0, 0, 0, 1, 0, 0, 0, 1)


def centrings(lattice):
    """The non-integral lattice vectors modulo 1, the zero vector first."""
    out = [(Fraction(0),) * 3]
    for v in lattice:
        r = mod1(v)
        if r not in out:
            out.append(r)
    return out


def theta_of(w, moment):
    """+1 for a moment matrix det(W) W, -1 for -det(W) W, None otherwise."""
    d = det(w)
    if moment == scale(d, w):
        return 1
    if moment == scale(-d, w):
        return -1
    return None
