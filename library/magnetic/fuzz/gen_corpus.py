#!/usr/bin/python3
"""Writes the seed corpora of the two database fuzz targets.

Usage: gen_corpus.py [MAGNETIC_DATA_BIN]
  corpus/database_text/ from ../data/magnetic_data.txt (the 72 point
  operators and a few groups, good and damaged); with a binary copy saved by
  Save_Magnetic_Database_Binary, corpus/database_binary/ from its first
  bytes, good and damaged.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def text_corpus():
    lines = open(os.path.join(HERE, '..', 'data', 'magnetic_data.txt')).read().split('\n')
    starts = [i for i, l in enumerate(lines) if i >= 72 and '" "' in l]
    ends = starts[1:] + [lines.index('', starts[-1])]

    def group(k):  # group k (from 1) as lines
        return lines[starts[k - 1]:ends[k - 1]]

    def bns(number):
        k = next(k for k, s in enumerate(starts, start=1) if lines[s].split()[2] == '"%s"' % number)
        return group(k)

    points = lines[:72]
    first3 = points + group(1) + group(2) + group(3)
    twenty_seven = next(k for k in range(1, 1652) if any('"alpha"' in l for l in group(k)))
    cases = {
        'empty': [],
        'first_three_groups': first3,
        'type_4_62.456': points + bns('62.456'),
        'sites_27': points + group(twenty_seven),
        'numbered_2_first': ['2' + points[0][1:]] + points[1:] + group(1),
        'hexagonal_numbered_3': points[:48] + ['3' + points[48][1:]] + points[49:] + group(1),
        'repeat_counts': ['1 "1" "x,y,z" 1 3*0 1 3*0 1', '2*,'] + points[1:] + [l.replace('0 0 0', '3*0') for l in group(1)],
        'slashes': points + [l + ' /' for l in group(1)] + ['1 2 / ', '/'] + group(2),
        'quotes': points + ['1 1 "1.1 "P1" 1 1 1 "1.1.1" \'P1\''] + group(1)[1:] + ['1 2 "1.2" "P11\'" 1 2 2 \'1.2.2'],
        'empty_values': points + [',,,'] + group(1) + ['1,,2, , ,"1.2",,,,,,'],
        'truncated': first3[:-5] + [first3[-5][:9]],
        'counts_over_capacity': points + group(1)[:2] + ['97'] + group(1)[3:],
        'positions_over_capacity': points + [l if l != '1 1 "a"' else '100000 1 "a"' for l in group(1)],
        'negative_sites': points + [l if l.strip() != '1' or i < 3 else '-1' for i, l in enumerate(group(1))],
        'big_numbers': points + ['99999999999 1 "1.1" "P1" 1 1 1 "1.1.1" "P1"'] + group(1)[1:],
        'huge_repeat': points + ['2147483647*1'] + group(1)[1:],
        'crlf_tabs': [l.replace(' ', '\t') + '\r' for l in first3],
    }
    out = os.path.join(HERE, 'corpus', 'database_text')
    os.makedirs(out, exist_ok=True)
    for name, text in cases.items():
        with open(os.path.join(out, name), 'w', newline='') as f:
            f.write('\n'.join(text) + ('\n' if text else ''))


def binary_corpus(path):
    data = open(path, 'rb').read()
    groups = 4176  # after the 72 point operators of 58 bytes
    first = groups + 72  # group 1: its type
    cases = {
        'points_only': data[:groups],
        'first_groups': data[:groups + 4000],
        'cut_in_a_position': data[:groups + 160],
        'cut_in_a_text': data[:100],
        'operators_97': data[:first + 4] + struct.pack('<i', 97) + data[first + 8:groups + 4000],
        'operators_negative': data[:first + 4] + struct.pack('<i', -7) + data[first + 8:groups + 4000],
        'sites_huge': data[:groups + 156] + struct.pack('<i', 0x7fffffff) + data[groups + 160:groups + 4000],
        'positions_huge': data[:groups + 160] + struct.pack('<i', 0x40000000) + data[groups + 164:groups + 4000],
        'type_7': data[:first] + struct.pack('<i', 7) + data[first + 4:groups + 4000],
    }
    out = os.path.join(HERE, 'corpus', 'database_binary')
    os.makedirs(out, exist_ok=True)
    for name, b in cases.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(b)


if __name__ == '__main__':
    text_corpus()
    if len(sys.argv) > 1:
        binary_corpus(sys.argv[1])
