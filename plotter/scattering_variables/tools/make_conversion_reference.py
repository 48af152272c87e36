#!/usr/bin/python3
"""Reference values of the x-space conversions, computed in float64 by numpy.

Writes tests/data/angle_reference.f32 and tests/data/tof_reference.f32:
little-endian float32 rows (the inputs are drawn, rounded to float32 and
used as such; the results are float64 values rounded to float32 only for
storage, far below the tolerance of the comparisons).

  angle rows: 2theta, lambda, d, Q = 2 pi / d, s = 1 / d, 2theta(d32)
  tof rows:   t, dtt1, dtt2, d (positive root of numpy.roots), t(d32)

where d32 is d rounded to float32, the input of the inverse routines.
With --check the files are compared with what the script would write
(exit 1 on a difference).
"""
import os
import sys

import numpy as np

N = 10000
HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data")


def angle_rows():
    rng = np.random.default_rng(20261227)
    tt = rng.uniform(0.5, 170.0, N).astype(np.float32).astype(np.float64)
    lam = rng.uniform(0.5, 2.5, N).astype(np.float32).astype(np.float64)
    d = lam / (2.0 * np.sin(np.radians(tt / 2.0)))
    d32 = d.astype(np.float32).astype(np.float64)
    q = 2.0 * np.pi / d32
    s = 1.0 / d32
    tt_back = 2.0 * np.degrees(np.arcsin(lam / (2.0 * d32)))
    return np.column_stack([tt, lam, d, q, s, tt_back])


def tof_rows():
    rng = np.random.default_rng(20261228)
    t = rng.uniform(1.0e3, 2.0e5, N).astype(np.float32).astype(np.float64)
    dtt1 = np.full(N, 5000.0)
    dtt2 = rng.uniform(0.0, 20.0, N).astype(np.float32).astype(np.float64)
    d = np.empty(N)
    for i in range(N):
        if dtt2[i] == 0.0:
            d[i] = t[i] / dtt1[i]
            continue
        roots = np.roots([dtt2[i], dtt1[i], -t[i]])
        d[i] = roots[roots.real > 0].real[0]
    d32 = d.astype(np.float32).astype(np.float64)
    t_back = dtt1 * d32 + dtt2 * d32 * d32
    return np.column_stack([t, dtt1, dtt2, d, t_back])


def main():
    check = "--check" in sys.argv[1:]
    bad = False
    for name, rows in (("angle_reference.f32", angle_rows()), ("tof_reference.f32", tof_rows())):
        blob = rows.astype("<f4").tobytes()
        path = os.path.join(DATA, name)
        if check:
            with open(path, "rb") as f:
                if f.read() != blob:
                    print(f"{path}: differs from the script's output")
                    bad = True
        else:
            with open(path, "wb") as f:
                f.write(blob)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
