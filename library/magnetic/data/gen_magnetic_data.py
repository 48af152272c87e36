#!/usr/bin/python3
"""Writes magnetic_data.txt, the magnetic-group database, from the ISO-MAG
tables that Debian's python3-pymatgen installs
(pymatgen/symmetry/symm_data_magnetic.sqlite).

Usage: gen_magnetic_data.py [--check] [OUTPUT]
       (default OUTPUT: magnetic_data.txt beside this script; with --check,
       exit 1 when the committed file differs from a fresh run byte for byte,
       77 when pymatgen is not installed)

The file is read by the library's list-directed loader. One value group per
line or run of lines:
  A  48 lines  n "symbol" "x,y,z form" and the matrix row by row (9 integers),
               the point operators on cubic-type axes, n counted from 1;
  B  24 lines  the same for the point operators on hexagonal axes;
  C  per group, in BNS order (the rows sorted by BNS1, BNS2):
     C1  BNS1 BNS2 "BNS number" "BNS symbol" OG1 OG2 OG3 "OG number" "OG symbol"
     C2  the group type, 1 to 4
     C3  (type 4) the BNS-to-OG matrix column by column, origin numerators,
         denominator: 13 integers
     C4  operator count; C5 one line per operator: point-operator number,
         three translation numerators, denominator, time inversion
     C6  lattice-vector count; C7 one line per vector: three numerators,
         denominator
     C8  Wyckoff-site count; C9 per site the line n_pos multiplicity "letter",
         then one line per position: offset numerators, denominator,
         coordinate matrix column by column, moment matrix column by column
     C10 (type 4) C4 to C9 again in the OG setting.
The credit of the data follows the last group; the loader never reads it.

The sqlite blobs hold signed bytes: an operator is 6 numbers, a lattice
vector 4, the transformation 13, and a Wyckoff blob is the site count, then
per site its position count, its centring count and 22 numbers per position.
A site's multiplicity is its position count times its centring count (always
the BNS lattice count minus 2: the three unit translations are listed with
the centrings). Site letters run z, y, ..., a back from the last site; the
first of the 11 groups with 27 sites is "alpha".
"""
import importlib.util
import os
import sqlite3
import sys
from array import array

HERE = os.path.dirname(os.path.abspath(__file__))
GROUPS = 1651
CAPACITY = dict(operators=96, lattice=6, sites=27, positions=96)


def sqlite_path():
    try:  # the subpackage's spec imports pymatgen itself, which may be missing
        spec = importlib.util.find_spec('pymatgen.symmetry')
    except ImportError:
        return None
    if spec is None or not spec.submodule_search_locations:
        return None
    path = os.path.join(list(spec.submodule_search_locations)[0], 'symm_data_magnetic.sqlite')
    return path if os.path.exists(path) else None


def chunks(blob, size):
    assert len(blob) % size == 0, (len(blob), size)
    return [list(blob[i:i + size]) for i in range(0, len(blob), size)]


def wyckoff_sites(blob):
    """[(position count, centring count, [22 numbers per position])]."""
    sites, o = [], 1
    for _ in range(blob[0]):
        n, centrings = blob[o], blob[o + 1]
        sites.append((n, centrings, chunks(blob[o + 2:o + 2 + 22 * n], 22)))
        o += 2 + 22 * n
    assert o == len(blob), 'Wyckoff blob of the wrong length'
    return sites


def letter(s, n_sites):
    k = n_sites - s  # s counted from 1: the last site is "a"
    return chr(ord('a') + k) if k < 26 else 'alpha'


def ints(values):
    return ' '.join(str(v) for v in values)


def quoted(text):
    # Double quotes: the symbols hold primes.
    assert '"' not in text and '\n' not in text, text
    return '"' + text + '"'


def point_operators(db, hexagonal, count):
    rows = db.execute('SELECT idx, symbol, matrix, string FROM point_operators WHERE hex=? ORDER BY idx',
                      (hexagonal,)).fetchall()
    assert [r[0] for r in rows] == list(range(count)), 'point operators not numbered 0..%d' % (count - 1)
    out = []
    for idx, symbol, matrix, text in rows:
        m = [int(x) for x in matrix.split(',')]
        assert len(m) == 9 and len(symbol) <= 8 and len(text) <= 10, (symbol, text)
        out.append('%d %s %s %s\n' % (idx + 1, quoted(symbol), quoted(text), ints(m)))
    return out, [[int(x) for x in r[2].split(',')] for r in rows]


def check_setting(ops, lattice, sites, n_points, where):
    assert 1 <= len(ops) <= CAPACITY['operators'], where
    assert 3 <= len(lattice) <= CAPACITY['lattice'], where
    assert 1 <= len(sites) <= CAPACITY['sites'], where
    for op in ops:
        assert 1 <= op[0] <= n_points and op[4] > 0 and op[5] in (1, -1), (where, op)
    for v in lattice:
        assert v[3] > 0, (where, v)
    for n, centrings, positions in sites:
        assert 1 <= n <= CAPACITY['positions'], where
        assert centrings == len(lattice) - 2, (where, 'centring count is not the lattice count - 2')
        for p in positions:
            assert p[3] > 0, (where, p)


def setting_lines(ops, lattice, sites):
    out = ['%d\n' % len(ops)]
    out += [ints(op) + '\n' for op in ops]
    out.append('%d\n' % len(lattice))
    out += [ints(v) + '\n' for v in lattice]
    out.append('%d\n' % len(sites))
    for s, (n, centrings, positions) in enumerate(sites, start=1):
        out.append('%d %d %s\n' % (n, n * centrings, quoted(letter(s, len(sites)))))
        out += [ints(p) + '\n' for p in positions]
    return out


def generate(path):
    db = sqlite3.connect('file:' + path + '?mode=ro', uri=True)
    out, _ = point_operators(db, 0, 48)
    hex_lines, _ = point_operators(db, 1, 24)
    out += hex_lines
    rows = db.execute('SELECT magtype, BNS1, BNS2, BNS_label, OG1, OG2, OG3, OG_label, OG_BNS_transform, '
                      'BNS_symops, BNS_lattice, BNS_Wyckoff, OG_symops, OG_lattice, OG_Wyckoff '
                      'FROM space_groups ORDER BY BNS1, BNS2').fetchall()
    assert len(rows) == GROUPS, len(rows)
    assert sorted(r[6] for r in rows) == list(range(1, GROUPS + 1)), 'OG serial numbers are not 1..1651'
    for r in rows:
        kind, bns1, bns2, bns_symbol, og1, og2, og3, og_symbol = r[:8]
        blobs = [array('b', b) for b in r[8:]]
        bns, og = '%d.%d' % (bns1, bns2), '%d.%d.%d' % (og1, og2, og3)
        assert kind in (1, 2, 3, 4) and len(bns) <= 12 and len(og) <= 12, bns
        assert len(bns_symbol) <= 14 and len(og_symbol) <= 14, bns
        # Point operators on hexagonal axes for the trigonal and hexagonal parents.
        n_points = 24 if 143 <= bns1 <= 194 else 48
        ops, lattice, sites = chunks(blobs[1], 6), chunks(blobs[2], 4), wyckoff_sites(blobs[3])
        check_setting(ops, lattice, sites, n_points, bns)
        out.append('%d %d %s %s %d %d %d %s %s\n' % (bns1, bns2, quoted(bns), quoted(bns_symbol), og1, og2, og3,
                                                    quoted(og), quoted(og_symbol)))
        out.append('%d\n' % kind)
        if kind == 4:
            assert len(blobs[0]) == 13 and blobs[0][12] > 0, bns
            out.append(ints(blobs[0]) + '\n')
        else:
            assert not blobs[0] and not blobs[4] and not blobs[5] and not blobs[6], bns
        out += setting_lines(ops, lattice, sites)
        if kind == 4:
            og_ops, og_lattice, og_sites = chunks(blobs[4], 6), chunks(blobs[5], 4), wyckoff_sites(blobs[6])
            check_setting(og_ops, og_lattice, og_sites, n_points, bns + ' (OG)')
            # The file gives the shared counts twice; in these data they agree.
            assert len(og_ops) == len(ops), bns
            assert [s[:2] for s in og_sites] == [s[:2] for s in sites], bns
            out += setting_lines(og_ops, og_lattice, og_sites)
    credit = db.execute('SELECT credit FROM credit').fetchone()[0]
    out.append('\n')
    out += [('# ' + line).rstrip() + '\n' for line in credit.splitlines()]
    db.close()
    return ''.join(out)


def main():
    args = sys.argv[1:]
    check = args[:1] == ['--check']
    if check:
        args = args[1:]
    target = args[0] if args else os.path.join(HERE, 'magnetic_data.txt')
    path = sqlite_path()
    if path is None:
        print('gen_magnetic_data.py: python3-pymatgen (symm_data_magnetic.sqlite) is not installed',
              file=sys.stderr)
        sys.exit(77 if check else 1)
    text = generate(path)
    if check:
        old = open(target, 'rb').read() if os.path.exists(target) else b''
        if old != text.encode('ascii'):
            sys.exit('magnetic_data.txt differs from a fresh run: rerun data/gen_magnetic_data.py')
        print('magnetic_data.txt: reproduced')
        return
    with open(target, 'w', encoding='ascii', newline='\n') as f:
        f.write(text)
    print(target, len(text), 'bytes')


if __name__ == '__main__':
    main()
