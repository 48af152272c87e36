#!/usr/bin/python3
"""Reference data of the reflection tests, from cctbx (sgtbx, uctbx, miller).

The settings are the 530 of shared/reference/spacegroups.json, in its order,
each taken by its Hall symbol; the tests build them from that text. For each
one sg_reflections.txt holds a block:
  setting <n>|<Hall symbol>|<IT number>|<centric 0/1>
  absent <343 characters '0'/'1'>    is_sys_absent(h)
  mult <343 characters>              chr(48 + multiplicity(h, anomalous_flag=False))
      both for h, k, l from -3 to 3, h outermost, l innermost
  cell a b c alpha beta gamma        any_compatible_unit_cell(volume=250)
  unique <n>                         miller.build_set(anomalous_flag=False, d_min=1.25).size()
  full <n>                           non-absent h != 0 with d >= 1.25 (the whole sphere)

No reflection of a written cell lies within 1e-4 (relative) of s = 0.4, so the
single-precision s of the code under test sorts every one to the same side.

Usage: gen_reflection_reference.py [--check] [PATH/spacegroups.json]
  (default: shared/reference/spacegroups.json beside the checkout or beside
  the folder of worktrees). With --check, compares what it would write with
  the committed file instead (exit 1 on a difference, 77 without cctbx or
  without spacegroups.json).
"""
import itertools
import json
import math
import os
import sys

try:
    from cctbx import crystal, miller, sgtbx, uctbx
except ImportError:
    print('cctbx not available: skipped')
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'spacegroups', 'tests', 'data'))
from shared_reference import shared_reference  # noqa: E402
S_MAX = 0.4
D_MIN = 1.0 / (2.0 * S_MAX)


def default_path():
    p = shared_reference('spacegroups.json')
    if p is None:
        print('spacegroups.json not found: give its path')
        sys.exit(77)
    return p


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
    args = sys.argv[1:]
    check = '--check' in args
    paths = [a for a in args if a != '--check']
    with open(paths[0] if paths else default_path()) as f:
        settings = json.load(f)
    assert len(settings) == 530
    lines = []
    box = list(itertools.product(range(-3, 4), repeat=3))
    for n, row in enumerate(settings, start=1):
        hall = row['hall']
        g = sgtbx.space_group(hall)
        info = sgtbx.space_group_info(group=g)
        assert info.type().number() == row['number'], hall
        assert g.is_centric() == row['centric'], hall
        assert g.order_z() == row['order'], hall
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
        lines.append('setting %d|%s|%d|%d' % (n, hall, row['number'], 1 if row['centric'] else 0))
        lines.append('absent ' + absent)
        lines.append('mult ' + mult)
        lines.append('cell ' + ' '.join('%.6f' % x for x in uc.parameters()))
        lines.append('unique %d' % unique)
        lines.append('full %d' % full)
    ok = write_or_check('sg_reflections.txt', '\n'.join(lines) + '\n', check)
    print(len(settings), 'settings')
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
