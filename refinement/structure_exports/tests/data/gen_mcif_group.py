#!/usr/bin/python3
"""Writes mcif_group_12.63.txt, the magnetic group BNS 12.63 of the spglib
database (shared/reference/magnetic.json) in the order of the group record
that the magnetic CIF writer reads: the reduced operators, their images by
the inversion, then the copies by every centring and anti-centring vector.
Usage: gen_mcif_group.py [--check]  (--check compares with the committed file).
"""
import json
import os
import sys
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', '..', 'library', 'spacegroups', 'tests', 'data'))
from shared_reference import reference_file  # noqa: E402
OUT = os.path.join(HERE, 'mcif_group_12.63.txt')


def xyz(r, t):
    parts = []
    for i in range(3):
        s = ''
        for j, c in enumerate('xyz'):
            if r[i][j] == 1:
                s += ('+' if s else '') + c
            elif r[i][j] == -1:
                s += '-' + c
        f = Fraction(t[i]).limit_denominator(12) % 1
        if f:
            s += '+%s' % f
        parts.append(s)
    return ','.join(parts)


def main():
    path = reference_file('magnetic.json')
    entry = next(e for e in json.load(open(path)) if e['bns'] == '12.63')
    ident = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    inv = [[-1, 0, 0], [0, -1, 0], [0, 0, -1]]
    cen = [(o['t'], o['tr']) for o in entry['ops'] if o['r'] == ident]
    cen.sort(key=lambda c: (c[1], c[0]))  # the null vector, centrings, then anti-centrings
    rots = []
    reduced = []
    for o in entry['ops']:
        if o['r'] in rots or [[-x for x in row] for row in o['r']] in rots:
            continue
        rots.append(o['r'])
        reduced.append(o)
    reduced.sort(key=lambda o: o['r'] != ident)
    neg = lambda r: [[-x for x in row] for row in r]
    full = reduced + [{'r': neg(o['r']), 't': [(-x) % 1 for x in o['t']], 'tr': o['tr']} for o in reduced]
    rows = []
    for t, tr in cen:
        for o in full:
            tt = [(a + b) % 1 for a, b in zip(o['t'], t)]
            rows.append((o['r'], tt, (o['tr'] + tr) % 2))
    n_c = sum(1 for c in cen if c[1] == 0)
    n_a = sum(1 for c in cen if c[1] == 1)
    lines = ['%s %d %d %d %d 2 %d' % (entry['bns'], entry['number'], len(reduced), n_c, n_a, len(rows))]
    for r, t, tr in rows:
        lines.append(' '.join(str(x) for row in r for x in row) + ' %s %d' % (xyz(r, t), -1 if tr else 1))
    text = '\n'.join(lines) + '\n'
    if '--check' in sys.argv:
        same = open(OUT).read() == text
        print('mcif_group_12.63.txt is ' + ('up to date' if same else 'out of date'))
        return 0 if same else 1
    open(OUT, 'w').write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
