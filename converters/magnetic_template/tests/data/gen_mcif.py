#!/usr/bin/python3
"""Magnetic CIF files for the template tests, composed independently of the
reader: the operators of spglib's magnetic groups (shared/reference/
magnetic.json) written through gemmi's CIF document API, and what the
templates must give for them.

Usage: gen_mcif.py [--check]
       (with --check, exit 1 when a committed file differs from a fresh run,
       77 when gemmi or the json is not at hand)

mcif/<name>.mcif: 62.448 (type 3: one magnetic and one non-magnetic atom),
14.84 (type 4, anti-centring translations) and 62.442 (grey, no moments).

The 62.448 file is also the structure of the example examples/mcif_to_pcr
(written there as pnma_448.mcif).

mcif/expected.txt, one block per file:
  group <file> <bns> <nops> <n_clat> <n_ant>
  op r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3 tr    (every operator of
     spglib's list, translations as fractions in [0,1) to 6 decimals)
  atom <label> <species code> <x> <y> <z> <mx> <my> <mz> | none
n_clat counts the pure lattice translations without time reversal, the null
one left out; n_ant those with time reversal.
"""
import json
import os
import sys
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', '..', 'library', 'spacegroups', 'tests', 'data'))
from shared_reference import shared_reference  # noqa: E402


def triplet(r, t):
    rows = []
    for i in range(3):
        s = ''
        for j in range(3):
            c = r[i][j]
            if c == 0:
                continue
            s += ('-' if c < 0 else ('+' if s else '')) + ('' if abs(c) == 1 else str(abs(c))) + 'xyz'[j]
        if t[i] != 0:
            s += '+' + str(t[i])
        rows.append(s or '0')
    return ','.join(rows)


# name, BNS number, BNS symbol, parent symbol, cell, atoms (label, type,
# x, y, z, B, occupancy, moment or None, species code expected)
FILES = [
    ('pnma_448', '62.448', "Pn'ma'", 'Pnma', (5.4321, 7.6543, 5.3012, 90, 90, 90),
     [('Mn1', 'Mn3+', '0', '0', '0', '0.45', '1.0', (3.1, 0.0, 0.4), 'MMN3'),
      ('O1', 'O', '0.0123', '0.25', '0.4567', '0.62', '1.0', None, 'O')]),
    ('p21c_84', '14.84', 'P_C2_1/c', 'P21/c', (5.1111, 6.2222, 7.3333, 90, 101.5, 90),
     [('Ho1', 'Ho3+', '0.1234', '0.2345', '0.3456', '0.3', '1.0', (1.5, -0.5, 2.0), 'JHO3')]),
    ('pnma_grey', '62.442', "Pnma1'", 'Pnma', (5.4321, 7.6543, 5.3012, 90, 90, 90),
     [('Fe1', 'Fe3+', '0', '0', '0', '0.5', '1.0', None, 'Fe3+')]),
]


def compose(gemmi, g, spec):
    name, bns, symbol, parent, cell, atoms = spec
    ops = [(o['r'], [Fraction(x).limit_denominator(24) % 1 for x in o['t']], -1 if o['tr'] else 1) for o in g['ops']]
    doc = gemmi.cif.Document()
    block = doc.add_new_block(name)
    block.set_pair('_parent_space_group.name_H-M', "'%s'" % parent)
    block.set_pair('_parent_space_group.IT_number', str(g['number']))
    block.set_pair('_magnetic_space_group.transform_from_parent_Pp_abc', "'a,b,c;0,0,0'")
    block.set_pair('_magnetic_space_group.transform_to_standard_Pp_abc', "'a,b,c;0,0,0'")
    block.set_pair('_space_group_magn.number_BNS', bns)
    block.set_pair('_space_group_magn.name_BNS', '"%s"' % symbol)
    for v, key in zip(cell, ['length_a', 'length_b', 'length_c', 'angle_alpha', 'angle_beta', 'angle_gamma']):
        block.set_pair('_cell_' + key, str(v))
    loop = block.init_loop('_space_group_symop_magn_operation.', ['id', 'xyz'])
    for k, o in enumerate(ops):
        loop.add_row([str(k + 1), triplet(o[0], o[1]) + ',%+d' % o[2]])
    loop = block.init_loop('_atom_site_', ['label', 'type_symbol', 'fract_x', 'fract_y', 'fract_z',
                                           'B_iso_or_equiv', 'occupancy'])
    for a in atoms:
        loop.add_row(list(a[:7]))
    moments = [a for a in atoms if a[7] is not None]
    if moments:
        loop = block.init_loop('_atom_site_moment.', ['label', 'crystalaxis_x', 'crystalaxis_y', 'crystalaxis_z'])
        for a in moments:
            loop.add_row([a[0]] + ['%.3f' % v for v in a[7]])
    ident = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    pure = [o for o in ops if o[0] == ident]
    n_clat = sum(1 for o in pure if o[2] == 1) - 1
    n_ant = sum(1 for o in pure if o[2] == -1)
    exp = ['group %s.mcif %s %d %d %d\n' % (name, bns, len(ops), n_clat, n_ant)]
    for r, t, tr in ops:
        exp.append('op ' + ' '.join(str(x) for row in r for x in row) + ' ' +
                   ' '.join('%.6f' % float(x) for x in t) + ' %d\n' % tr)
    for a in atoms:
        m = 'none' if a[7] is None else '%.6f %.6f %.6f' % a[7]
        exp.append('atom %s %s %s %s %s %s\n' % (a[0], a[8], a[2], a[3], a[4], m))
    return doc.as_string(gemmi.cif.Style.Simple), ''.join(exp)


def main():
    check = sys.argv[1:2] == ['--check']
    try:
        import gemmi
    except ImportError:
        print('gen_mcif.py: gemmi is not at hand', file=sys.stderr)
        sys.exit(77 if check else 1)
    path = shared_reference('magnetic.json')
    if path is None:
        print('gen_mcif.py: no shared/reference/magnetic.json', file=sys.stderr)
        sys.exit(77 if check else 1)
    by_bns = {g['bns']: g for g in json.load(open(path))}
    files = {}
    expected = ['# Generated by gen_mcif.py from magnetic.json (spglib) through gemmi. Do not edit.\n']
    for spec in FILES:
        text, exp = compose(gemmi, by_bns[spec[1]], spec)
        files[spec[0] + '.mcif'] = text
        expected.append(exp)
    files['expected.txt'] = ''.join(expected)
    out = os.path.join(HERE, 'mcif')
    example = os.path.join(HERE, '..', '..', '..', '..', 'examples', 'mcif_to_pcr', 'pnma_448.mcif')
    files[os.path.relpath(example, out)] = files['pnma_448.mcif']
    if check:
        stale = [n for n, t in files.items()
                 if not os.path.exists(os.path.join(out, n)) or open(os.path.join(out, n)).read() != t]
        if stale:
            sys.exit('mcif/ is stale (%s ...): rerun tests/data/gen_mcif.py' % stale[0])
        print('mcif/: %d files reproduced' % len(files))
        return
    os.makedirs(out, exist_ok=True)
    for n, t in files.items():
        with open(os.path.join(out, n), 'w') as f:
            f.write(t)
    print(len(files) - 1, 'files')


if __name__ == '__main__':
    main()
