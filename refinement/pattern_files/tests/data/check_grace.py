#!/usr/bin/python3
"""Lets Grace read every committed Grace project of the pattern-writer tests:
gracebat (Debian's grace) loads each grace_*.agr, prints it to PostScript
and saves it again; the data sets of the saved project must equal the points
of the written one. Started by argument vector, never through a shell.

Usage: check_grace.py [--perturb]  (--perturb changes one written point
before the comparison, which must then fail). Exit 77 without gracebat."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def sets_of(path):
    sets, cur = {}, None
    for line in open(path):
        line = line.rstrip('\n')
        if line.startswith('@target'):
            cur = line.split()[1].upper()
            sets[cur] = []
        elif line.startswith('&'):
            cur = None
        elif cur is not None and line and not line.startswith('@') and not line.startswith('#'):
            sets[cur].append([float(t) for t in line.split()[:2]])
    return {k: np.array(v) for k, v in sets.items()}


def main():
    exe = shutil.which('gracebat')
    if exe is None:
        print('gracebat is not installed')
        return 77
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for agr in sorted(glob.glob(os.path.join(HERE, 'grace_*.agr'))):
            saved, ps = os.path.join(tmp, 'saved.agr'), os.path.join(tmp, 'out.ps')
            run = subprocess.run([exe, '-nosafe', '-hardcopy', '-hdevice', 'PostScript', '-printfile', ps,
                                  '-saveall', saved, agr], capture_output=True, timeout=120)
            written, back = sets_of(agr), sets_of(saved) if os.path.exists(saved) else {}
            if '--perturb' in sys.argv:
                written['G0.S0'][0, 1] += 1.0
            ok = run.returncode == 0 and os.path.exists(ps) and set(written) <= set(back) and all(
                np.allclose(written[k], back[k], rtol=1e-6, atol=1e-6) for k in written if len(written[k]))
            print(('ok    ' if ok else 'FAIL  ') + '%s: read, printed and saved by gracebat with the same sets'
                  % os.path.basename(agr))
            failures += not ok
    if '--perturb' in sys.argv:
        return 0 if failures else 1
    return 1 if failures else 0


sys.exit(main())
