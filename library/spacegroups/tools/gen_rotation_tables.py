#!/usr/bin/env python3
"""Writes ../rotation_table_data.cpp from rotation_rows.tsv.

    python3 gen_rotation_tables.py           rewrite the C++ file
    python3 gen_rotation_tables.py --check   exit 1 if the C++ file is stale

The input holds the 48 cubic and 24 hexagonal rows (tab-separated): section,
row, the operation as a coordinate triplet, the element, its location ("-"
for 1 and -1) and the label. From them the script writes the fixed-column
texts of each row (element symbol 14, label 3, Seitz text 10 or 14, moment
text 19 characters) and the 36 proper rotations of Rotation_Matrix_Table
(cubic rows 1-24, then hexagonal rows 1-12). It checks the input before it
writes anything and names the line of the first fault.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, 'rotation_rows.tsv')
TARGET = os.path.join(HERE, '..', 'rotation_table_data.cpp')

ELEMENTS = {'1', '-1', '2', 'm', '3+', '3-', '4+', '4-', '6+', '6-',
            '-3+', '-3-', '-4+', '-4-', '-6+', '-6-'}
LOCATION = re.compile(r'\(( 0| x|-x|2x| y|-y|2y| z|-z),( 0| x|-x|2x| y|-y|2y| z|-z),'
                      r'( 0| x|-x|2x| y|-y|2y| z|-z)\)')


def fail(line_no, msg):
    sys.exit(f'rotation_rows.tsv:{line_no}: {msg}')


def parse_triplet(text):
    """'-x+y,-x,z' -> rows of integer coefficients, or None."""
    rows = []
    for part in text.split(','):
        row = [0, 0, 0]
        terms = re.findall(r'([+-]?)([xyz])', part)
        if ''.join(s + l for s, l in terms) != part:
            return None
        for s, l in terms:
            row['xyz'.index(l)] += -1 if s == '-' else 1
        rows.append(row)
    return rows if len(rows) == 3 else None


def det(m):
    return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
            - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
            + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))


def cubic_term(row, width):
    """A signed permutation row: ' x', '-z' (width 2) or ' Mx', '-Mz' (3)."""
    (j,) = [k for k in range(3) if row[k]]
    letter = ('M' if width == 3 else '') + 'xyz'[j]
    return ('-' if row[j] < 0 else ' ') + letter


def hex_field(row, width):
    """x-part then y-part of a hexagonal row: '-x+y', ' x  ', '  -y' (parts of
    width 2), or the moment form with parts of width 3."""
    m = 'M' if width == 3 else ''
    blank = ' ' * width
    xp = blank if row[0] == 0 else ('-' if row[0] < 0 else ' ') + m + 'x'
    if row[1] == 0:
        yp = blank
    elif xp != blank:
        yp = ('-' if row[1] < 0 else '+') + m + 'y'
    else:
        yp = ('-' if row[1] < 0 else ' ') + m + 'y'
    return xp + yp


def seitz_text(section, rows, width):
    if section == 'cubic':
        return '(' + ','.join(cubic_term(r, width) for r in rows) + ')'
    return ('(' + hex_field(rows[0], width) + ',' + hex_field(rows[1], width) + ','
            + cubic_term(rows[2], width) + ')')


def read_rows():
    rows = []
    for line_no, line in enumerate(open(SOURCE), 1):
        if line.startswith('#'):
            continue
        f = line.rstrip('\n').split('\t')
        if len(f) != 6:
            fail(line_no, f'{len(f)} fields, expected 6')
        section, row, triplet, element, location, label = f
        n_before = sum(1 for r in rows if r[0] == section)
        if section not in ('cubic', 'hex'):
            fail(line_no, f'section "{section}"')
        if not row.isdigit() or int(row) != n_before + 1:
            fail(line_no, f'row "{row}", expected {n_before + 1}')
        m = parse_triplet(triplet)
        if m is None or abs(det(m)) != 1:
            fail(line_no, f'triplet "{triplet}" is not a unimodular rotation')
        if section == 'cubic' and any(sorted(map(abs, r)) != [0, 0, 1] for r in m):
            fail(line_no, f'triplet "{triplet}" is not a signed permutation')
        if section == 'hex' and (m[2] not in ([0, 0, 1], [0, 0, -1]) or m[0][2] or m[1][2]):
            fail(line_no, f'triplet "{triplet}" does not keep the c axis')
        if element not in ELEMENTS:
            fail(line_no, f'element "{element}"')
        if (element in ('1', '-1')) != (location == '-'):
            fail(line_no, f'location "{location}" for element {element}')
        if location != '-' and not LOCATION.fullmatch(location):
            fail(line_no, f'location "{location}" is not three fields of 2 characters')
        if not re.fullmatch(r'h[1-9][0-9]?', label):
            fail(line_no, f'label "{label}"')
        proper = det(m) == 1
        half = 24 if section == 'cubic' else 12
        if proper != (int(row) <= half):
            fail(line_no, f'row {row}: proper rotations come first')
        rows.append((section, int(row), triplet, element, location, label, m))
    for section, n in (('cubic', 48), ('hex', 24)):
        part = [r for r in rows if r[0] == section]
        if len(part) != n:
            sys.exit(f'rotation_rows.tsv: {len(part)} {section} rows, expected {n}')
        half = n // 2
        for r in part[half:]:
            neg = [[-v for v in x] for x in part[r[1] - half - 1][6]]
            if r[6] != neg:
                sys.exit(f'rotation_rows.tsv: {section} row {r[1]} is not minus row {r[1] - half}')
        if sorted(r[5] for r in part) != sorted(f'h{k}' for k in range(1, n + 1)):
            sys.exit(f'rotation_rows.tsv: the {section} labels are not h1..h{n}')
    return rows


def c_string(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def render(rows):
    out = ['// Generated by tools/gen_rotation_tables.py from tools/rotation_rows.tsv.\n',
           '// Do not edit: change the data file, rerun the script, commit both.\n',
           '#include "library/spacegroups/rotation_tables.h"\n\n',
           'namespace qv::symmetry {\n\n']

    def matrix(m):
        return '{' + ', '.join('{' + ', '.join(f'{v:2d}' for v in r) + '}' for r in m) + '}'

    out.append('namespace {\n')
    out.append('constexpr math3d::Matrix3<int> rows(const int (&r)[3][3]) {\n')
    out.append('  return math3d::Matrix3<int>::from_rows(r);\n}\n')
    out.append('}  // namespace\n\n')
    out.append('// Cubic rows 1-24, then hexagonal rows 1-12; each matrix row by row.\n')
    out.append('const std::array<math3d::Matrix3<int>, Num_Rotation_Entries> Rotation_Matrix_Table{{\n')
    proper = [r for r in rows if r[0] == 'cubic'][:24] + [r for r in rows if r[0] == 'hex'][:12]
    for k, r in enumerate(proper, 1):
        out.append(f'    rows({matrix(r[6])}),  // {k:2d}  {r[2]}\n')
    out.append('}};\n\n')
    out.append('// element symbol, label, Seitz text, moment text\n')
    out.append('const Rotation_Text_Sections Rotation_Text_Table{\n')
    for section, n in (('cubic', 48), ('hex', 24)):
        out.append(f'    {{{{  // {"cubic" if section == "cubic" else "hexagonal"}, {n} rows\n')
        for r in rows:
            if r[0] != section:
                continue
            element, location, label, m = r[3], r[4], r[5], r[6]
            symbol = f'{element:>3}' + ('' if location == '-' else ' ' + location)
            symbol = f'{symbol:<14}'
            seitz = seitz_text(section, m, 2)
            moment = f'{seitz_text(section, m, 3):<19}'
            assert len(symbol) == 14 and len(seitz) == (10 if section == 'cubic' else 14)
            assert len(moment) == 19
            out.append(f'        {{{c_string(symbol)}, {c_string(f"{label:>3}")}, {c_string(seitz)}, '
                       f'{c_string(moment)}}},  // {r[1]:2d}  {r[2]}\n')
        out.append('    }},\n')
    out.append('};\n\n')
    out.append('}  // namespace symmetry\n')
    return ''.join(out)


def main():
    text = render(read_rows())
    if '--check' in sys.argv[1:]:
        old = open(TARGET).read() if os.path.exists(TARGET) else ''
        if old != text:
            sys.exit('rotation_table_data.cpp is stale: rerun tools/gen_rotation_tables.py')
        return
    with open(TARGET, 'w') as f:
        f.write(text)


if __name__ == '__main__':
    main()
