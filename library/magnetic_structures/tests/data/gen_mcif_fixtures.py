#!/usr/bin/python3
"""Magnetic CIF files composed independently of the reader: spglib's
magnetic groups (shared/reference/magnetic.json) written through gemmi's CIF
document API, and what a reader must find in them.

Usage: gen_mcif_fixtures.py [--check]
       (with --check, exit 1 when a committed file differs from a fresh run,
       77 when gemmi or the json is not at hand)

mcif/g<uni>.mcif: 120 groups of every type and crystal family. The operator
loop cycles through the three generations of keys (the four-column loop of
_magnetic_space_group_symop_id, the _space_group_symop.magn_ loops, the
_space_group_symop_magn_operation. loops); rows in random order; groups with
pure translations also through a centring loop (coset representatives in
the operator loop, the translations with their time reversal in the
centring loop) in every other file of the last two generations. Cells with
uncertainties, irreps, propagation vectors (kxkykz and separate form), atoms
with U or B, occupancy, multiplicity (in half the files), moments, moment
constraints and atom types.

mcif/expected.txt, one block per file:
  fixture <file> <uni> <type> <multiplicity>
  cell a b c alpha beta gamma sa sb sc salpha sbeta sgamma
  kvec <label> kx ky kz                 (one line per vector)
  irreps <count>
  atom <label> <mult> <stored occupancy> <species> <moment: mx my mz | none>
The multiplicity is an exact orbit count (fractions modulo whole cells); the
stored occupancy is the file's times mult / group multiplicity; the moment is
the file's after the moment constraint.
"""
import json
import os
import random
import sys
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'spacegroups', 'tests', 'data'))
from shared_reference import shared_reference  # noqa: E402


def frac(x):
    return Fraction(x).limit_denominator(24) % 1


def triplet(r, t, letters):
    rows = []
    for i in range(3):
        s = ''
        for j in range(3):
            c = r[i][j]
            if c == 0:
                continue
            s += ('-' if c < 0 else ('+' if s else '')) + ('' if abs(c) == 1 else str(abs(c))) + letters[j]
        if t is not None and t[i] != 0:
            s += ('+' if t[i] > 0 else '-') + str(abs(t[i]))
        rows.append(s or '0')
    return ','.join(rows)


def det(r):
    return (r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
            r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]))


def family(number):
    for top, name in ((2, 'tric'), (15, 'mono'), (74, 'orth'), (142, 'tetr'), (167, 'trig'), (194, 'hexa')):
        if number <= top:
            return name
    return 'cubi'


def orbit(ops, p):
    pts = set()
    for r, t, _ in ops:
        q = tuple((sum(r[i][j] * p[j] for j in range(3)) + t[i]) % 1 for i in range(3))
        pts.add(q)
    return len(pts)


def choose(data, rnd):
    bins = {}
    for g in data:
        bins.setdefault((family(g['number']), g['type']), []).append(g['uni'])
    chosen = []
    for key in sorted(bins):
        chosen += rnd.sample(bins[key], min(4, len(bins[key])))
    rest = [g['uni'] for g in data if g['uni'] not in chosen]
    chosen += rnd.sample(rest, 120 - len(chosen))
    return sorted(chosen)


def value(rnd, lo, hi, decimals=4):
    v = round(rnd.uniform(lo, hi), decimals)
    s = rnd.randint(1, 19)
    return v, s * 10.0 ** -decimals, '%.*f(%d)' % (decimals, v, s)


def cell_of(fam, rnd):
    a = value(rnd, 3, 12)
    b = value(rnd, 3, 12)
    c = value(rnd, 3, 12)
    right = (90.0, 0.0, '90')
    if fam == 'cubi':
        b = c = a
    elif fam in ('tetr',):
        b = a
    elif fam in ('trig', 'hexa'):
        b = a
    alpha = beta = gamma = right
    if fam == 'tric':
        alpha, beta, gamma = value(rnd, 80, 100, 3), value(rnd, 80, 100, 3), value(rnd, 80, 100, 3)
    elif fam == 'mono':
        beta = value(rnd, 95, 110, 3)
    elif fam in ('trig', 'hexa'):
        gamma = (120.0, 0.0, '120')
    return [a, b, c, alpha, beta, gamma]


def compose(gemmi, g, index, rnd):
    ops = [(o['r'], [frac(x) for x in o['t']], -1 if o['tr'] else 1) for o in g['ops']]
    gen = index % 3
    doc = gemmi.cif.Document()
    block = doc.add_new_block('g%d' % g['uni'])
    fam = family(g['number'])
    expect = ['fixture g%d.mcif %d %d %d\n' % (g['uni'], g['uni'], g['type'], len(ops))]

    block.set_pair(['_magnetic_space_group_standard_setting', '_magnetic_space_group.standard_setting',
                    '_magnetic_space_group.standard_setting'][gen], "'yes'")
    block.set_pair(['_parent_space_group_IT_number', '_parent_space_group.IT_number',
                    '_parent_space_group.IT_number'][gen], str(g['number']))
    block.set_pair(['_magnetic_space_group_BNS_number', '_space_group.magn_number_BNS',
                    '_space_group_magn.number_BNS'][gen], g['bns'])
    block.set_pair(['_magnetic_space_group_OG_number', '_space_group.magn_number_OG',
                    '_space_group_magn.number_OG'][gen], g['og'])
    block.set_pair('_magnetic_space_group.transform_from_parent_Pp_abc', "'a,b,c;0,0,0'")

    cell = cell_of(fam, rnd)
    names = ['length_a', 'length_b', 'length_c', 'angle_alpha', 'angle_beta', 'angle_gamma']
    for (v, s, text), name in zip(cell, names):
        block.set_pair(('_magnetic_cell_' if gen == 0 else '_cell_') + name, text)
    expect.append('cell ' + ' '.join('%.6g' % c[0] for c in cell) + ' ' + ' '.join('%.6g' % c[1] for c in cell) + '\n')

    if index % 4 != 3:
        loop = block.init_loop('_irrep_', ['id', 'dimension', 'small_dimension', 'direction_type', 'action',
                                           'modes_number'])
        nirr = 1 + index % 2
        for k in range(nirr):
            loop.add_row(['mGM%d+' % (k + 1), '2', '1', '(a,0)', 'primary' if k == 0 else 'secondary', str(k + 1)])
        expect.append('irreps %d\n' % nirr)
    else:
        expect.append('irreps 0\n')

    kvecs = [('k1', (Fraction(0), Fraction(0), Fraction(0)))]
    if index % 5 == 1:
        kvecs.append(('k2', (Fraction(1, 2), Fraction(0), Fraction(1, 2))))
    if index % 2 == 0:
        loop = block.init_loop('_magnetic_propagation_vector_', ['seq_id', 'kxkykz'])
        for lab, k in kvecs:
            loop.add_row([lab, gemmi.cif.quote('[%s,%s,%s]' % tuple(str(x) for x in k))])
    else:
        loop = block.init_loop('_magnetic_propagation_vector_', ['seq_id', 'kx', 'ky', 'kz'])
        for lab, k in kvecs:
            loop.add_row([lab] + [str(x) for x in k])
    for lab, k in kvecs:
        expect.append('kvec %s %.6f %.6f %.6f\n' % ((lab,) + tuple(float(x) for x in k)))

    # Operators, and the centring loop.
    ident = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    pure = [o for o in ops if o[0] == ident]
    use_centring = gen > 0 and len(pure) > 1 and (index // 3) % 2 == 0
    rows = ops
    if use_centring:
        reps, seen = [], set()
        for o in ops:
            key = (tuple(map(tuple, o[0])),)
            # one representative per coset of the pure translations
            images = {(tuple(map(tuple, o[0])), tuple((o[1][i] + p[1][i]) % 1 for i in range(3)), o[2] * p[2])
                      for p in pure}
            canon = min(images)
            if canon in seen:
                continue
            seen.add(canon)
            reps.append(o)
        rows = reps
    rows = list(rows)
    rnd.shuffle(rows)

    def mxmymz(o):
        m = [[o[2] * det(o[0]) * x for x in row] for row in o[0]]
        return triplet(m, None, ['mx', 'my', 'mz'])

    if gen == 0:
        loop = block.init_loop('_magnetic_space_group_symop_', ['id', 'operation_xyz', 'operation_mxmymz',
                                                                'operation_timereversal'])
        for k, o in enumerate(rows):
            loop.add_row([str(k + 1), triplet(o[0], o[1], 'xyz'), mxmymz(o), '%+d' % o[2]])
    elif gen == 1:
        loop = block.init_loop('_space_group_symop.magn_', ['id', 'operation_xyz', 'operation_mxmymz'])
        for k, o in enumerate(rows):
            loop.add_row([str(k + 1), triplet(o[0], o[1], 'xyz') + ',%+d' % o[2], mxmymz(o)])
    else:
        loop = block.init_loop('_space_group_symop_magn_operation.', ['id', 'xyz'])
        for k, o in enumerate(rows):
            loop.add_row([str(k + 1), triplet(o[0], o[1], 'xyz') + ',%+d' % o[2]])
    if use_centring:
        cen = sorted(pure, key=lambda p: (p[1] != [0, 0, 0] or p[2] != 1))
        if gen == 1:
            loop = block.init_loop('_space_group_symop.magn_centering_', ['id', 'xyz', 'mxmymz'])
            for k, p in enumerate(cen):
                loop.add_row([str(k + 1), triplet(ident, p[1], 'xyz') + ',%+d' % p[2], mxmymz(p)])
        else:
            loop = block.init_loop('_space_group_symop_magn_centering.', ['id', 'xyz'])
            for k, p in enumerate(cen):
                loop.add_row([str(k + 1), triplet(ident, p[1], 'xyz') + ',%+d' % p[2]])

    # Atoms.
    site_prefix = '_magnetic_atom_site_' if gen == 0 else '_atom_site_'
    with_mult = index % 2 == 0
    with_b = index % 7 == 3
    tags = ['label', 'type_symbol', 'fract_x', 'fract_y', 'fract_z', 'B_iso_or_equiv' if with_b else 'U_iso_or_equiv',
            'occupancy'] + (['symmetry_multiplicity'] if with_mult else []) + ['Wyckoff_label']
    loop = block.init_loop(site_prefix, tags)
    x = [Fraction(rnd.randint(1, 4999), 10000) for _ in range(3)]
    atoms = [('Fe1', 'Fe3+', x, '0.5(1)' if index % 3 == 0 else '1.0'),
             ('Mn2', 'Mn', [Fraction(0)] * 3, '1'),
             ('O1', 'O2-', [Fraction(1, 2), Fraction(1, 4), Fraction(0)], '1.0')]
    ops_full = [(o[0], o[1], o[2]) for o in ops]
    moments = {'Fe1': (1.25, -0.5, 2.0), 'Mn2': (0.0, 3.5, -1.0)}
    constraint = {0: None, 1: ('mx,my,0', [[1, 0, 0], [0, 1, 0], [0, 0, 0]]),
                  2: ('mx,mx,mz', [[1, 0, 0], [1, 0, 0], [0, 0, 1]])}[index % 3]
    for lab, typ, p, occ in atoms:
        mult = orbit(ops_full, p)
        coords = [('%.4f(%d)' % (float(c), 1 + k)) if c.denominator > 4 else str(float(c)) for k, c in enumerate(p)]
        row = [lab, typ] + coords + ['0.79(2)' if with_b else '0.0123(4)', occ]
        if with_mult:
            row.append(str(mult))
        row.append('a' if lab == 'Mn2' else 'g')
        loop.add_row(row)
    moment_tags = {0: ['label', 'crystalaxis_mx', 'crystalaxis_my', 'crystalaxis_mz'],
                   1: ['label', 'crystalaxis_x', 'crystalaxis_y', 'crystalaxis_z'],
                   2: ['label', 'crystalaxis_x', 'crystalaxis_y', 'crystalaxis_z', 'symmform']}[gen]
    loop = block.init_loop({0: '_magnetic_atom_site_moment_', 1: '_atom_site_moment_', 2: '_atom_site_moment.'}[gen],
                           moment_tags)
    for lab, m in moments.items():
        row = [lab] + ['%.2f(%d)' % (v, 3) for v in m]
        if gen == 2:
            row.append('mx,my,mz')
        loop.add_row(row)
    if constraint:
        loop = block.init_loop('', ['_magnetic_atom_site_moment_symmetry_constraints_label',
                                    '_atom_site_magnetic_moment_symmetry_constraints_mxmymz'])
        loop.add_row(['Fe1', constraint[0]])
    if index % 2 == 1:
        loop = block.init_loop('_atom_type_symbol', ['', '_ion', '_j0_form_factor', '_j2_form_factor'])
        loop.add_row(['Fe', 'Fe3+', '?', '?'])
        loop.add_row(['O', '.', '?', '?'])
    for lab, typ, p, occ in atoms:
        mult = orbit(ops_full, p)
        occ_v = float(occ.split('(')[0])
        species = typ
        if index % 2 == 1 and lab == 'Fe1':
            species = 'Fe3+'
        if index % 2 == 1 and lab == 'O1':
            species = '.'
        m = moments.get(lab)
        if m is not None and constraint and lab == 'Fe1':
            m = tuple(sum(constraint[1][i][j] * m[j] for j in range(3)) for i in range(3))
        expect.append('atom %s %d %.6f %s %s\n' % (lab, mult, occ_v * mult / len(ops), species,
                                                   'none' if m is None else '%.6f %.6f %.6f' % m))
    return doc.as_string(gemmi.cif.Style.Simple), ''.join(expect)


def main():
    check = sys.argv[1:2] == ['--check']
    try:
        import gemmi
    except ImportError:
        print('gen_mcif_fixtures.py: gemmi is not at hand', file=sys.stderr)
        sys.exit(77 if check else 1)
    path = shared_reference('magnetic.json')
    if path is None:
        print('gen_mcif_fixtures.py: no shared/reference/magnetic.json', file=sys.stderr)
        sys.exit(77 if check else 1)
    data = json.load(open(path))
    by_uni = {g['uni']: g for g in data}
    rnd = random.Random(12)
    files = {}
    expected = ['# Generated by gen_mcif_fixtures.py from magnetic.json (spglib) through gemmi. Do not edit.\n']
    for index, uni in enumerate(choose(data, rnd)):
        text, exp = compose(gemmi, by_uni[uni], index, rnd)
        files['g%d.mcif' % uni] = text
        expected.append(exp)
    files['expected.txt'] = ''.join(expected)
    out = os.path.join(HERE, 'mcif')
    if check:
        stale = [n for n, t in files.items()
                 if not os.path.exists(os.path.join(out, n)) or open(os.path.join(out, n)).read() != t]
        if stale:
            sys.exit('mcif/ is stale (%s ...): rerun tests/data/gen_mcif_fixtures.py' % stale[0])
        print('mcif/: %d files reproduced' % len(files))
        return
    os.makedirs(out, exist_ok=True)
    for n, t in files.items():
        with open(os.path.join(out, n), 'w') as f:
            f.write(t)
    print(len(files) - 1, 'files')


if __name__ == '__main__':
    main()
