#!/usr/bin/python3
"""Times the change of setting of F m -3m into 2a,2b,2c;1/4,0,0 (1536
operators) by the builders' benchmark and, in the same run, by numpy
(vectorised over the operators: the transformed operators, the lattice of
the new cell, the expansion and the repeats dropped by np.unique), and
prints both times and their ratio; also the benchmark's time per operator of
P m m m in cells of 1 to 48 times its volume (8 to 384 operators).

  QV_BUILD=build-bench /usr/bin/python3 library/magnetic/bench/compare_numpy.py

Targets: at least 5 times faster than numpy; the time per operator growing
by no more than 3 times from 8 to 384 operators. The exit status is 1 when
one is missed.
"""
import json
import os
import subprocess
import sys
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'data'))
import database_text as dt  # noqa: E402


def standard_fm3m():
    _, _, groups = dt.read()
    g = next(x for x in groups if x.bns_symbol == 'Fm-3m')
    s = g.bns_setting
    R, t, p = [], [], []
    for offset, w, moment in s.sites[0][2]:
        th = dt.theta_of(w, moment)
        for c in dt.centrings(s.lattice):
            R.append(np.array(w, dtype=float).reshape(3, 3))
            t.append(np.array([float(x) for x in dt.add(offset, c)]) % 1.0)
            p.append(th)
    return np.array(R), np.array(t), np.array(p), [np.array([float(x) for x in c]) for c in dt.centrings(s.lattice)]


def numpy_setting(R, t, p, cents, M, o):
    P = M.T
    Pi = np.linalg.inv(P)
    n = int(round(np.linalg.det(M)))
    grid = np.array([(i, j, k) for i in range(n) for j in range(n) for k in range(n)], dtype=float)
    lat = ((np.array(cents)[:, None, :] + grid[None, :, :]).reshape(-1, 3) @ Pi.T) % 1.0
    lat = np.unique(np.round(lat * 1440).astype(int) % 1440, axis=0) / 1440.0
    Rn = Pi[None] @ R @ P[None]
    IW = np.eye(3)[None] - R
    tn = ((t - IW @ o) @ Pi.T) % 1.0
    tt = (tn[:, None, :] + lat[None, :, :]) % 1.0
    Rr = np.repeat(Rn[:, None], len(lat), axis=1).reshape(-1, 9)
    keys = np.concatenate([np.round(Rr).astype(int), np.round(tt.reshape(-1, 3) * 1440).astype(int) % 1440,
                           np.repeat(p, len(lat))[:, None]], axis=1)
    uniq = np.unique(keys, axis=0)
    Ri = uniq[:, :9].reshape(-1, 3, 3)
    d = np.round(np.linalg.det(Ri)).astype(int)
    mag = (d * uniq[:, 12])[:, None, None] * Ri
    return len(uniq), mag


def bench(binary):
    out = subprocess.run([binary, '--benchmark_format=json', '--benchmark_repetitions=5',
                          '--benchmark_report_aggregates_only=true'], check=True, capture_output=True,
                         text=True).stdout
    res = {}
    for b in json.loads(out)['benchmarks']:
        if b.get('aggregate_name') == 'median':
            res[b['run_name']] = b
    return res


def main():
    build = os.environ.get('QV_BUILD', 'build-bench')
    binary = os.path.join(build, 'library', 'magnetic', 'bench', 'magnetic_groups_bench')
    R, t, p, cents = standard_fm3m()
    M, o = 2.0 * np.eye(3), np.array([0.25, 0.0, 0.0])
    best = None
    for _ in range(5):
        t0 = time.perf_counter()
        count, _ = numpy_setting(R, t, p, cents, M, o)
        dt_ = time.perf_counter() - t0
        best = dt_ if best is None else min(best, dt_)
    assert count == 1536, count
    res = bench(binary)
    unit = {'ns': 1e-9, 'us': 1e-6, 'ms': 1e-3}
    ours = res['BM_Setting_Change_Cubic_Det8']
    ours_s = ours['real_time'] * unit[ours['time_unit']]
    ratio = best / ours_s
    print('change of setting, 1536 operators: numpy %.3f ms, ours %.3f ms, %.1f times faster' %
          (best * 1e3, ours_s * 1e3, ratio))
    per = {}
    for name, b in res.items():
        if name.startswith('BM_Setting_Change_Per_Operator/'):
            per[int(name.split('/')[1])] = b['real_time'] * unit[b['time_unit']] / (8 * int(name.split('/')[1]))
    for n in sorted(per):
        print('  P m m m x %2d: %4d operators, %.3f us per operator' % (n, 8 * n, per[n] * 1e6))
    growth = per[max(per)] / per[min(per)]
    print('time per operator from 8 to 384 operators: x %.2f' % growth)
    db = res['BM_Group_From_Database']
    mc = res['BM_Moment_Constraints']
    print('group from the loaded database (Fm-3m): %.1f us; moment constraints (Fm-3m): %.2f us' %
          (db['real_time'] * unit[db['time_unit']] * 1e6, mc['real_time'] * unit[mc['time_unit']] * 1e6))
    ok = ratio >= 5.0 and growth <= 3.0
    print('targets', 'met' if ok else 'MISSED')
    sys.exit(0 if ok else 1)


if __name__ == '__main__':
    main()
