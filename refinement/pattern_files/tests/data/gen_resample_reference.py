#!/usr/bin/python3
"""Writes resample_reference.txt: an increasing, unevenly spaced curve of 257
points and its values from numpy.interp on a grid of 400 points over
[x[3], x[-1]] (the last grid point exactly at the last abscissa), all in
single precision. The test of the anomalous-difference files reads it.
With --check the committed file is compared with a fresh one (and with
--perturb a changed value must make the check fail)."""
import sys
import numpy as np

def make():
    rng = np.random.default_rng(20261227)
    dx = rng.uniform(0.01, 0.2, 256).astype(np.float32)
    x = np.concatenate([[np.float32(0.05)], np.float32(0.05) + np.cumsum(dx, dtype=np.float32)]).astype(np.float32)
    y = (1000 * np.sin(3 * x) ** 2 + rng.uniform(0, 50, x.size)).astype(np.float32)
    n_out = 400
    x0 = x[3]
    h = np.float32((x[-1] - x0) / np.float32(n_out - 1))
    t = (np.arange(n_out, dtype=np.float32) * h + x0).astype(np.float32)
    v = np.interp(t.astype(np.float64), x.astype(np.float64), y.astype(np.float64))
    lines = ['%d %d %.9g %.9g' % (x.size, n_out, x0, h)]
    lines += ['%.9g %.9g' % (a, b) for a, b in zip(x, y)]
    lines += ['%.9g' % a for a in v]
    return '\n'.join(lines) + '\n'

def main():
    path = __file__.rsplit('/', 1)[0] + '/resample_reference.txt'
    text = make()
    if '--check' in sys.argv:
        old = open(path).read()
        if '--perturb' in sys.argv:
            old = old.replace(old.split('\n')[-2], '1.0', 1)
        ok = old == text
        print('ok    resample_reference.txt is what numpy.interp gives' if ok else 'FAIL  resample_reference.txt differs')
        return 0 if ok else 1
    open(path, 'w').write(text)
    return 0

sys.exit(main())
