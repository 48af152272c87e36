#!/usr/bin/python3
"""Reference data of the magnetic-group builder tests, in exact fractions.

Usage: gen_builder_references.py [--check]
       (with --check, exit 1 when a committed file differs from a fresh run,
       77 when shared/reference is not at hand)

setting_cases.txt: changes of setting of database groups. For each case the
group's operators (general position with the time inversion of its moment
matrices, grey groups both, times the lattice centrings) carried by the
setting M;o (rows of M the new basis vectors in a, b, c; P = M^T):
    W' = P^-1 W P,  w' = P^-1 (w - (I - W) o)  modulo 1,
and expanded by the lattice of the new cell, P^-1 (c + n) modulo 1 for
every old centring c and n in [0, det)^3. Lines:
    case <BNS number> <setting> <multiplicity> <centrings> <anti-centrings>
    <R row by row, 9 integers> <t in 1440ths, 3 integers> <1 for time reversal, else 0>

explicit_blocks.txt: control-file blocks in explicit mode written from
spglib's operators (magnetic.json) of 60 groups, every type, in the three
notations by turn ("op,t", "op mx,my,mz", "op u,v,w t"): the inversion
(Cen 2) when 1 is there, the centrings and the anti-centrings as vector
blocks, the other operators reduced by them. Lines:
    block <uni> <BNS number> <line count>, then the block's lines,
    then "ops <n>" and spglib's n operators as above.

spacegroup_ops.txt: 30 space groups of spacegroups.json (cctbx): their
Hall symbol and every operator text, centring copies included:
    group <number> <Hall symbol>, then one operator a line.
"""
import json
import os
import sys
from fractions import Fraction

import database_text as dt

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'spacegroups', 'tests', 'data'))
from shared_reference import shared_reference  # noqa: E402

DEN = 1440


def units(v):
    out = []
    for x in v:
        n = Fraction(x) * DEN
        assert n.denominator == 1, v
        out.append(int(n) % DEN)
    return tuple(out)


def op_line(w, t, th):
    return ' '.join(str(x) for x in w) + ' ' + ' '.join(str(x) for x in units(t)) + ' %d' % (1 if th < 0 else 0)


# ---- Setting texts ---------------------------------------------------------------

def parse_row(expr):
    """'a-b/2+2c' -> (1, -1/2, 2)."""
    row = [Fraction(0)] * 3
    expr = expr.replace(' ', '')
    terms, cur = [], ''
    for ch in expr:
        if ch in '+-' and cur:
            terms.append(cur)
            cur = ch
        else:
            cur += ch
    if cur:
        terms.append(cur)
    for term in terms:
        sign = -1 if term.startswith('-') else 1
        term = term.lstrip('+-')
        letter = next(c for c in term if c in 'abc')
        k = 'abc'.index(letter)
        num, den = term.split(letter)[0], term.split(letter)[1]
        coeff = Fraction(num) if num else Fraction(1)
        if den.startswith('/'):
            coeff /= Fraction(den[1:])
        row[k] += sign * coeff
    return row


def parse_setting(text):
    m, o = text.split(';')
    M = [parse_row(r) for r in m.split(',')]
    origin = tuple(Fraction(x) for x in o.split(','))
    return M, origin


def det3(m):
    return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))


def inverse3(m):
    d = det3(m)
    c = [[m[(j + 1) % 3][(i + 1) % 3] * m[(j + 2) % 3][(i + 2) % 3] -
          m[(j + 1) % 3][(i + 2) % 3] * m[(j + 2) % 3][(i + 1) % 3] for j in range(3)] for i in range(3)]
    return [[c[i][j] / d for j in range(3)] for i in range(3)]


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def matvec(a, v):
    return [sum(a[i][k] * v[k] for k in range(3)) for i in range(3)]


def mod1(v):
    return tuple(x - (x.numerator // x.denominator) for x in v)


def standard_ops(g):
    s = g.bns_setting
    out = []
    for offset, w, moment in s.sites[0][2]:
        th = dt.theta_of(w, moment)
        ths = (1, -1) if th is None and g.type == 2 else (th,)
        for c in dt.centrings(s.lattice):
            for t in ths:
                out.append((w, mod1(dt.add(offset, c)), t))
    return out, dt.centrings(s.lattice)


def setting_case(g, text):
    M, o = parse_setting(text)
    P = [[M[j][i] for j in range(3)] for i in range(3)]
    Pi = inverse3(P)
    d = det3(M)
    n = int(d)
    assert n == d and n >= 1
    ops, cents = standard_ops(g)
    lattice = set()
    for c in cents:
        for i in range(n):
            for j in range(n):
                for k in range(n):
                    lattice.add(mod1(matvec(Pi, dt.add(c, (i, j, k)))))
    out = set()
    for w, t, th in ops:
        W = [[Fraction(w[3 * r + c]) for c in range(3)] for r in range(3)]
        Wn = matmul(Pi, matmul(W, P))
        assert all(x.denominator == 1 for row in Wn for x in row), text
        IW = [[(1 if r == c else 0) - W[r][c] for c in range(3)] for r in range(3)]
        u = [t[r] - matvec(IW, o)[r] for r in range(3)]
        tn = matvec(Pi, u)
        for L in lattice:
            out.add((tuple(int(x) for row in Wn for x in row), mod1(dt.add(tn, L)), th))
    anti = sum(1 for w, t, th in out if w == dt.IDENTITY and th < 0)
    return out, len(lattice), anti


SETTINGS = [
    ('62.441', 'a,b,c;0,0,0'), ('62.441', 'a,b,2c;0,0,0'), ('62.441', '2a,b,c;0,0,0'),
    ('62.441', 'a,b,c;1/4,1/4,1/4'), ('62.441', 'b,a,-c;0,0,0'), ('62.441', 'c,a,b;1/2,0,0'),
    ('62.448', 'a,b,2c;0,0,0'), ('62.448', '-b,a,c;0,0,1/4'), ('62.442', 'a,b,2c;0,0,0'),
    ('62.442', 'a,2b,c;0,1/4,0'), ('62.456', 'a,b,c;0,0,1/2'), ('62.456', '2a,2b,c;0,0,0'),
    ('136.499', 'a-b,a+b,c;0,0,0'), ('136.499', '-b,a,c;0,0,0'), ('136.499', 'a,b,2c;0,0,0'),
    ('136.499', 'a,b,c;1/2,1/2,1/2'), ('136.499', 'a-b,a+b,2c;1/4,1/4,0'), ('136.498', 'a-b,a+b,c;0,0,0'),
    ('136.504', 'a,b,2c;0,0,0'), ('194.266', 'a-b,a+2b,c;0,0,0'), ('194.266', 'a,b,2c;0,0,0'),
    ('194.266', '2a,2b,c;0,0,0'), ('194.268', 'a-b,a+2b,c;0,0,0'), ('194.270', 'a,b,c;0,0,1/4'),
    ('191.234', 'a-b,a+2b,c;0,0,0'), ('191.234', '2a+b,-a+b,c;0,0,0'), ('166.97', 'a,b,c;0,0,1/2'),
    ('166.97', '-a,-b,c;0,0,0'), ('225.116', 'a,b,c;1/4,1/4,1/4'), ('225.116', '2a,2b,2c;0,0,0'),
    ('225.116', 'b,c,a;1/2,0,0'), ('229.140', 'a,b,c;1/2,0,0'), ('221.92', 'a,b,c;1/2,1/2,1/2'),
    ('221.92', '2a,2b,2c;1/4,0,0'), ('14.75', 'a,b,c;0,1/4,0'), ('14.75', 'c,-b,a;0,0,0'),
    ('14.77', '2a,b,c;0,0,0'), ('14.80', 'a+c,b,-a;0,0,0'), ('2.4', 'a,b,c;1/2,1/2,1/2'),
    ('2.4', '2a,2b,2c;0,0,0'), ('15.85', 'a,b,c;1/4,1/4,0'), ('12.58', 'a+b,-a+b,c;0,0,0'),
]


def setting_cases(groups):
    by_number = {g.bns: g for g in groups}
    out = []
    for number, text in SETTINGS:
        ops, cc, anti = setting_case(by_number[number], text)
        out.append('case %s %s %d %d %d\n' % (number, text, len(ops), cc, anti))
        out += [op_line(*o) + '\n' for o in sorted(ops)]
    return out


# ---- Explicit blocks from spglib -----------------------------------------------------------

def frac(x):
    return Fraction(x).limit_denominator(48)


def spglib_set(entry):
    out = set()
    for op in entry['ops']:
        w = tuple(x for row in op['r'] for x in row)
        out.add((w, mod1(tuple(frac(x) for x in op['t'])), -1 if op['tr'] else 1))
    return out


def compose(a, b):
    """a after b."""
    wa, ta, tha = a
    wb, tb, thb = b
    return (dt.mul(wa, wb), mod1(dt.add(dt.apply(wa, tb), ta)), tha * thb)


def triplet(w, t, letters='xyz'):
    rows = []
    for r in range(3):
        s = ''
        for c in range(3):
            k = w[3 * r + c]
            if k:
                s += ('+' if k > 0 and s else '') + ('-' if k < 0 else '') + ('' if abs(k) == 1 else str(abs(k))) + letters[c]
        if t is not None and t[r]:
            s += '+' + str(t[r])
        rows.append(s or '0')
    return ','.join(rows)


def block_of(entry, notation):
    S = spglib_set(entry)
    ident = dt.IDENTITY
    minus = tuple(-x for x in ident)
    cent = sorted(t for w, t, th in S if w == ident and th > 0 and any(t))
    anti = sorted(t for w, t, th in S if w == ident and th < 0)
    cen = 2 if (minus, (0, 0, 0), 1) in S else 1
    covered, reps = set(), []
    for op in sorted(S, key=lambda o: (o[0] != ident, o)):
        if op in covered:
            continue
        reps.append(op)
        for inv in ([(ident, (0, 0, 0), 1), (minus, (0, 0, 0), 1)] if cen == 2 else [(ident, (0, 0, 0), 1)]):
            base = compose(inv, op)
            for c in [(0, 0, 0)] + cent:
                covered.add(compose((ident, c, 1), base))
            for a in anti:
                covered.add(compose((ident, a, -1), base))
    assert covered == S, entry['bns']
    lines = ['%s number: %s  <--Magnetic Space Group' % ('G%d' % entry['uni'], entry['bns']),
             'Transform to standard: a,b,c;0,0,0',
             ' Nsym Cen N_Clat N_Alat',
             '  %d %d %d %d' % (len(reps), cen, len(cent), len(anti))]
    if cent:
        lines.append('Centring vectors')
        lines += ['  %s %s %s' % tuple(str(float(x)) for x in c) for c in cent]
    if anti:
        lines.append('Anti-Centring vectors')
        lines += ['  %s %s %s' % tuple(str(float(x)) for x in a) for a in anti]
    lines.append('! the operators')
    for k, (w, t, th) in enumerate(reps, start=1):
        d = dt.det(w)
        m = dt.scale(th * d, w)
        if notation == 0:
            lines.append('SYMM%d %s,%+d' % (k, triplet(w, t), th))
        elif notation == 1:
            lines.append('SYMM%d %s %s' % (k, triplet(w, t), triplet(m, None, ('mx', 'my', 'mz'))))
        else:
            lines.append('SYMM%d %s %s %+d' % (k, triplet(w, t), triplet(m, None, 'uvw'), th))
    return lines, S


def explicit_blocks(data):
    by_type = {t: [e for e in data if e['type'] == t] for t in (1, 2, 3, 4)}
    chosen = []
    for t in (1, 2, 3, 4):
        es = by_type[t]
        chosen += [es[i * len(es) // 15] for i in range(15)]
    out = []
    for k, e in enumerate(chosen):
        lines, S = block_of(e, k % 3)
        out.append('block %d %s %d\n' % (e['uni'], e['bns'], len(lines)))
        out += [l + '\n' for l in lines]
        out.append('ops %d\n' % len(S))
        out += [op_line(*o) + '\n' for o in sorted(S)]
    return out


def spacegroup_ops(sgs):
    picks = [sgs[i * len(sgs) // 30] for i in range(30)]
    out = []
    for e in picks:
        out.append('group %d %s\n' % (e['number'], e['hall']))
        out += [o + '\n' for o in e['ops']]
    return out


def main():
    check = sys.argv[1:2] == ['--check']
    mag, sgs = shared_reference('magnetic.json'), shared_reference('spacegroups.json')
    if mag is None or sgs is None or not os.path.exists(mag) or not os.path.exists(sgs):
        print('gen_builder_references.py: shared/reference is not at hand', file=sys.stderr)
        sys.exit(77 if check else 1)
    _, _, groups = dt.read()
    head = '# Generated by gen_builder_references.py. Do not edit.\n'
    texts = {'setting_cases.txt': head + ''.join(setting_cases(groups)),
             'explicit_blocks.txt': head + ''.join(explicit_blocks(json.load(open(mag)))),
             'spacegroup_ops.txt': head + ''.join(spacegroup_ops(json.load(open(sgs))))}
    bad = False
    for name, text in texts.items():
        path = os.path.join(HERE, name)
        if check:
            if not os.path.exists(path) or open(path).read() != text:
                print(name, 'is stale: rerun tests/data/gen_builder_references.py')
                bad = True
        else:
            open(path, 'w').write(text)
    if bad:
        sys.exit(1)
    print('reproduced' if check else 'written', ', '.join(texts))


if __name__ == '__main__':
    main()
