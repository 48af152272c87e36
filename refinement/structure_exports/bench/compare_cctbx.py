#!/usr/bin/python3
"""Times the magnetic-atoms file (magnetic_atoms_bench: F m -3 m, Jdi 2,
10, 100 and 800 atoms, the most the run tables hold) and cctbx's expand_to_p1 of the same atoms in one
run on one machine, and prints the ratio and the cost per image.

  QV_BUILD=build-rel /usr/bin/python3 refinement/structure_exports/bench/compare_cctbx.py [--target 2]

Fails (exit 1) when the writer is slower than `target` times cctbx at any
size, or its cost per image grows by more than 2 times from 10 to 800
atoms (--target 1e-6 shows that it can fail)."""
import argparse
import json
import math
import os
import subprocess
import sys
import time

from cctbx import crystal, xray


def cctbx_seconds(n):
    cs = crystal.symmetry(unit_cell=(12, 12, 12, 90, 90, 90), space_group_symbol='F m -3 m')
    g = (0.6180339887498949, 0.4142135623730951, 0.7320508075688772)
    xs = xray.structure(crystal.special_position_settings(cs, min_distance_sym_equiv=0.01))
    for i in range(1, n + 1):
        site = tuple((i * gc) % 1.0 for gc in g)
        xs.add_scatterer(xray.scatterer(label='A%d' % i, site=site, scattering_type='O'))
    best, images = None, 0
    for _ in range(5):
        t = time.perf_counter()
        p1 = xs.expand_to_p1()
        dt = time.perf_counter() - t
        images = p1.scatterers().size()
        best = dt if best is None else min(best, dt)
    return best, images


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--target', type=float, default=2.0)
    args = ap.parse_args()
    build = os.environ.get('QV_BUILD', 'build-rel')
    exe = os.path.join(build, 'refinement', 'structure_exports', 'bench', 'magnetic_atoms_bench')
    out = subprocess.run([exe, '--benchmark_format=json'], check=True, capture_output=True, text=True).stdout
    rows = {int(b['name'].split('/')[1]): b for b in json.loads(out)['benchmarks']}
    ok = True
    per_image = {}
    for n in (10, 100, 800):
        ours = rows[n]['real_time'] / 1e3  # milliseconds
        theirs, images = cctbx_seconds(n)
        per_image[n] = ours / max(rows[n]['images'], 1)
        ratio = ours / theirs
        print('%5d atoms: %8d images (cctbx %8d), writer %.4f s, expand_to_p1 %.4f s, ratio %.2f, %.2f us/image'
              % (n, rows[n]['images'], images, ours, theirs, ratio, 1e6 * per_image[n]))
        ok &= ratio <= args.target
    growth = per_image[800] / per_image[10]
    print('cost per image from 10 to 800 atoms: x%.2f' % growth)
    ok &= growth <= 2.0
    print('ok' if ok else 'FAIL')
    sys.exit(0 if ok else 1)


if __name__ == '__main__':
    main()
