#!/usr/bin/python3
"""Writes moment_op_rotations.txt: every distinct rotation part of the
operators of the 530 settings in shared/reference/spacegroups.json (nine
integers a row, row by row), for the test of the moment-operator texts.

Usage: gen_moment_op_rotations.py [--check]  (--check compares with the
committed file instead of writing it; exit 1 when they differ).
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', '..', 'library', 'spacegroups', 'tests', 'data'))
from shared_reference import reference_file  # noqa: E402
OUT = os.path.join(HERE, 'moment_op_rotations.txt')


def rotation(xyz):
    rows = []
    for comp in xyz.split(','):
        row = [0, 0, 0]
        sign = 1
        for ch in comp:
            if ch == '+':
                sign = 1
            elif ch == '-':
                sign = -1
            elif ch in 'xyz':
                row['xyz'.index(ch)] += sign
                sign = 1
        rows.append(row)
    return tuple(v for r in rows for v in r)


def main():
    rots = set()
    for g in json.load(open(reference_file('spacegroups.json'))):
        for op in g['ops']:
            # Translations are numbers and '/'; only the letters matter.
            rots.add(rotation(op.replace(' ', '')))
    text = '# distinct rotations of the 530 settings, rows of R\n' + ''.join(
        ' '.join('%d' % v for v in r) + '\n' for r in sorted(rots))
    if '--check' in sys.argv:
        same = open(OUT).read() == text
        print('moment_op_rotations.txt', 'matches' if same else 'differs')
        sys.exit(0 if same else 1)
    open(OUT, 'w').write(text)


if __name__ == '__main__':
    main()
