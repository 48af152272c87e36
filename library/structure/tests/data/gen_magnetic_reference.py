#!/usr/bin/python3
"""Reference flags of the magnetic reflection tests, from a numpy structure factor.

Reads the 1651 magnetic space groups of shared/reference/magnetic.json (spglib's
database; path as the first argument, default beside the repository) and, per
group, computes for every h with |h|, |k|, |l| <= 4:
  nuclear  F_N(h) = sum_i exp(2 pi i h.(R_i x + t_i))
  magnetic F_M(h) = sum_i theta_i det(R_i) R_i m exp(2 pi i h.(R_i x + t_i))
over all operators (centrings and anti-centrings included) for three random
general positions x and moments m; a flag is set when |F| > 1e-6 for any of
them.

Writes mag_reflections.txt for a selection of groups, one block each:
  group <uni>|<BNS>|<type>|<number of operators>
  <operator lines "R11 R12 R13 R21 R22 R23 R31 R32 R33 t1 t2 t3 tr", the
   rotation row by row, the translation in 24ths, tr 1 with time reversal>
  cell a b c alpha beta gamma      a cell whose metric all rotations keep
  flags <729 characters>           '0' + (1 if F_N != 0) + (2 if F_M != 0),
                                   h, k, l from -4 to 4, h outermost

and prints, over all 1651 groups, how many groups two absence rules get wrong
against the magnetic flags: the rule with NINT(cos 2 pi h.t) (type 4 by its
anti-centrings alone) and the rule |sum exp(2 pi i h.t_i) trace(M_i)| < 1e-3
over the operators with h.R_i = h (type 2 always absent).
"""
import itertools
import json
import math
import os
import sys

try:
    import numpy as np
except ImportError:
    print('numpy not available: skipped')
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'spacegroups', 'tests', 'data'))
from shared_reference import shared_reference  # noqa: E402
BOX = np.array(list(itertools.product(range(-4, 5), repeat=3)))


def flags_of(g, rng):
    rot = np.array([op['r'] for op in g['ops']], dtype=float)      # (n, 3, 3)
    tr = np.array([op['t'] for op in g['ops']], dtype=float)       # (n, 3)
    theta = np.array([-1.0 if op['tr'] else 1.0 for op in g['ops']])
    det = np.linalg.det(rot)
    mmat = (theta * det)[:, None, None] * rot
    nuc = np.zeros(len(BOX), bool)
    mag = np.zeros(len(BOX), bool)
    for _ in range(3):
        x = rng.random(3)
        m = rng.normal(size=3)
        pos = np.einsum('nij,j->ni', rot, x) + tr                   # (n, 3)
        ph = np.exp(2j * np.pi * BOX @ pos.T)                       # (h, n)
        fn = ph.sum(axis=1)
        fm = ph @ np.einsum('nij,j->ni', mmat, m)                   # (h, 3)
        nuc |= np.abs(fn) > 1e-6
        mag |= np.linalg.norm(fm, axis=1) > 1e-6
    return nuc, mag


def nint(x):
    return math.floor(x + 0.5) if x >= 0 else -math.floor(-x + 0.5)


def stabilizer(g, h):
    for op in g['ops']:
        r = np.array(op['r'])
        if (h @ r == h).all():
            yield op, r


def old_rule_absent(g, h):
    typ = g['type']
    if typ == 2:
        return True
    if typ == 4:
        for op in g['ops']:
            if op['tr'] and op['r'] == [[1, 0, 0], [0, 1, 0], [0, 0, 1]]:
                if nint(math.cos(2 * math.pi * float(h @ np.array(op['t'])))) == -1:
                    return False
        return True
    s = 0
    for op, r in stabilizer(g, h):
        c = nint(math.cos(2 * math.pi * float(h @ np.array(op['t']))))
        theta = -1 if op['tr'] else 1
        s += c * theta * round(np.linalg.det(r)) * np.trace(r)
    return s == 0


def new_rule_absent(g, h):
    if g['type'] == 2:
        return True
    s = 0
    for op, r in stabilizer(g, h):
        theta = -1 if op['tr'] else 1
        s += np.exp(2j * np.pi * float(h @ np.array(op['t']))) * theta \
            * round(np.linalg.det(r)) * np.trace(r)
    return abs(s) < 1e-3


def cell_of(g, rng):
    rots = {tuple(map(tuple, op['r'])) for op in g['ops']}
    a = rng.normal(size=(3, 3))
    g0 = a @ a.T + 3 * np.eye(3)
    gm = sum(np.array(r).T @ g0 @ np.array(r) for r in rots)
    lengths = np.sqrt(np.diag(gm))
    scale = 5.0 / lengths.min()
    lengths = lengths * scale
    gm = gm * scale * scale
    ang = [math.degrees(math.acos(gm[j, k] / (lengths[j] * lengths[k])))
           for j, k in ((1, 2), (0, 2), (0, 1))]
    return list(lengths) + ang


def t24(t):
    out = []
    for x in t:
        assert abs(x * 24 - round(x * 24)) < 1e-9, t
        out.append(round(x * 24) % 24)
    return out


def main():
    check = '--check' in sys.argv[1:]
    args = [a for a in sys.argv[1:] if a != '--check']
    path = args[0] if args else shared_reference('magnetic.json')
    if path is None or not os.path.exists(path):
        print('magnetic.json not found: skipped')
        return 77
    groups = json.load(open(path))
    assert len(groups) == 1651
    rng = np.random.default_rng(20240611)
    wrong_old, wrong_new, spurious = [], [], []
    flags = {}
    for g in groups:
        nuc, mag = flags_of(g, rng)
        flags[g['uni']] = (nuc, mag)
        old = np.array([old_rule_absent(g, h) for h in BOX])
        new = np.array([new_rule_absent(g, h) for h in BOX])
        if (old == mag).any():
            wrong_old.append(g)
        if (~old & ~mag).any():
            spurious.append(g)
        if (new == mag).any():
            wrong_new.append(g)
    screws = [g for g in wrong_old if g['number'] in (169, 170, 171, 172, 178, 179, 180, 181)]
    print('NINT(cos) rule: wrong in %d groups (%d of type 4, %d on 6-fold screws), '
          'spurious intensity in %d (%d of type 4); trace rule: wrong in %d'
          % (len(wrong_old), sum(g['type'] == 4 for g in wrong_old), len(screws), len(spurious),
             sum(g['type'] == 4 for g in spurious), len(wrong_new)))
    # The selection: grey groups, types 1, 3 and 4 with and without centring,
    # groups the NINT(cos) rule gets wrong, and the hexagonal screw groups.
    by_bns = {g['bns']: g for g in groups}
    pick = ['1.1', '1.2', '1.3', '2.4', '2.5', '2.6', '2.7', '14.76', '62.442', '139.532', '194.264', '4.7', '4.9', '4.10',
            '14.75', '14.77', '14.79', '14.80', '14.82', '14.84',
            '15.85', '15.89', '15.90', '15.91',
            '62.441', '62.446', '62.448', '62.450', '62.455',
            '139.531', '139.536', '139.540',
            '148.17', '148.19', '155.45', '166.97', '167.103',
            '169.113', '169.114', '170.117', '171.121', '172.125', '178.155',
            '180.168', '194.263', '194.268', '225.113', '229.143']
    chosen = []
    for b in pick:
        if b in by_bns:
            chosen.append(by_bns[b])
    for g in wrong_old:
        if g['type'] == 4 and g not in chosen and sum(x['type'] == 4 for x in chosen) < 24:
            chosen.append(g)
    chosen.sort(key=lambda g: g['uni'])
    lines = []
    for g in chosen:
        lines.append('group %d|%s|%d|%d' % (g['uni'], g['bns'], g['type'], len(g['ops'])))
        for op in g['ops']:
            lines.append(' '.join('%d' % x for row in op['r'] for x in row) + ' '
                         + ' '.join('%d' % x for x in t24(op['t'])) + ' %d' % op['tr'])
        lines.append('cell ' + ' '.join('%.6f' % x for x in cell_of(g, rng)))
        nuc, mag = flags[g['uni']]
        lines.append('flags ' + ''.join(chr(48 + int(n) + 2 * int(m)) for n, m in zip(nuc, mag)))
    text = '\n'.join(lines) + '\n'
    out = os.path.join(HERE, 'mag_reflections.txt')
    print(len(chosen), 'groups:', ' '.join(g['bns'] for g in chosen))
    if check:
        with open(out) as f:
            same = f.read() == text
        print('mag_reflections.txt', 'unchanged' if same else 'DIFFERS')
        return 0 if same else 1
    with open(out, 'w') as f:
        f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
