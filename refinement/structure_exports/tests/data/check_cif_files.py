#!/usr/bin/python3
"""Reads the CIF files that structure_exports_test_cif_files leaves in its
test output folder (cif_fixture_output/) with gemmi, and checks the magnetic
CIF of the database group BNS 12.63 against shared/reference/magnetic.json:
the operations with their time-reversal signs, composed with the centring
loop, give the database's operators modulo lattice translations, and the
centring loop holds the identity and the centring translations with their
signs; the moment rows hold the fixture's moments.

Usage: check_cif_files.py <test output folder> [--perturb]  (--perturb flips
the time reversal of one database operator and must fail). Exit 77 when
gemmi is missing. Results of the committed run: check_cif_files.txt.
"""
import glob
import json
import os
import sys
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', '..', 'library', 'spacegroups', 'tests', 'data'))
from shared_reference import reference_file  # noqa: E402

try:
    import gemmi
except ImportError:
    sys.exit(77)


def key(xyz, tr):
    op = gemmi.Op(xyz).wrap()
    return (op.triplet(), tr)


def main():
    folder = os.path.join(sys.argv[1], 'cif_fixture_output')
    failures = []

    def expect(ok, what):
        print(('ok    ' if ok else 'FAIL  ') + what)
        if not ok:
            failures.append(what)

    files = sorted(glob.glob(os.path.join(folder, '*.cif')) + glob.glob(os.path.join(folder, '*.mcif')))
    expect(len(files) >= 15, '%d files written by the fixtures' % len(files))
    for f in files:
        try:
            doc = gemmi.cif.read(f)
            names = [b.name for b in doc]
            expect(len(set(names)) == len(names) and all(names), '%s parses: blocks %s' % (os.path.basename(f), names))
        except Exception as e:  # noqa: BLE001 - the parser's message is the result
            expect(False, '%s: %s' % (os.path.basename(f), e))

    db = json.load(open(reference_file('magnetic.json')))
    entry = next(e for e in db if e['bns'] == '12.63')
    ref = set()
    for i, o in enumerate(entry['ops']):
        tr = o['tr'] ^ (1 if ('--perturb' in sys.argv and i == 1) else 0)
        r, t = o['r'], o['t']
        parts = []
        for row, tt in zip(r, t):
            s = ''.join(('+' if c > 0 else '-') + v for c, v in zip(row, 'xyz') if c)
            f = Fraction(tt).limit_denominator(12) % 1
            parts.append(s + ('+%s' % f if f else ''))
        ref.add(key(','.join(parts), -1 if tr else 1))
    b = gemmi.cif.read(os.path.join(folder, 'mcif_12.63.mcif'))[1]
    ops = [gemmi.cif.as_string(x) for x in b.find_loop('_space_group_symop_magn_operation.xyz')]
    cen = [gemmi.cif.as_string(x) for x in b.find_loop('_space_group_symop_magn_centering.xyz')]
    split = lambda s: (s.rsplit(',', 1)[0], int(s.rsplit(',', 1)[1]))
    got = set()
    for o in ops:
        for c in cen:
            (ox, ot), (cx, ct) = split(o), split(c)
            got.add(key((gemmi.Op(ox) * gemmi.Op(cx)).triplet(), ot * ct))
    expect(got == ref, 'operations x centrings equal the database operators of 12.63 (%d of %d)' % (len(got & ref), len(ref)))
    expect(split(cen[0]) == ('x,y,z', 1), 'the centring loop starts at the identity')
    db_cen = {key(','.join(['x', 'y', 'z']) if o['t'] == [0, 0, 0] else
                  'x+%s,y+%s,z+%s' % tuple(Fraction(x).limit_denominator(12) for x in o['t']), -1 if o['tr'] else 1)
              for o in entry['ops'] if o['r'] == [[1, 0, 0], [0, 1, 0], [0, 0, 1]]}
    expect({key(*split(c)) for c in cen} == db_cen, 'the centring loop holds the centrings and anti-centrings with their signs')
    mom = {r[0]: [r[1], r[2], r[3]] for r in b.find('_atom_site_moment.', ['label', 'crystalaxis_x', 'crystalaxis_y', 'crystalaxis_z'])}
    expect(mom == {'Mn1': ['3.10(4)', '0.00000', '-1.2000'], 'Mn2': ['0.00000', '2.50000', '0.00000']},
           'the moment rows hold the moments, with the refined sigma: %s' % mom)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
