#!/usr/bin/python3
"""Times the duplicate removal of the P1 magnetic CIF (mcif_p1_bench,
BM_Remove_Duplicates) and scipy's cKDTree de-duplication of the same images
(the first of every cluster within |dx|+|dy|+|dz| <= 0.001 kept) for 10^3,
10^4 and 10^5 images in one run on one machine, and prints the ratio and
the time per image; then the whole writer (BM_Write_MCIF_P1: expansion,
removal and file) per image.

  QV_BUILD=build-bench /usr/bin/python3 refinement/structure_exports/bench/compare_scipy.py [--target 3]

Fails (exit 1) when the removal is slower than `target` times scipy at any
size, when the two keep different numbers of images, or when the writer's
time per image grows by more than 1.5 times from 10^3 to 10^5 images
(--target 1e6 shows that it can fail). The growth of the removal alone is
printed: its table outgrows the caches between 10^3 and 10^4 images."""
import argparse
import json
import os
import subprocess
import sys
import time

import numpy as np
from scipy.spatial import cKDTree

G = np.array([0.6180339887498949, 0.4142135623730951, 0.7320508075688772])


def images(n):
    out = []
    i = 0
    while len(out) < n:
        p = np.mod(i * G, 1.0).astype(np.float32)
        out.append(p)
        if i % 4 == 0 and len(out) < n:
            out.append(p + np.float32(3e-4))
        i += 1
    return np.array(out, dtype=np.float64)


def scipy_keep(x):
    tree = cKDTree(x)
    pairs = tree.query_pairs(r=0.001 + 1e-9, p=1, output_type='ndarray')
    active = np.ones(len(x), dtype=bool)
    if len(pairs):
        pairs = pairs[np.lexsort((pairs[:, 1], pairs[:, 0]))]
        for i, j in pairs:
            if active[i]:
                active[j] = False
    return active


def scipy_seconds(n):
    x = images(n)
    best, kept = None, 0
    for _ in range(3):
        t0 = time.perf_counter()
        kept = int(scipy_keep(x).sum())
        t = time.perf_counter() - t0
        best = t if best is None else min(best, t)
    return best, kept


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--target', type=float, default=3.0)
    a = ap.parse_args()
    build = os.environ.get('QV_BUILD', 'build-bench')
    binary = os.path.join(build, 'refinement/structure_exports/bench/mcif_p1_bench')
    out = subprocess.run([binary, '--benchmark_format=json'], check=True, capture_output=True, text=True).stdout
    ok = True
    per_image, writer = {}, {}
    print('%10s %14s %14s %8s' % ('images', 'grid (s)', 'scipy (s)', 'ratio'))
    for b in json.loads(out)['benchmarks']:
        n = int(b['images'])
        t = b['real_time'] * {'ms': 1e-3, 'us': 1e-6, 'ns': 1e-9, 's': 1.0}[b['time_unit']]
        if b['name'].startswith('BM_Write_MCIF_P1'):
            writer[n] = t / n
            print('%10d %14.4f  whole writer, %.3g s per image' % (n, t, t / n))
            continue
        ts, kept = scipy_seconds(n)
        per_image[n] = t / n
        ratio = ts / t
        same = int(b['kept']) == kept
        print('%10d %14.5f %14.5f %8.2f   (kept %d, scipy %d)' % (n, t, ts, ratio, int(b['kept']), kept))
        ok = ok and ratio >= a.target and same
    growth = per_image[max(per_image)] / per_image[min(per_image)]
    print('removal alone: time per image grows %.2f times from %d to %d images' %
          (growth, min(per_image), max(per_image)))
    wg = writer[max(writer)] / writer[min(writer)]
    print('whole writer: time per image grows %.2f times from %d to %d images' % (wg, min(writer), max(writer)))
    ok = ok and wg <= 1.5
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
