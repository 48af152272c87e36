#!/usr/bin/python3
"""Reads the CIF files of the MnF2 job run with Rpa -1 (the folder that
example_mnf2_cif_files_written leaves) with gemmi: every file parses with
named, distinct blocks; the magnetic CIF's operations, with their
time-reversal signs, equal the operators of BNS 136.499 in
shared/reference/magnetic.json (spglib's database) modulo lattice
translations; and its moment row of Mn holds the refined moment and sigma of
the listing (mnf2.out) to the written digits.

Usage: check_mcif.py <run folder> [--perturb]  (--perturb flips the time
reversal of one database operator and must fail). Exit 77 when gemmi is
missing. Result of the committed run: check_mcif.txt.
"""
import os
import re
import sys
from fractions import Fraction
import json

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'library', 'spacegroups', 'tests', 'data'))
from shared_reference import reference_file  # noqa: E402

try:
    import gemmi
except ImportError:
    sys.exit(77)


def main():
    folder = sys.argv[1]
    failures = []

    def expect(ok, what):
        print(('ok    ' if ok else 'FAIL  ') + what)
        if not ok:
            failures.append(what)

    for name in ('mnf21.mcif', 'mnf2.cif', 'mnf2_prof.cif'):
        try:
            names = [b.name for b in gemmi.cif.read(os.path.join(folder, name))]
            expect(len(set(names)) == len(names) and all(names), '%s parses: blocks %s' % (name, names))
        except Exception as e:  # noqa: BLE001 - the parser's message is the result
            expect(False, '%s: %s' % (name, e))

    db = json.load(open(reference_file('magnetic.json')))
    entry = next(e for e in db if e['bns'] == '136.499')
    ref = set()
    for i, o in enumerate(entry['ops']):
        tr = o['tr'] ^ (1 if ('--perturb' in sys.argv and i == 1) else 0)
        parts = []
        for row, t in zip(o['r'], o['t']):
            s = ''.join(('+' if c > 0 else '-') + v for c, v in zip(row, 'xyz') if c)
            f = Fraction(t).limit_denominator(12) % 1
            parts.append(s + ('+%s' % f if f else ''))
        ref.add((gemmi.Op(','.join(parts)).wrap().triplet(), -1 if tr else 1))

    b = gemmi.cif.read(os.path.join(folder, 'mnf21.mcif'))[1]
    expect(b.find_value('_space_group.magn_number_BNS') == '136.499', 'BNS number 136.499')
    ops = [gemmi.cif.as_string(x) for x in b.find_loop('_space_group_symop_magn_operation.xyz')]
    got = set()
    for o in ops:
        xyz, sign = o.rsplit(',', 1)
        got.add((gemmi.Op(xyz).wrap().triplet(), int(sign)))
    expect(len(ops) == len(got) and got == ref,
           '%d operations equal the database operators of 136.499 (%d of %d)' % (len(ops), len(got & ref), len(ref)))
    expect(len(b.find_loop('_space_group_symop_magn_centering.xyz')) == 0, 'no centring loop (primitive group)')

    out = open(os.path.join(folder, 'mnf2.out')).read()
    m = re.findall(r'Rz_Mn_ph1\s+(\S+)\s+\(\s*\+/-\s+(\S+)\s*\)', out)
    value, sigma = float(m[-1][0]), float(m[-1][1])
    rows = list(b.find('_atom_site_moment.', ['label', 'crystalaxis_x', 'crystalaxis_y', 'crystalaxis_z']))
    expect(len(rows) == 1 and rows[0][0] == 'Mn' and rows[0][1] == rows[0][2] == '0.00000',
           'one moment row, Mn along c: %s' % [list(r) for r in rows])
    mz = rows[0][3] if rows else '?'
    hit = re.fullmatch(r'(-?\d+\.(\d+))\((\d+)\)', mz)
    if hit:
        unit = 10.0 ** -len(hit.group(2))
        v, s = float(hit.group(1)), int(hit.group(3)) * unit
        ok = abs(v - value) <= 0.5 * unit + 1e-9 and abs(s - sigma) <= 0.5 * unit + 1e-9
    else:
        ok = False
    expect(ok, 'Mz %s against the listing\'s %.5f(%.5f)' % (mz, value, sigma))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
