#!/usr/bin/python3
"""Reference data of the reflection tests, from cctbx (sgtbx, uctbx, miller).

For each of the 530 settings that cctbx tabulates (in its order) it writes:

sg_operators.txt, one block per setting:
  setting <n>|<Hall symbol>|<IT number>|<centre code>|<r>|<lattice points>|<order>
  then <order> lines "R11 R12 R13 R21 R22 R23 R31 R32 R33 t1 t2 t3", the
  rotation row by row and the translation in 24ths, in this order: the r
  reduced operators (identity first, proper rotations for a centric group),
  for a centric group the same operators combined with the inversion (the
  inversion first), then each further centring translation applied to all of
  them. Centre code: 2 centric with -1 at the origin, 0 centric with -1 off
  it, 1 acentric.

sg_reflections.txt, one block per setting:
  setting <n>|<Hall symbol>
  absent <343 characters '0'/'1'>    is_sys_absent(h)
  mult <343 characters>              chr(48 + multiplicity(h, anomalous_flag=False))
      both for h, k, l from -3 to 3, h outermost, l innermost
  cell a b c alpha beta gamma        any_compatible_unit_cell(volume=250)
  unique <n>                         miller.build_set(anomalous_flag=False, d_min=1.25).size()
  full <n>                           non-absent h != 0 with d >= 1.25 (the whole sphere)

No reflection of a written cell lies within 1e-4 (relative) of s = 0.4, so the
single-precision s of the code under test sorts every one to the same side.

With --check, compares what it would write with the committed files instead
(exit 1 on a difference, 77 without cctbx).
"""
import itertools
import math
import os
import sys

try:
    from cctbx import crystal, miller, sgtbx, uctbx
except ImportError:
    print('cctbx not available: skipped')
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
S_MAX = 0.4
D_MIN = 1.0 / (2.0 * S_MAX)


def t24(t):
    out = []
    for x in t:
        y = round(x * 24) % 24
        assert abs(x * 24 - round(x * 24)) < 1e-9, t
        out.append(y)
    return out


def compose(a, b):
    """(Ra, ta) after (Rb, tb): x -> Ra (Rb x + tb) + ta, translation in 24ths."""
    ra, ta = a
    rb, tb = b
    r = [[sum(ra[i][k] * rb[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    t = [(sum(ra[i][k] * tb[k] for k in range(3)) + ta[i]) % 24 for i in range(3)]
    return r, t


def op_of(sm):
    r = sm.r().as_double()
    t = sm.t().as_double()
    return [[int(round(r[3 * i + j])) for j in range(3)] for i in range(3)], t24(t)


def ordered_ops(g):
    ltr = [t24(v.as_double()) for v in g.ltr()]
    assert ltr[0] == [0, 0, 0]
    red = [op_of(sm) for sm in g.smx()]
    assert red[0] == ([[1, 0, 0], [0, 1, 0], [0, 0, 1]], [0, 0, 0])
    ops = list(red)
    code = 1
    if g.is_centric():
        inv = None
        for sm in g.all_ops():
            r, t = op_of(sm)
            if r == [[-1, 0, 0], [0, -1, 0], [0, 0, -1]]:
                inv = (r, t)
                break
        assert inv is not None
        for r, _ in red:
            d = (r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1])
                 - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0])
                 + r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]))
            assert d == 1, 'reduced operators of a centric group are proper'
        ops += [compose(inv, op) for op in red]
        code = 2 if g.is_origin_centric() else 0
    base = list(ops)
    for c in ltr[1:]:
        ops += [(r, [(t[i] + c[i]) % 24 for i in range(3)]) for r, t in base]
    assert len(ops) == g.order_z()
    # The same set as cctbx's, modulo whole translations.
    want = sorted((tuple(map(tuple, r)), tuple(t)) for r, t in map(op_of, g.all_ops()))
    have = sorted((tuple(map(tuple, r)), tuple(t)) for r, t in ops)
    assert want == have, g.type().lookup_symbol()
    return ops, code, len(red)


def cell_for(info):
    v = 250.0
    for _ in range(50):
        uc = info.any_compatible_unit_cell(volume=v)
        hmax = [int(math.ceil(2 * S_MAX * x)) + 1 for x in uc.parameters()[:3]]
        close = False
        for h in itertools.product(*(range(-m, m + 1) for m in hmax)):
            if h == (0, 0, 0):
                continue
            s = 0.5 / uc.d(h)
            if abs(s - S_MAX) < 1e-4 * S_MAX:
                close = True
                break
        if not close:
            return uc
        v *= 1.013
    raise RuntimeError('no cell clear of the shell boundary')


def write_or_check(name, text, check):
    path = os.path.join(HERE, name)
    if not check:
        with open(path, 'w') as f:
            f.write(text)
        return True
    with open(path) as f:
        same = f.read() == text
    print(name, 'unchanged' if same else 'DIFFERS')
    return same


def main():
    check = '--check' in sys.argv[1:]
    ops_lines = []
    ref_lines = []
    box = list(itertools.product(range(-3, 4), repeat=3))
    n = 0
    for sym in sgtbx.space_group_symbol_iterator():
        n += 1
        hall = sym.hall().strip()
        g = sgtbx.space_group(hall)
        info = sgtbx.space_group_info(group=g)
        ops, code, r = ordered_ops(g)
        ops_lines.append('setting %d|%s|%d|%d|%d|%d|%d'
                         % (n, hall, sym.number(), code, r, g.n_ltr(), len(ops)))
        for rot, t in ops:
            ops_lines.append(' '.join('%d' % x for row in rot for x in row) + ' '
                             + ' '.join('%d' % x for x in t))
        absent = ''.join('1' if g.is_sys_absent(h) else '0' for h in box)
        mult = ''.join(chr(48 + g.multiplicity(h, False)) for h in box)
        uc = cell_for(info)
        cs = crystal.symmetry(unit_cell=uc, space_group=g)
        unique = miller.build_set(cs, anomalous_flag=False, d_min=D_MIN).size()
        hmax = [int(math.ceil(2 * S_MAX * x)) + 1 for x in uc.parameters()[:3]]
        full = 0
        for h in itertools.product(*(range(-m, m + 1) for m in hmax)):
            if h != (0, 0, 0) and uc.d(h) >= D_MIN and not g.is_sys_absent(h):
                full += 1
        ref_lines.append('setting %d|%s' % (n, hall))
        ref_lines.append('absent ' + absent)
        ref_lines.append('mult ' + mult)
        ref_lines.append('cell ' + ' '.join('%.6f' % x for x in uc.parameters()))
        ref_lines.append('unique %d' % unique)
        ref_lines.append('full %d' % full)
    assert n == 530
    ok = write_or_check('sg_operators.txt', '\n'.join(ops_lines) + '\n', check)
    ok = write_or_check('sg_reflections.txt', '\n'.join(ref_lines) + '\n', check) and ok
    print(n, 'settings')
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
