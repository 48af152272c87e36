#!/usr/bin/python3
"""Writes magnetic CIF files of 100, 1 000 and 10 000 atoms (general
positions with moments) in a group of 48 operators (spglib's Pm-3m,
221.92, from shared/reference/magnetic.json), times the reader's benchmark
on them and, in the same run, gemmi.cif.read on the same files, and prints
the times and their ratio.

  QV_BUILD=build-bench /usr/bin/python3 library/magnetic_structures/bench/compare_gemmi.py

Both sides are timed in CPU time (the machine is shared by other builds;
wall-clock time there measures the queue more than the code): the median
of three repetitions for ours, the best of five calls for gemmi.

Targets: the reader (which also builds the group and every orbit) within 3
times gemmi's parse, and its time per atom growing by no more than 1.5
times from 100 to 10 000 atoms. Exit status 1 when a target is missed.
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, '..', '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'library', 'spacegroups', 'tests', 'data'))
from shared_reference import shared_reference  # noqa: E402
import gemmi  # noqa: E402

SIZES = (100, 1000, 10000)


def triplet(r, t):
    rows = []
    for i in range(3):
        s = ''
        for j, c in enumerate(r[i]):
            if c:
                s += ('-' if c < 0 else ('+' if s else '')) + 'xyz'[j]
        if t[i]:
            s += '+%g' % t[i]
        rows.append(s)
    return ','.join(rows)


def write_files(folder):
    group = next(g for g in json.load(open(shared_reference('magnetic.json'))) if g['bns'] == '221.92')
    assert len(group['ops']) == 48
    rnd = random.Random(5)
    for n in SIZES:
        doc = gemmi.cif.Document()
        b = doc.add_new_block('bench')
        for k, v in (('_cell_length_a', '8.1234(5)'), ('_cell_length_b', '8.1234(5)'), ('_cell_length_c', '8.1234(5)'),
                     ('_cell_angle_alpha', '90'), ('_cell_angle_beta', '90'), ('_cell_angle_gamma', '90')):
            b.set_pair(k, v)
        loop = b.init_loop('_space_group_symop_magn_operation.', ['id', 'xyz'])
        for i, op in enumerate(group['ops']):
            loop.add_row([str(i + 1), triplet(op['r'], op['t']) + (',-1' if op['tr'] else ',+1')])
        sites = b.init_loop('_atom_site_', ['label', 'type_symbol', 'fract_x', 'fract_y', 'fract_z',
                                            'U_iso_or_equiv', 'occupancy'])
        for i in range(n):
            sites.add_row(['Fe%d' % (i + 1), 'Fe3+'] + ['%.4f(%d)' % (rnd.random(), rnd.randint(1, 9)) for _ in range(3)] +
                          ['0.0123(4)', '1.0'])
        moments = b.init_loop('_atom_site_moment.', ['label', 'crystalaxis_x', 'crystalaxis_y', 'crystalaxis_z'])
        for i in range(n):
            moments.add_row(['Fe%d' % (i + 1)] + ['%.2f(3)' % rnd.uniform(-3, 3) for _ in range(3)])
        doc.write_file(os.path.join(folder, 'atoms_%d.mcif' % n))


def gemmi_times(folder):
    out = {}
    for n in SIZES:
        path = os.path.join(folder, 'atoms_%d.mcif' % n)
        best = None
        for _ in range(5):
            t0 = time.process_time()
            gemmi.cif.read(path)
            t = time.process_time() - t0
            best = t if best is None else min(best, t)
        out[n] = best
    return out


def bench_times(binary, folder):
    out = subprocess.run([binary, folder, '--benchmark_format=json', '--benchmark_repetitions=3',
                          '--benchmark_report_aggregates_only=true'], check=True, capture_output=True,
                         text=True).stdout
    res = {}
    for b in json.loads(out)['benchmarks']:
        if b.get('error_occurred'):
            sys.exit('benchmark failed: %s' % b.get('error_message'))
        if b.get('aggregate_name') != 'median':
            continue
        name, n = b['run_name'].split('/')
        res.setdefault(name, {})[int(n)] = b['cpu_time'] * {'ms': 1e-3, 'us': 1e-6, 'ns': 1e-9}[b['time_unit']]
    return res


def main():
    build = os.environ.get('QV_BUILD', 'build-bench')
    binary = os.path.join(build, 'library', 'magnetic_structures', 'bench', 'magnetic_structures_bench')
    if not os.path.exists(binary):
        sys.exit('no %s: build the target magnetic_structures_bench with -DQV_BUILD_BENCH=ON' % binary)
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        write_files(folder)
        times = bench_times(binary, folder)
        theirs = gemmi_times(folder)
    ours = times['BM_Load_Magnetic_CIF']
    # The part of the reader's time spent in the library pieces it builds on:
    # the file read into lines and the default atom records made and freed.
    floor = {n: times['BM_Load_File_Lines'][n] + times['BM_Allocate_MagAtom_List'][n] for n in SIZES}
    for n in SIZES:
        ratio = ours[n] / theirs[n]
        print('%6d atoms: Load_Magnetic_CIF %8.2f ms, gemmi.cif.read %8.2f ms, ratio %5.2f%s'
              '  [file lines + atom records alone %7.2f ms, %5.2f x gemmi]'
              % (n, 1e3 * ours[n], 1e3 * theirs[n], ratio, '' if ratio <= 3 else '  (target 3)',
                 1e3 * floor[n], floor[n] / theirs[n]))
        ok = ok and ratio <= 3
    growth = (ours[SIZES[-1]] / SIZES[-1]) / (ours[SIZES[0]] / SIZES[0])
    print('time per atom, 10 000 over 100 atoms: %.2f%s' % (growth, '' if growth <= 1.5 else '  (target 1.5)'))
    ok = ok and growth <= 1.5
    sys.exit(0 if ok else 1)


if __name__ == '__main__':
    main()
