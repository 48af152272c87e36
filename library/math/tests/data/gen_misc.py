#!/usr/bin/python3
"""Reference data of the sorting, number-theory and array tests: the first 1000
primes (sympy), least common multiples (math.lcm), stable index orders
(Python's sorted), medians (numpy.median) and segment points (numpy.linspace).
Run in this folder: /usr/bin/python3 gen_misc.py"""
import math

import numpy as np
import sympy
import sys
import os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../core/tests/data"))
from refdata import Writer

rng = np.random.default_rng(5)
w = Writer("misc.txt", "gen_misc.py", "sympy primes, math.lcm, sorted, numpy median and linspace")

w.block("primes", np.array([sympy.prime(k) for k in range(1, 1001)], dtype=float))

pairs = [(2, 3), (4, 6), (6, 4), (10, 3), (1, 5), (3, 3), (7, 7), (12, 18), (97, 89), (1024, 96),
         (7919, 7907), (46340, 46341), (65536, 65535), (30030, 510510), (2147483647, 2)]
pairs += [tuple(int(v) for v in rng.integers(2, 5000, 2)) for _ in range(30)]
w.block("lcm.a", np.array([p[0] for p in pairs], dtype=float))
w.block("lcm.b", np.array([p[1] for p in pairs], dtype=float))
w.block("lcm", np.array([math.lcm(*p) if math.lcm(*p) < 2 ** 31 else 0 for p in pairs], dtype=float))

for k, (size, span) in enumerate([(10, 3), (50, 1000), (200, 20), (1000, 5)]):
    keys = rng.integers(-span, span + 1, size)
    lst = rng.permutation(size)[: size * 3 // 4] + 1
    w.block(f"sortkeys{k}.keys", keys.astype(float))
    w.block(f"sortkeys{k}.list", lst.astype(float))
    w.block(f"sortkeys{k}.sorted", np.array(sorted(lst, key=lambda p: keys[p - 1]), dtype=float))
# A key range far beyond the count: the comparison-sort path.
keys = np.array([2 ** 31 - 1, -2 ** 31, 0, 5, -2 ** 31, 2 ** 31 - 1, 7], dtype=np.int64)
lst = np.array([7, 6, 5, 4, 3, 2, 1])
w.block("sortkeys_wide.keys", keys.astype(float))
w.block("sortkeys_wide.list", lst.astype(float))
w.block("sortkeys_wide.sorted", np.array(sorted(lst, key=lambda p: keys[p - 1]), dtype=float))

meds = []
for n in list(range(1, 16)) + [31, 64, 101, 256]:
    for dup in (False, True):
        a = rng.integers(0, 4, n) if dup else rng.normal(size=n)
        a = np.asarray(a, dtype=np.float32)
        meds.append((a.astype(float), float(np.float32(np.median(a)))))
w.block("median.count", np.array(len(meds), dtype=float))
for k, (a, m) in enumerate(meds):
    w.block(f"median{k}.a", a)
    w.block(f"median{k}.m", np.array(m))

segs = [((0, 0), (3, 4), 6), ((3, 4), (0, 0), 6), ((-1.5, 2), (7.25, -3.5), 50), ((7.25, -3.5), (-1.5, 2), 50),
        ((0, 0), (3, 0), 4), ((3, 0), (0, 0), 4), ((0, 0), (0, -3), 4), ((1, 1), (1.5, 9), 9)]
w.block("seg.count", np.array(len(segs), dtype=float))
for k, (p1, p2, n) in enumerate(segs):
    w.block(f"seg{k}.p", np.array([p1[0], p1[1], p2[0], p2[1], n], dtype=float))
    w.block(f"seg{k}.xy", np.vstack([np.linspace(p1[0], p2[0], n), np.linspace(p1[1], p2[1], n)]))
w.close()
