#!/usr/bin/python3
"""Reference data for the Wyckoff table tests, from cctbx and spglib.

Run with Debian's interpreter (cctbx and spglib load only there):

    /usr/bin/python3 gen_wyckoff_reference.py SPACEGROUPS_JSON [SETTINGS_TSV]

SPACEGROUPS_JSON is the cctbx dump of the 530 settings of the Hall-symbol
table (Hall symbol, HM symbol, operators, Wyckoff positions). SETTINGS_TSV
lists the settings table: row, IT number, HM symbol, Hall symbol, code
(tab-separated, one row a line); by default settings_rows.tsv beside this
script, the settings table's own data file.

Reads wyckoff_sets.tsv beside this script and the origin shifts in
../tests/data/wyckoff_origin_shifts.tsv, and writes
../tests/data/wyckoff_reference.tsv: per Wyckoff row its row number, key, IT
number, settings row and that row's Hall symbol, the index (from 1) of the
setting with the same operators in SPACEGROUPS_JSON (and so in
spacegroups_ref.txt, its conversion with integer operators, in the same
order), the multiplicities of the special letters a, b, ... (the general
position left out), the cctbx letter of each text, the spglib letter of each
text, and the texts the letters were computed from.

Before writing, it checks every property the tests rely on and stops with
a message at the first that fails: each key names exactly one settings row,
in table order; that setting's Hall symbol generates one of the 530
operator sets; each text is a special position whose free parameters span
its fixed subspace; the orbits of the texts have the multiplicities of the
letters a, b, ... in order; the origin-choice and axes pairs correspond slot
by slot; and cctbx and spglib letter the texts in table order except in the
rows listed in LETTER_SWAPS and SPGLIB_SWAPS.
"""
import json
import os
import sys
from fractions import Fraction

import spglib
from cctbx import sgtbx, uctbx

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, '..', 'tests', 'data')

# Generic values of the free parameters: no special relation to any
# symmetry element of any group.
GENERIC = (Fraction(1371, 10000), Fraction(2629, 10000), Fraction(3817, 10000))
# A cell with no metric relation beyond those a group imposes (already
# Niggli-reduced, all angles obtuse), averaged over each group's rotations.
GENERIC_CELL = uctbx.unit_cell((9.1, 10.3, 11.7, 97.0, 101.0, 104.0))
# A general-position marker for spglib, far from every special position.
MARKER = (Fraction(611, 10000), Fraction(1723, 10000), Fraction(2851, 10000))

# Rows in which cctbx letters a text otherwise than the table's order; in
# each the letters are a swap within one multiplicity.
LETTER_SWAPS = {17, 18, 20, 23, 24, 26, 27, 159, 163, 165, 169, 238, 264, 265}
# Of those, the rows in which spglib differs from the table too (monoclinic
# cell choices 2 and 3).
SPGLIB_SWAPS = {17, 18, 23, 24, 26}

# Origin shifts (":1" coordinates plus shift = plain coordinates), as the
# table's origin-choice pairs state them, in the test data beside the
# reference. The five orthorhombic pairs have no stated shift and are
# checked only for equal multiplicity sequences.
def read_origin_shifts(path):
    shifts = {}
    for line in open(path):
        if line.startswith('#') or not line.strip():
            continue
        key, shift = line.rstrip('\n').split('\t')
        shifts[key] = shift
    return shifts


ORIGIN_SHIFTS = read_origin_shifts(os.path.join(DATA, 'wyckoff_origin_shifts.tsv'))


def fail(msg):
    sys.exit('gen_wyckoff_reference: ' + msg)


def frac(s):
    n, _, d = s.partition('/')
    return Fraction(int(n), int(d or 1))


def read_rows(path):
    rows = []
    for line in open(path):
        if line.startswith('#'):
            continue
        f = line.rstrip('\n').split('\t')
        texts = f[3].split(' ') if len(f) > 3 else []
        if int(f[0]) != len(rows) + 1 or int(f[2]) != len(texts):
            fail(f'wyckoff_sets.tsv: row {f[0]}: bad number or count')
        rows.append((int(f[0]), f[1], texts))
    if len(rows) != 273:
        fail(f'wyckoff_sets.tsv: {len(rows)} rows, not 273')
    return rows


def read_settings(path):
    out = []
    for line in open(path):
        if line.startswith('#') or not line.strip():
            continue
        f = line.rstrip('\n').split('\t')
        out.append((int(f[0]), int(f[1]), f[2], f[3]))
    if [s[0] for s in out] != list(range(1, 613)):
        fail('settings file: rows are not 1..612')
    return out


def rt24(op):
    """(rotation tuple, translation in 24ths reduced to 0..23) of an rt_mx."""
    r = op.r().num()
    t = op.t().num()
    k = 24 // op.t().den()
    return tuple(r), tuple((x * k) % 24 for x in t)


def op_set(group):
    return frozenset(rt24(op) for op in group.all_ops())


def affine(text):
    """Affine map of a position text (cctbx reads it): rows of R, t."""
    m = sgtbx.rt_mx(text, '', 1, 24)
    r = m.r().num()
    t = [Fraction(x, m.t().den()) for x in m.t().num()]
    return [r[0:3], r[3:6], r[6:9]], t


def point(text, values=GENERIC):
    r, t = affine(text)
    return tuple(sum(r[i][j] * values[j] for j in range(3)) + t[i] for i in range(3))


def apply(op, p):
    r, t = op
    return tuple((sum(r[3 * i + j] * p[j] for j in range(3)) + Fraction(t[i], 24)) % 1
                 for i in range(3))


def orbit(ops, p):
    return {apply(op, p) for op in ops}


def rank(rows):
    m = [list(map(Fraction, r)) for r in rows]
    rk = 0
    for c in range(3):
        piv = next((i for i in range(rk, len(m)) if m[i][c] != 0), None)
        if piv is None:
            continue
        m[rk], m[piv] = m[piv], m[rk]
        for i in range(len(m)):
            if i != rk and m[i][c] != 0:
                f = m[i][c] / m[rk][c]
                m[i] = [a - f * b for a, b in zip(m[i], m[rk])]
        rk += 1
    return rk


def fixed_dimension(ops, p):
    """Dimension of the subspace fixed by the site-symmetry group of p."""
    site = []
    for r, t in ops:
        q = tuple(sum(r[3 * i + j] * p[j] for j in range(3)) + Fraction(t[i], 24)
                  for i in range(3))
        if all((a - b).denominator == 1 for a, b in zip(q, p)):
            site.append(r)
    rows = [[r[3 * i + j] - (1 if i == j else 0) for j in range(3)]
            for r in site for i in range(3)]
    return 3 - rank(rows), len(site)


def letters_of(text):
    return len({c for c in text if c in 'xyz'})


def cctbx_letter(info, cell, text):
    site = tuple(float(c) for c in point(text))
    m = info.wyckoff_table().mapping(cell, site, 0.01)
    return m.position().letter()


def spglib_letter(cell, ops, hall_number, text):
    """Letter of the text's site in spglib's dataset for the given setting."""
    o = cell.orthogonalization_matrix()
    lattice = [list(o[j::3]) for j in range(3)]  # basis vectors are the columns
    special = sorted(orbit(ops, point(text)))
    marker = sorted(orbit(ops, MARKER))
    positions = [[float(c) for c in p] for p in special + marker]
    numbers = [1] * len(special) + [2] * len(marker)
    ds = spglib.get_symmetry_dataset((lattice, positions, numbers), symprec=1e-4,
                                     hall_number=hall_number)
    if ds is None:
        fail(f'spglib found no symmetry for {text}')
    return ds['wyckoffs'][0]


def main():
    if len(sys.argv) not in (2, 3):
        fail('usage: gen_wyckoff_reference.py SPACEGROUPS_JSON [SETTINGS_TSV]')
    ref = json.load(open(sys.argv[1]))
    settings = read_settings(sys.argv[2] if len(sys.argv) == 3 else
                             os.path.join(HERE, 'settings_rows.tsv'))
    rows = read_rows(os.path.join(HERE, 'wyckoff_sets.tsv'))

    ref_ops = [frozenset((tuple(r), tuple(t)) for r, t in
                         (rt24(sgtbx.rt_mx(x, '', 1, 24)) for x in e['ops'])) for e in ref]
    # The first setting of each operator set: the origin-choice-1 settings of
    # type 68 share their groups (and Hall symbols) in pairs.
    by_ops = {}
    for i, s in enumerate(ref_ops):
        if s in by_ops and ref[by_ops[s]]['hall'] != ref[i]['hall']:
            fail(f'settings {by_ops[s] + 1} and {i + 1} share an operator set')
        by_ops.setdefault(s, i)
    spg_hall = {}
    for h in range(1, 531):
        d = spglib.get_symmetry_from_database(h)
        s = frozenset((tuple(int(x) for x in r.flatten()),
                       tuple(int(round(x * 24)) % 24 for x in t))
                      for r, t in zip(d['rotations'], d['translations']))
        if s in by_ops:
            spg_hall.setdefault(by_ops[s], h)

    out_rows = []
    last_setting = 0
    mults_of = {}
    for row, key, texts in rows:
        hits = [s for s in settings if s[2] == key]
        if len(hits) != 1:
            fail(f'row {row} "{key}": {len(hits)} settings rows carry this symbol')
        srow, it, _, hall = hits[0]
        if srow <= last_setting:
            fail(f'row {row} "{key}": settings row {srow} out of order')
        last_setting = srow
        group = sgtbx.space_group(hall)
        idx = by_ops.get(op_set(group))
        if idx is None:
            fail(f'row {row} "{key}": Hall symbol "{hall}" matches no reference setting')
        e = ref[idx]
        if e['number'] != it:
            fail(f'row {row} "{key}": IT {it} but the reference setting is {e["number"]}')
        ops = sorted(ref_ops[idx])
        special = sorted(e['wyckoff'], key=lambda w: (w['letter'] == '@', w['letter']))[:-1]
        mults = [w['mult'] for w in special]
        if len(texts) != len(special):
            fail(f'row {row} "{key}": {len(texts)} texts, {len(special)} special positions')
        info = sgtbx.space_group_info(group=group)
        cell = group.average_unit_cell(GENERIC_CELL)
        c_letters, s_letters = '', ''
        seen = []
        for k, text in enumerate(texts):
            p = point(text)
            orb = orbit(ops, p)
            if len(orb) != mults[k]:
                fail(f'row {row} "{key}" text {k + 1} "{text}": orbit {len(orb)}, '
                     f'letter {special[k]["letter"]} has {mults[k]}')
            dim, order = fixed_dimension(ops, p)
            if order < 2 or dim != letters_of(text):
                fail(f'row {row} "{key}" text {k + 1} "{text}": site order {order}, '
                     f'fixed dimension {dim}')
            if any(p in o for o in seen):
                fail(f'row {row} "{key}" text {k + 1} "{text}" lies in an earlier orbit')
            seen.append(orb)
            c_letters += cctbx_letter(info, cell, text)
            s_letters += spglib_letter(cell, ops, spg_hall[idx], text)
        if mults != sorted(mults):
            fail(f'row {row} "{key}": multiplicities decrease')
        want = ''.join(chr(ord('a') + k) for k in range(len(texts)))
        for name, got, swaps in (('cctbx', c_letters, LETTER_SWAPS),
                                 ('spglib', s_letters, SPGLIB_SWAPS)):
            if (got != want) != (row in swaps):
                fail(f'row {row} "{key}": {name} letters {got}, table order {want}')
            if sorted(got) != list(want) or any(
                    mults[ord(c) - ord('a')] != mults[k] for k, c in enumerate(got)):
                fail(f'row {row} "{key}": {name} letters {got} are no swap within '
                     f'equal multiplicity')
        mults_of[key] = (ops, texts, mults, idx)
        out_rows.append((row, key, it, srow, hall, idx + 1, mults, c_letters, s_letters, texts))

    # Origin-choice pairs: text k of the ":1" row, moved by the shift, lies in
    # the orbit of text k of the plain row (at the same parameter values).
    n_shift = 0
    for key, (ops, texts, mults, _) in mults_of.items():
        if not key.endswith(':1'):
            continue
        plain = key[:-2]
        p_ops, p_texts, p_mults, _ = mults_of[plain]
        if mults != p_mults:
            fail(f'"{key}" and "{plain}": multiplicities differ')
        if plain not in ORIGIN_SHIFTS:
            continue
        shift = [frac(s) for s in ORIGIN_SHIFTS[plain].split(',')]
        for k, (t1, t2) in enumerate(zip(texts, p_texts)):
            if not same_position(t1, shift, None, p_ops, t2):
                fail(f'"{key}" text {k + 1} "{t1}" moved by {ORIGIN_SHIFTS[plain]} '
                     f'misses "{t2}"')
        n_shift += 1
    if n_shift != 19:
        fail(f'{n_shift} origin shifts checked, not 19')

    # Axes pairs: hexagonal (x,y,z) -> rhombohedral (x+z, -x+y+z, -y+z).
    hex_to_rh = [[1, 0, 1], [-1, 1, 1], [0, -1, 1]]
    n_axes = 0
    for key, (ops, texts, mults, _) in mults_of.items():
        if not key.endswith(':R'):
            continue
        h_ops, h_texts, h_mults, _ = mults_of[key[:-2]]
        if h_mults != [3 * m for m in mults]:
            fail(f'"{key}": multiplicities are not a third of the hexagonal ones')
        for k, (th, tr) in enumerate(zip(h_texts, texts)):
            if not same_position(th, None, hex_to_rh, ops, tr):
                fail(f'"{key}" text {k + 1} "{tr}" is not the image of "{th}"')
        n_axes += 1
    if n_axes != 7:
        fail(f'{n_axes} axes pairs, not 7')

    with open(os.path.join(DATA, 'wyckoff_reference.tsv'), 'w') as f:
        f.write('# Generated by tools/gen_wyckoff_reference.py (cctbx, spglib). Do not edit.\n'
                '# row, key, IT, settings row, its Hall symbol, reference setting (1-based, '
                'spacegroups_ref.txt), multiplicities of the special letters a, b, ..., '
                'cctbx letters of the texts, spglib letters of the texts, the texts '
                '(blank-separated)\n')
        for row, key, it, srow, hall, idx, mults, cl, sl, texts in out_rows:
            f.write(f'{row}\t{key}\t{it}\t{srow}\t{hall}\t{idx}\t'
                    f'{",".join(map(str, mults))}\t{cl}\t{sl}\t{" ".join(texts)}\n')
    print(f'{len(out_rows)} rows, {sum(len(r[2]) for r in rows)} texts, '
          f'{n_shift} origin pairs, {n_axes} axes pairs checked')


def same_position(text_a, shift, basis, ops_b, text_b):
    """Whether text_a (moved by shift or taken to basis) lies in text_b's
    Wyckoff position of the group ops_b: the image of text_a's generic point
    must satisfy text_b's equations for some operator of the group."""
    p = point(text_a)
    if shift is not None:
        p = tuple(a + b for a, b in zip(p, shift))
    if basis is not None:
        p = tuple(sum(basis[i][j] * p[j] for j in range(3)) for i in range(3))
    r, t = affine(text_b)
    for q in orbit(ops_b, p):
        if on_line(q, r, t):
            return True
    return False


def on_line(q, r, t):
    """Whether q = R v + t (mod 1) for some v: solve for the free parameters
    from the coordinates that carry them, then compare all three."""
    free = [j for j in range(3) if any(r[i][j] for i in range(3))]
    # Each parameter appears alone (up to a factor) in some coordinate; try
    # every integer shift of q's coordinates in that coordinate.
    for shifts in ((a, b, c) for a in (-1, 0, 1) for b in (-1, 0, 1) for c in (-1, 0, 1)):
        qq = [q[i] + shifts[i] for i in range(3)]
        v = [Fraction(0)] * 3
        ok = True
        for j in free:
            i = next(i for i in range(3) if r[i][j] and
                     all(r[i][k] == 0 for k in range(3) if k != j))
            v[j] = (qq[i] - t[i]) / r[i][j]
        for i in range(3):
            y = sum(r[i][j] * v[j] for j in range(3)) + t[i]
            if (y - q[i]).denominator != 1:
                ok = False
        if ok:
            return True
    return False


if __name__ == '__main__':
    main()
