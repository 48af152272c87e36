#!/usr/bin/python3
"""Encodes the committed magnetic_data.txt as the binary copy's byte stream,
independently of the C++ saver, and prints its length and FNV-1a 64 digest
(the values test_magnetic_database_binary.cpp holds).

The copy is the text file's items in their order, up to the blank line
before the credit: each integer as a little-endian int32, each quoted text
blank-padded or cut to its width. A line's quoted texts tell its kind: two
on a point-operator line (symbol 8, x,y,z form 10), four on a group's
identity line (number 12, symbol 14, number 12, symbol 14), one on a
Wyckoff site line (letter 1).

  /usr/bin/python3 library/magnetic/tests/data/binary_stream_digest.py
"""
import os
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, '..', '..', 'data', 'magnetic_data.txt')
WIDTHS = {2: (8, 10), 4: (12, 14, 12, 14), 1: (1,)}
TOKEN = re.compile(r'"([^"]*)"|(\S+)')


def stream():
    out = bytearray()
    with open(DATA, encoding='ascii') as f:
        for line in f:
            if not line.strip():
                break
            tokens = TOKEN.findall(line)
            widths = iter(WIDTHS.get(sum(1 for q, w in tokens if w == ''), ()))
            for quoted, word in tokens:
                if word:
                    out += struct.pack('<i', int(word))
                else:
                    n = next(widths)
                    out += quoted[:n].ljust(n).encode('ascii')
    return bytes(out)


def fnv1a64(data):
    h = 0xcbf29ce484222325
    for b in data:
        h = ((h ^ b) * 0x100000001b3) & 0xffffffffffffffff
    return h


if __name__ == '__main__':
    s = stream()
    print(len(s), '0x%016x' % fnv1a64(s))
