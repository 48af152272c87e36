#!/usr/bin/python3
"""Times the database loaders' benchmark and, in the same run on the same
machine, a Python tokeniser of the same text file (split into words, then
the integers converted), and prints both times and their ratios.

  QV_BUILD=build-bench /usr/bin/python3 library/magnetic/bench/compare_python.py

Targets: the text loader at least 5 times faster than Python, the binary
loader at least 10 times faster than the text loader, and the text loader's
time per value growing by no more than 1.5 times from 16 to 1651 groups.
Each target is reported; the exit status is 1 when one is missed.
"""
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, '..', 'data', 'magnetic_data.txt')


def python_tokeniser():
    """The least of three runs: read, split into words, convert the integers."""
    best = None
    for _ in range(3):
        t0 = time.perf_counter()
        with open(DATA, 'rb') as f:
            words = f.read().split(b'\n\n')[0].split()
        values = [int(w) for w in words if w.lstrip(b'-').isdigit()]
        t = time.perf_counter() - t0
        best = t if best is None else min(best, t)
    return best, len(words), len(values)


def bench(binary):
    out = subprocess.run([binary, '--benchmark_format=json', '--benchmark_repetitions=5',
                          '--benchmark_report_aggregates_only=true'], check=True, capture_output=True,
                         text=True).stdout
    res = {}
    for b in json.loads(out)['benchmarks']:
        if b.get('error_occurred'):
            sys.exit('benchmark failed: %s: %s' % (b['name'], b.get('error_message')))
        if b.get('aggregate_name') != 'median':
            continue
        scale = {'ms': 1e-3, 'us': 1e-6, 'ns': 1e-9}[b['time_unit']]
        res[b['run_name']] = dict(seconds=b['real_time'] * scale, per_value=b.get('per_value'), values=b.get('values'))
    return res


def main():
    build = os.environ.get('QV_BUILD', 'build-bench')
    binary = os.path.join(build, 'library', 'magnetic', 'bench', 'magnetic_bench')
    ours = bench(binary)
    py, words, ints = python_tokeniser()
    text = ours['BM_Load_Magnetic_Database_Text/1651']
    binary_load = ours['BM_Load_Magnetic_Database_Binary']
    print('Python tokeniser: %.1f ms (%d words, %d integers)' % (1e3 * py, words, ints))
    for groups in (16, 165, 1651):
        r = ours['BM_Load_Magnetic_Database_Text/%d' % groups]
        print('text loader, %4d groups: %8.2f ms, %.1f ns per value (%d values)' %
              (groups, 1e3 * r['seconds'], 1e9 * r['per_value'], r['values']))
    print('binary loader:            %8.2f ms' % (1e3 * binary_load['seconds']))
    growth = text['per_value'] / ours['BM_Load_Magnetic_Database_Text/16']['per_value']
    checks = [('text loader vs Python', py / text['seconds'], 5.0, True),
              ('binary loader vs text loader', text['seconds'] / binary_load['seconds'], 10.0, True),
              ('growth of the cost per value, 16 to 1651 groups', growth, 1.5, False)]
    failed = False
    for name, value, target, at_least in checks:
        ok = value >= target if at_least else value <= target
        failed = failed or not ok
        print('%-50s %6.2f (target %s %.1f): %s' % (name, value, '>=' if at_least else '<=', target,
                                                   'met' if ok else 'MISSED'))
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
