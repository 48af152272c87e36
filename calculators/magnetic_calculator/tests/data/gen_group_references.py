#!/usr/bin/python3
"""References of the calculator's magnetic-group tests, from two sources
independent of the program:

- the ISO-MAG tables of Stokes and Campbell (H. T. Stokes and B. J.
  Campbell, ISO-MAG, ISOTROPY Software Suite, iso.byu.edu, after D. B.
  Litvin's Magnetic Group Tables, IUCr 2013), as Debian's python3-pymatgen
  ships them (pymatgen/symmetry/symm_data_magnetic.sqlite) and decodes them
  (pymatgen.symmetry.maggroups.MagneticSpaceGroup);
- spglib's magnetic database as shared/reference/magnetic.json holds it.

Usage: gen_group_references.py [--check]
       (with --check, exit 1 when the committed files differ from a fresh run)

magnetic_groups.txt, one line per group in the BNS order of the decode:
  BNS number|BNS symbol|OG number|OG symbol|type|multiplicity|centrosymmetry|
  lattice|centring vectors|anti-centring vectors|OG-BNS transformation
with vectors as "x,y,z" in 24ths joined by ";" and "-" for none. The
multiplicity is the number of operators times the number of centrings; the
centrosymmetry tells whether -1 (without time reversal) is an operator,
with a translation that a centring removes ("origin") or not ("off"). The OG-BNS transformation is
that of the sqlite file (basis vectors, ";", origin).

magnetic_operators.txt, one line per group: the BNS number and its
operators, each "r9/t3/s" (rotation row by row, translation in 24ths
reduced modulo 24, time-reversal sign), taken from magnetic.json and carried
into the setting of the ISO-MAG tables with the change of setting that the
magnetic library's tests commit (library/magnetic/tests/data/
setting_transformations.txt: a signed axis permutation and an origin shift
in eighths); for the two groups that have none, the decode's operators.
The script checks that each carried set equals the decode's.
"""
import json
import os
import sys
from fractions import Fraction

import numpy as np
import pymatgen.core  # noqa: F401  (loads the package in the order it needs)
from pymatgen.symmetry.maggroups import MagneticSpaceGroup

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..', '..'))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', '..', 'library', 'spacegroups', 'tests', 'data'))
from shared_reference import reference_file  # noqa: E402
TRANSFORMS = os.path.join(ROOT, 'library', 'magnetic', 'tests', 'data', 'setting_transformations.txt')
GROUPS = os.path.join(HERE, 'magnetic_groups.txt')
OPERATORS = os.path.join(HERE, 'magnetic_operators.txt')


def t24(v):
    return tuple(int(round(float(x) * 24)) % 24 for x in v)


def vec_text(v):
    return ','.join(str(x) for x in v)


def decode_all():
    out = []
    for i in range(1, 1652):
        d = MagneticSpaceGroup(i)._data
        out.append(d)
    out.sort(key=lambda d: tuple(d['bns_number']))
    return out


def decode_ops(d):
    cents = [t24(l['vector']) for l in d['bns_lattice'] if t24(l['vector']) != (0, 0, 0)]
    cents = [(0, 0, 0)] + cents
    ops = set()
    for o in d['bns_operators']:
        op = o['op']
        r = tuple(int(round(x)) for x in np.array(op.rotation_matrix).flatten())
        t = t24(op.translation_vector)
        s = int(op.time_reversal)
        for c in cents:
            ops.add((r, tuple((t[k] + c[k]) % 24 for k in range(3)), s))
    return ops, cents


def read_transforms():
    tr = {}
    with open(TRANSFORMS) as f:
        for line in f:
            if line.startswith('#'):
                continue
            p = line.split()
            if p[2] == 'none':
                tr[p[1]] = None
            else:
                P = np.array([int(x) for x in p[2:11]]).reshape(3, 3)
                o = np.array([Fraction(int(x), 8) for x in p[11:14]])
                tr[p[1]] = (P, o)
    return tr


def carried(ops, P, o):
    """spglib's operators (W', w') back into the tables' setting:
    W = P W' P^-1, w = P w' - (W - I) o."""
    Pi = np.rint(np.linalg.inv(P)).astype(int)
    out = set()
    for r, t, s in ops:
        Wp = np.array(r).reshape(3, 3)
        W = P @ Wp @ Pi
        wp = [Fraction(x, 24) for x in t]
        w = [sum(P[i][k] * wp[k] for k in range(3)) - sum((W[i][k] - (i == k)) * o[k] for k in range(3))
             for i in range(3)]
        out.add((tuple(int(x) for x in W.flatten()), tuple(int(x * 24) % 24 for x in w), s))
    return out


def blobs():
    """The OG-BNS transformations as the sqlite file holds them: 13 signed
    bytes, the matrix column by column (new basis vector i is row i), the
    origin numerators and their denominator. pymatgen's own text of some of
    them is the transpose."""
    import importlib.util
    import sqlite3
    spec = importlib.util.find_spec('pymatgen.symmetry')
    path = os.path.join(list(spec.submodule_search_locations)[0], 'symm_data_magnetic.sqlite')
    db = sqlite3.connect('file:' + path + '?mode=ro', uri=True)
    out = {}
    for b1, b2, blob in db.execute('SELECT BNS1, BNS2, OG_BNS_transform FROM space_groups'):
        if blob:
            v = [x if x < 128 else x - 256 for x in bytes(blob)]
            rows = []
            for r in range(3):
                terms = ''
                for c, axis in enumerate('abc'):
                    k = v[3 * c + r]
                    if k:
                        terms += ('+' if k > 0 and terms else '') + ('-' if k < 0 else '') + \
                                 (str(abs(k)) if abs(k) != 1 else '') + axis
                rows.append(terms or '0')
            o = [str(Fraction(v[9 + i], v[12])) for i in range(3)]
            out['%d.%d' % (b1, b2)] = ','.join(rows) + ';' + ','.join(o)
    return out


def lattice_letter(label):
    return label[:3] if len(label) > 2 and label[1] == '_' else label[:1]


def make():
    decode = decode_all()
    spg = {g['bns']: g for g in json.load(open(reference_file('magnetic.json')))}
    transforms = read_transforms()
    blob_of = blobs()
    group_lines = []
    op_lines = []
    for d in decode:
        bns = '%d.%d' % tuple(d['bns_number'])
        og = '%d.%d.%d' % tuple(d['og_number'])
        ops, cents = decode_ops(d)
        anti = sorted({t for r, t, s in ops if r == (1, 0, 0, 0, 1, 0, 0, 0, 1) and s == -1})
        inv = [t for r, t, s in ops if r == (-1, 0, 0, 0, -1, 0, 0, 0, -1) and s == 1]
        centre = 'none' if not inv else ('origin' if (0, 0, 0) in inv else 'off')
        trf = blob_of[bns] if d['magtype'] == 4 else '-'
        group_lines.append('|'.join([bns, d['bns_label'], og, d['og_label'], str(d['magtype']), str(len(ops)), centre,
                                     lattice_letter(d['bns_label']),
                                     ';'.join(vec_text(c) for c in cents[1:]) or '-',
                                     ';'.join(vec_text(a) for a in anti) or '-', trf or '-']))
        ref = spg[bns]
        sops = {(tuple(x for row in o['r'] for x in row), t24(o['t']), -1 if o['tr'] else 1) for o in ref['ops']}
        tf = transforms.get(bns)
        if tf is None:
            use = ops
        else:
            use = carried(sops, *tf)
            if use != ops:
                raise SystemExit('spglib and the tables disagree on %s' % bns)
        op_lines.append(bns + ' ' + ' '.join('%s/%s/%d' % (vec_text(r), vec_text(t), s) for r, t, s in sorted(use)))
    head = '# Generated by gen_group_references.py from python3-pymatgen\'s ISO-MAG tables ' \
           '(Stokes and Campbell) and magnetic.json. Do not edit.'
    return (head + '\n' + '\n'.join(group_lines) + '\n', head + '\n' + '\n'.join(op_lines) + '\n')


def main():
    texts = make()
    paths = (GROUPS, OPERATORS)
    if '--check' in sys.argv:
        bad = [p for p, t in zip(paths, texts) if not os.path.exists(p) or open(p).read() != t]
        if bad:
            print('out of date:', ' '.join(bad))
            return 1
        return 0
    for p, t in zip(paths, texts):
        with open(p, 'w') as f:
            f.write(t)
    return 0


if __name__ == '__main__':
    sys.exit(main())
