#!/usr/bin/python3
"""Reference values of the Becker-Coppens extinction factor and its exact
derivatives, from sympy's symbolic differentiation of the factor (written
independently of the C++ code: y as a function of c and d, differentiated).

Writes extinction_reference.txt: one line per case
  s K L A B P c d   y dy/dc dy/dd
With --check, compares against the committed file instead (exit 1 on change).
"""
import random
import sys
from pathlib import Path

try:
    import sympy as sp
except ImportError:
    sys.exit(77)

out = Path(__file__).with_name("extinction_reference.txt")

K, L, A, B, P, c, d = sp.symbols("K L A B P c d", positive=True)
f = sp.Rational(3, 2) * c / L
g = sp.Rational(3, 2) * d
h = {1: 1 / sp.sqrt(1 + f**2 / (2 * d**2)), 2: 1 / (1 + f / g)}
exprs = {}
for s, hs in h.items():
    x = K * P * c * hs / L
    y = 1 / sp.sqrt(1 + 2 * x + A * x**2 / (1 + B * x))
    exprs[s] = [sp.lambdify((K, L, A, B, P, c, d), e, "mpmath") for e in (y, sp.diff(y, c), sp.diff(y, d))]

rng = random.Random(20261219)
lines = []
for i in range(200):
    s = 1 + i % 2
    vals = [rng.uniform(0.2, 3.0), rng.uniform(0.3, 3.0), rng.uniform(-0.2, 0.9), rng.uniform(0.0, 0.5),
            rng.uniform(0.01, 2.0), rng.uniform(0.05, 3.0), rng.uniform(0.1, 3.0)]
    vals = [float(f"{v:.6g}") for v in vals]
    res = [float(e(*vals)) for e in exprs[s]]
    lines.append(f"{s} " + " ".join(f"{v:.6g}" for v in vals) + " " + " ".join(f"{v:.9e}" for v in res))
text = "\n".join(lines) + "\n"
if "--check" in sys.argv:
    sys.exit(0 if out.read_text() == text else 1)
out.write_text(text)
