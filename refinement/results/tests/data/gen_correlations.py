#!/usr/bin/python3
"""Writes correlations.txt: a 6 x 6 inverse matrix RJAC (single precision,
as the run arrays hold it) and the correlation lines the listing must give,
computed with numpy: every pair i < j whose rounded correlation exceeds 50 %
in magnitude, with its sign, the sign flipped for a negative diagonal
product. --check compares with the committed file."""
import os
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

f32 = np.float32
N = 6
R = np.zeros((N, N), dtype=f32)
for k, d in enumerate([4, 9, 1, 16, -4, 1]):
    R[k, k] = d
v = np.nextafter(f32(1.01), f32(2))     # just above 50.5 % against sqrt(4 * 1)
pairs = {(0, 1): 3.0,                    # exactly 50 %: not listed
         (0, 2): v,                      # 50.5 %: listed as 51
         (1, 3): -9.6,                   # -80 %: listed
         (3, 4): 6.4,                    # negative diagonal product: -80 %
         (2, 5): 0.3}                    # 30 %
for (i, j), x in pairs.items():
    R[i, j] = R[j, i] = f32(x)

lines = []
for i in range(N - 1):
    for j in range(i + 1, N):
        p = float(R[i, i]) * float(R[j, j])
        s = -1.0 if p < 0 else 1.0
        c = 100.0 * float(R[i, j]) * s / np.sqrt(abs(p))
        n = int(np.sign(c) * np.floor(abs(c) + 0.5))
        if abs(n) > 50:
            name = lambda k: ("Par_%d" % (k + 1)).rjust(20)
            lines.append(" -> Correlation of parameter: " + name(i) + "      with: " + name(j) + "  -> " +
                         ("%4d" % n) + "%")

text = "%d\n" % N
for i in range(N):
    text += " ".join(repr(float(R[i, j])) for j in range(N)) + "\n"
text += "%d\n" % len(lines) + "".join(l + "\n" for l in lines)
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "correlations.txt")
if "--check" in sys.argv:
    sys.exit(0 if open(out).read() == text else 1)
open(out, "w").write(text)
