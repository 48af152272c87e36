#!/usr/bin/python3
"""Completes the settings table: Laue index, point-group index and
asymmetric-unit box of every row.

Inputs (tab-separated, this folder):
  settings_rows.tsv          row, IT number, Hermann-Mauguin, Hall, code (612 rows)
  settings_fixed_fields.tsv  row, IT, HM, Hall, Laue, point group, box (6), code:
                             rows whose values are fixed and kept as they are
Output:
  settings.tsv               row, IT, HM, Hall, Laue, point group, box (6), code,
                             and how the box was chosen

Laue and point-group indices follow the symbol: screw axes read as rotations,
glides as mirrors, the position of the 2 or m deciding the orientation
(mm2/m2m/2mm, -42m/-4m2, 312/32, 31m/3m, -31m/-3m, -62m/-6m2); rows on
rhombohedral axes take Laue 6 or 7. Row 457 ("C -4 B 2", Hall "C -4 2b") is
the one row where symbol and operators disagree: its Hall symbol's two-fold
axes lie along a and b, so it takes 16 (-42m), the orientation of the group
the row stands for.

Boxes, in this order of preference:
  fixed      the value of settings_fixed_fields.tsv;
  copy       a row whose Hall symbol repeats the row before (short monoclinic
             symbols, older cubic symbols, repeated rows) copies that row;
  triclinic  centred triclinic cells take the box of P 1 or P -1;
  permuted   other axis settings take the box of their reference setting
             with the axes permuted by the code, where that box covers;
  asu        cctbx's direct_space_asu() box, rounded outward to 24ths.
Every box is proved to cover the cell by the exact test below before it is
written; the script stops at the first failure.

Needs cctbx and numpy (Debian: python3-cctbx, python3-numpy); run with
/usr/bin/python3, then run gen_tables.py. With --check it compares its
result with settings.tsv instead of writing it.
"""
import os
import sys
from fractions import Fraction
from math import floor, ceil

try:
    import numpy as np
    from cctbx import sgtbx
except ImportError:
    print('derive_settings.py: needs numpy and cctbx (/usr/bin/python3)', file=sys.stderr)
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))


def read_tsv(name):
    with open(f'{HERE}/{name}') as f:
        return [line.rstrip('\n').split('\t') for line in f]


# ---- operators in 144ths ---------------------------------------------------

def group_ops(hall):
    """All operators (centring included) as (R 3x3 int, t in 144ths)."""
    g = sgtbx.space_group(hall)
    ops = []
    for op in g.all_ops():
        assert op.r().den() == 1
        r = np.array(op.r().num(), dtype=np.int64).reshape(3, 3)
        num, den = op.t().num(), op.t().den()
        assert 144 % den == 0, (hall, op.as_xyz())
        t144 = [(x * (144 // den)) % 144 for x in num]
        ops.append((r, np.array(t144, dtype=np.int64)))
    return ops


def is_hexagonal(ops):
    """A rotation with a first or second column whose absolute entries sum to 2."""
    for r, _ in ops:
        if abs(r[:, 0]).sum() == 2 or abs(r[:, 1]).sum() == 2:
            return True
    return False


def covers(ops, box):
    """Exact test: do the images of the closed box (24ths) cover the cell?

    Test points are the centres of the 24^3 cells of the 1/24 grid, or for
    hexagonal axes the two points (i+1/3, j+2/3, k+1/2)/24 and
    (i+2/3, j+1/3, k+1/2)/24 of each cell. The images of the box faces lie
    on planes x, y, z (or x-y) = k/24, so coverage is constant on each open
    piece of that arrangement and each piece holds a test point. The point
    set is invariant under the group, so marking the images of the points in
    the box marks exactly the covered points."""
    hexa = is_hexagonal(ops)
    lo = [6 * b for b in box[:3]]
    hi = [6 * b for b in box[3:]]
    families = [(2, 4, 3), (4, 2, 3)] if hexa else [(3, 3, 3)]
    covered = np.zeros((len(families), 24, 24, 24), dtype=bool)
    for off in families:
        axes = []
        for a in range(3):
            first = ceil((lo[a] - off[a]) / 6)
            last = floor((hi[a] - off[a]) / 6)
            axes.append(np.arange(first, last + 1) * 6 + off[a])
        if any(len(x) == 0 for x in axes):
            continue
        pts = np.stack(np.meshgrid(*axes, indexing='ij'), axis=-1).reshape(-1, 3)
        for r, t in ops:
            q = (pts @ r.T + t) % 144
            if hexa:
                fam = np.where(q[:, 0] % 6 == 2, 0, 1)
                offs = np.array([[2, 4, 3], [4, 2, 3]])[fam]
            else:
                fam = np.zeros(len(q), dtype=np.int64)
                offs = np.array([3, 3, 3])
            d = q - offs
            assert (d % 6 == 0).all(), 'image off the test-point set'
            idx = d // 6
            covered[fam, idx[:, 0], idx[:, 1], idx[:, 2]] = True
    return bool(covered.all())


def volume(box):
    return (box[3] - box[0]) * (box[4] - box[1]) * (box[5] - box[2])


# ---- Laue and point group from the symbol ----------------------------------

def symbol_parts(hm):
    """The parts after the lattice letter, suffix removed, screws as rotations."""
    core = hm.split(':')[0].split()
    parts = []
    for p in core[1:]:
        # "21" -> "2", "42/N" -> "4/m", "C" -> "m"
        out = ''
        i = 0
        while i < len(p):
            c = p[i]
            if c == '-':
                out += c
            elif c.isdigit():
                out += c
                if i + 1 < len(p) and p[i + 1].isdigit():
                    i += 1  # screw digit
            elif c == '/':
                out += c
            else:
                out += 'm'
            i += 1
        parts.append(out)
    return parts


def laue_and_point_group(row, it, hm, hall):
    rhomb_axes = '*' in hall
    parts = symbol_parts(hm)
    if it <= 2:
        return 1, (1 if it == 1 else 2)
    if it <= 15:
        return 2, (3 if it <= 5 else 4 if it <= 9 else 5)
    if it <= 74:
        if it <= 24:
            return 3, 6
        if it <= 46:
            twofold = [p == '2' for p in parts]
            assert sum(twofold) == 1, hm
            return 3, {0: 9, 1: 8, 2: 7}[twofold.index(True)]
        return 3, 10
    if it <= 142:
        if it <= 80: return 4, 11
        if it <= 82: return 4, 12
        if it <= 88: return 4, 13
        if it <= 98: return 5, 14
        if it <= 110: return 5, 15
        if it <= 122:
            if row == 457:
                return 5, 16
            return 5, 16 if parts[1] == '2' else 17
        return 5, 18
    if it <= 167:
        if it <= 148:
            return (6 if rhomb_axes else 8), (19 if it <= 146 else 20)
        base = 21 if it <= 155 else 22 if it <= 161 else 23
        if len(parts) == 2:             # "R 3 2", "R 3 M", "R -3 C"
            return (7 if rhomb_axes else 9), base
        assert not rhomb_axes
        if parts[2] == '1':             # "P 3 2 1", "P 3 M 1": along a, b, a+b
            return 9, base
        assert parts[1] == '1', hm      # "P 3 1 2", "P 3 1 M": along a-b, a+2b, 2a+b
        return 10, base + 3
    if it <= 194:
        if it <= 173: return 11, 27
        if it <= 174: return 11, 28
        if it <= 176: return 11, 29
        if it <= 182: return 12, 30
        if it <= 186: return 12, 31
        if it <= 190: return 12, 32 if parts[1] == '2' else 33
        return 12, 34
    if it <= 199: return 13, 35
    if it <= 206: return 13, 36
    if it <= 214: return 14, 37
    if it <= 220: return 14, 38
    return 14, 39


# ---- boxes -----------------------------------------------------------------

def cctbx_box(hall):
    asu = sgtbx.space_group_info(group=sgtbx.space_group(hall)).direct_space_asu()
    lo = [floor(Fraction(str(x)) * 24) for x in asu.box_min()]
    hi = [ceil(Fraction(str(x)) * 24) for x in asu.box_max()]
    return lo + hi


# New axes in terms of the reference ones: index of the old axis for each new
# axis ("cab": new a = c, new b = a, new c = b).
AXIS_ORDER = {'': (0, 1, 2), 'ba-c': (1, 0, 2), 'cab': (2, 0, 1), '-cba': (2, 1, 0),
              'bca': (1, 2, 0), 'a-cb': (0, 2, 1)}
# Monoclinic unique axes relative to unique axis b.
MONO_ORDER = {'b': (0, 1, 2), '-b': (2, 1, 0), 'c': (2, 0, 1), '-c': (0, 2, 1),
              'a': (1, 2, 0), '-a': (1, 0, 2)}


def permute(box, order):
    return [box[order[0]], box[order[1]], box[order[2]],
            box[3 + order[0]], box[3 + order[1]], box[3 + order[2]]]


def reference_and_order(row, it, code, rows):
    """The reference row of an axis setting and its axis order, or None."""
    if 3 <= it <= 15:
        axis = code.rstrip('123')
        ref = next(r for r in rows if int(r[1]) == it)
        if int(ref[0]) == row or axis not in MONO_ORDER:
            return None
        return int(ref[0]), MONO_ORDER[axis]
    if 16 <= it <= 74 and code:
        origin = code[0] if code[0] in '12' else ''
        axes = code[len(origin):]
        if axes not in AXIS_ORDER or axes == '':
            return None
        ref = next(r for r in rows if int(r[1]) == it and r[4] == origin)
        return int(ref[0]), AXIS_ORDER[axes]
    return None


def main():
    rows = read_tsv('settings_rows.tsv')
    assert [int(r[0]) for r in rows] == list(range(1, 613))
    fixed = {int(r[0]): r for r in read_tsv('settings_fixed_fields.tsv')}
    out = {}
    sources = {}
    n_cctbx_equal = 0
    for r in rows:
        row, it, hm, hall, code = int(r[0]), int(r[1]), r[2], r[3], r[4]
        ops = group_ops(hall)
        laue, pg = laue_and_point_group(row, it, hm, hall)
        cbox = cctbx_box(hall)
        assert covers(ops, cbox), (row, 'cctbx box does not cover', cbox)
        prev = rows[row - 2] if row > 1 else None
        if row in fixed:
            f = fixed[row]
            assert f[1:4] == r[1:4] and f[12] == code, row
            flaue, fpg = int(f[4]), int(f[5])
            assert (flaue, fpg) == (laue, pg), (row, 'symbol rule', laue, pg, 'fixed', flaue, fpg)
            box = [int(x) for x in f[6:12]]
            src = 'fixed'
            n_cctbx_equal += box == cbox
        elif prev is not None and prev[3] == hall and int(prev[1]) == it:
            plaue, ppg, box, _ = out[row - 1]
            assert (plaue, ppg) == (laue, pg), row
            src = 'copy'
        elif it <= 2 and hm[0] != 'P':
            box = list(out[1 if it == 1 else 8][2])
            src = 'triclinic'
        else:
            box, src = None, None
            ref = reference_and_order(row, it, code, rows)
            if ref is not None:
                cand = permute(out[ref[0]][2], ref[1])
                if covers(ops, cand):
                    box, src = cand, 'permuted'
            if box is None:
                box, src = cbox, 'asu'
        assert covers(ops, box), (row, hm, box, src)
        assert volume(box) * len(ops) >= 24 ** 3, row
        out[row] = (laue, pg, box, code)
        sources[row] = src
    lines = []
    for r in rows:
        row = int(r[0])
        laue, pg, box, code = out[row]
        lines.append('\t'.join([r[0], r[1], r[2], r[3], str(laue), str(pg)] +
                                [str(b) for b in box] + [code, sources[row]]) + '\n')
    if sys.argv[1:] == ['--check']:
        with open(f'{HERE}/settings.tsv') as f:
            if f.read() != ''.join(lines):
                print('derive_settings.py: settings.tsv differs from the derived table', file=sys.stderr)
                sys.exit(1)
    else:
        with open(f'{HERE}/settings.tsv', 'w') as f:
            f.writelines(lines)
    counts = {}
    for s in sources.values():
        counts[s] = counts.get(s, 0) + 1
    print('boxes by source:', counts)
    print('fixed boxes equal to the cctbx box:', n_cctbx_equal, 'of', len(fixed))


if __name__ == '__main__':
    main()
