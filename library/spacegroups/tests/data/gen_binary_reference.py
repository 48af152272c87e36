#!/usr/bin/python3
"""Reference bytes of the binary form of a space group, packed with struct
from field dumps, for the binary storage tests (read without Python).

Usage: gen_binary_reference.py [--check]
       (with --check, exit 1 when a committed .bin differs from a fresh run,
       77 when cctbx is not at hand)

binary_<name>.dump holds the fields of one group, one line each, tab
separated, in the order of the layout:
  Number, HM_Symbol, Hall_Symbol, Crystal_System, Laue_Class, Point_Group,
  Setting_Choice, Setting_Type, Hexagonal_Axes (T or F), Bravais_Letter,
  Lattice_Symbol, one Centring_Vector line per lattice point, Bravais_Text,
  Centre_Text, Centrosymmetry, Centre_Coord, Num_Reduced_Ops,
  Num_Generators, one Operator line per operator (its text), Asym_Unit
  (lower x y z, upper x y z), one Orbit line per special orbit (its
  Representative, then its positions separated by ';').
Texts are given without their trailing blanks; <NUL> stands for a text of
NUL bytes. Numbers may be fractions ("1/2").

Each item is packed as the layout gives it: integers '<i', reals '<f',
texts blank-padded to their width, the logical as all bits set for true;
the counts N, M, K and P are the numbers of lines given. The rotation and
translation of an operator are read from its text by cctbx (every
translation of these groups is a multiple of 1/2, exact in single
precision). The script also checks the dump against cctbx and
spacegroups.json: the operators are the group of the Hall symbol, each
once, and orbit k (letter a, b, ...) has the multiplicity of that letter.
"""
import json
import os
import struct
import sys
from fractions import Fraction

try:
    from cctbx import sgtbx
except ImportError:
    print('gen_binary_reference.py: needs cctbx (/usr/bin/python3)', file=sys.stderr)
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from shared_reference import shared_reference  # noqa: E402
NAMES = ('P212121', 'Im-3m')
TEXTS = {'HM_Symbol': 20, 'Hall_Symbol': 16, 'Crystal_System': 12, 'Laue_Class': 5, 'Point_Group': 5,
         'Setting_Choice': 5, 'Setting_Type': 90, 'Bravais_Letter': 1, 'Lattice_Symbol': 2,
         'Bravais_Text': 51, 'Centre_Text': 80}


def text(value, width):
    if value == '<NUL>':
        return b'\0' * width
    b = value.encode('ascii')
    assert len(b) <= width, value
    return b + b' ' * (width - len(b))


def reals(value):
    return b''.join(struct.pack('<f', float(Fraction(x))) for x in value.split())


def pack(lines):
    fields = {}
    vectors, operators, orbits = [], [], []
    for line in lines:
        name, _, value = line.rstrip('\n').partition('\t')
        if name == 'Centring_Vector':
            vectors.append(value)
        elif name == 'Operator':
            operators.append(value)
        elif name == 'Orbit':
            orbits.append(value)
        else:
            fields[name] = value
    out = struct.pack('<i', int(fields['Number']))
    for name in ('HM_Symbol', 'Hall_Symbol', 'Crystal_System', 'Laue_Class', 'Point_Group', 'Setting_Choice',
                 'Setting_Type'):
        out += text(fields[name], TEXTS[name])
    out += struct.pack('<i', {'T': -1, 'F': 0}[fields['Hexagonal_Axes']])
    out += text(fields['Bravais_Letter'], 1) + text(fields['Lattice_Symbol'], 2)
    out += struct.pack('<i', len(vectors)) + b''.join(reals(v) for v in vectors)
    out += text(fields['Bravais_Text'], 51) + text(fields['Centre_Text'], 80)
    out += struct.pack('<i', int(fields['Centrosymmetry'])) + reals(fields['Centre_Coord'])
    out += struct.pack('<iii', int(fields['Num_Reduced_Ops']), len(operators), int(fields['Num_Generators']))
    group = []
    for op_text in operators:
        rt = sgtbx.rt_mx(op_text)
        r = rt.r().num()  # row by row
        out += struct.pack('<9i', *(r[3 * i + j] for j in range(3) for i in range(3)))  # column by column
        t = rt.t()
        out += b''.join(struct.pack('<f', float(Fraction(x, t.den()))) for x in t.num())
        out += text(op_text, 50)
        group.append(rt)
    out += reals(fields['Asym_Unit'])
    out += struct.pack('<i', len(orbits))
    for orbit in orbits:
        representative, _, positions = orbit.partition('\t')
        positions = positions.split(';')
        out += struct.pack('<i', len(positions)) + text(representative, 40)
        out += b''.join(text(p, 40) for p in positions)
    return out, fields, group, orbits


def check_against_cctbx(fields, group, orbits, settings):
    sg = sgtbx.space_group(fields['Hall_Symbol'])
    ours = sorted(op.mod_positive().as_xyz() for op in group)
    assert len(set(ours)) == len(ours), 'an operator listed twice'
    assert ours == sorted(op.mod_positive().as_xyz() for op in sg.all_ops()), fields['Hall_Symbol']
    # Orbit k is Wyckoff letter k (a, b, ...), of multiplicity n_ltr x positions.
    setting = next(s for s in settings if s['hall'] == fields['Hall_Symbol'])
    want = {w['letter']: w['mult'] for w in setting['wyckoff'][1:]}
    got = {chr(ord('a') + k): sg.n_ltr() * len(o.partition('\t')[2].split(';')) for k, o in enumerate(orbits)}
    assert got == want, (got, want)


def main():
    check = sys.argv[1:2] == ['--check']
    path = shared_reference('spacegroups.json')
    if path is None:
        print('gen_binary_reference.py: no shared/reference/spacegroups.json', file=sys.stderr)
        sys.exit(77 if check else 1)
    settings = json.load(open(path))
    for name in NAMES:
        lines = open(os.path.join(HERE, 'binary_%s.dump' % name)).readlines()
        data, fields, group, orbits = pack(lines)
        check_against_cctbx(fields, group, orbits, settings)
        target = os.path.join(HERE, 'binary_%s.bin' % name)
        if check:
            old = open(target, 'rb').read() if os.path.exists(target) else b''
            if old != data:
                sys.exit('binary_%s.bin is stale: rerun tests/data/gen_binary_reference.py' % name)
        else:
            with open(target, 'wb') as f:
                f.write(data)
            print(name, len(data), 'bytes')


if __name__ == '__main__':
    main()
