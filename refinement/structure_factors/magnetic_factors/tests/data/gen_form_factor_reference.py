#!/usr/bin/python3
"""Reference form factors of the five density models by direct Fourier
transform of their densities (model_densities.py): 200 random amplitude,
phase, radial-parameter, direction and s2 sets per model.

Line: code, the six radial integers, s2, u (3), the slot values 19 .. last,
F1, F2 (in 10^-12 cm).

  gen_form_factor_reference.py            write form_factor_reference.txt
  gen_form_factor_reference.py --check    recompute and compare
  gen_form_factor_reference.py --perturb  the comparison must fail
"""
import math
import os
import sys

try:
    import numpy as np
    import model_densities as md
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "form_factor_reference.txt")
SETS = 200


def unit(rng):
    v = rng.normal(size=3)
    return v / np.linalg.norm(v)


def orbital_set(rng, l):
    no = 2 * l + 1
    v = {19: rng.uniform(0.5, 1.5), 20: rng.uniform(-1, 1)}
    for j in range(1, no):
        v[21 + 2 * (j - 1)] = rng.uniform(-1, 1)
        v[22 + 2 * (j - 1)] = rng.uniform(-400, 400)
    if rng.uniform() < 0.5:
        sel = int(rng.integers(l + 1, l + 4))
        v[19 + 2 * no] = rng.uniform(2.0, 7.0)
    else:
        # Slater powers whose orders up to 2l lie inside the closed form.
        sel = -int(rng.integers(l, l + 3))
        v[19 + 2 * no] = rng.uniform(3.0, 8.0)
    return v, [0, sel, 0, 0, 0, 0], 19 + 2 * no


def disp_set(rng):
    v = {19: rng.uniform(0.5, 1.5)}
    for k in (20, 21, 23, 25):
        v[k] = rng.uniform(-1, 1)
    for k in (22, 24, 26):
        v[k] = rng.uniform(-400, 400)
    if rng.uniform() < 0.5:
        n = int(rng.integers(2, 5))
        ints = [n, n, 0, 0, 0, 0]
        v[27], v[28] = rng.uniform(2.0, 6.0), rng.uniform(2.0, 6.0)
    else:
        ints = [int(rng.integers(1, 4)), int(rng.integers(0, 4)), -1, 0, 0, 0]
        v[27], v[28] = rng.uniform(3.0, 8.0), rng.uniform(3.0, 8.0)
    return v, ints, 28


def mult_set(rng):
    v = {k: rng.uniform(-1, 1) for k in range(19, 51)}
    v[19] = rng.uniform(0.5, 1.5)
    for k in (20, 22, 26, 32, 40, 50):
        v[k] = rng.uniform(2.0, 8.0)
    ints = [int(rng.integers(0, 5)), int(rng.integers(0, 5))] + [int(rng.integers(l, l + 4)) for l in (1, 2, 3, 4)]
    return v, ints, 50


def rows():
    rng = np.random.default_rng(20261228)
    out = []
    for code in ("DIPO", "QUAD", "HXAP", "DISP", "MULT"):
        for _ in range(SETS):
            if code in ("DIPO", "QUAD", "HXAP"):
                l = {"DIPO": 1, "QUAD": 2, "HXAP": 3}[code]
                v, ints, last = orbital_set(rng, l)
            elif code == "DISP":
                v, ints, last = disp_set(rng)
            else:
                v, ints, last = mult_set(rng)
            # float32 inputs, as the program holds them
            v = {k: float(np.float32(x)) for k, x in v.items()}
            u = [float(np.float32(x)) for x in unit(rng)]
            s2 = float(np.float32(rng.uniform(0.0, 1.0) ** 2))
            if code in ("DIPO", "QUAD", "HXAP"):
                F1, F2 = md.orbital_ff(l, v, ints[1], u, s2)
            elif code == "DISP":
                F1, F2 = md.disp_ff(v, ints, u, s2)
            else:
                F1, F2 = md.mult_ff(v, ints, u, s2)
            vals = " ".join("%.9g" % v[k] for k in range(19, last + 1))
            out.append("%s %s %.9g %.9g %.9g %.9g %s %.10e %.10e" % (
                code, " ".join(str(i) for i in ints), s2, u[0], u[1], u[2], vals, F1, F2))
    return out


def main():
    args = sys.argv[1:]
    new = rows()
    if "--check" in args or "--perturb" in args:
        with open(OUT) as fh:
            old = [l for l in fh.read().split("\n") if l]
        if "--perturb" in args:
            p = new[len(new) // 3].split()
            p[-2] = "%.10e" % (float(p[-2]) + 1e-4)
            new[len(new) // 3] = " ".join(p)
        bad = sum(1 for a, b in zip(old, new)
                  if a.split()[:-2] != b.split()[:-2] or
                  max(abs(float(x) - float(y)) for x, y in zip(a.split()[-2:], b.split()[-2:])) > 1e-8)
        bad += abs(len(old) - len(new))
        if "--perturb" in args:
            if bad == 0:
                raise SystemExit("perturbed reference still matches")
            print("perturbed reference differs, as it must")
            return
        if bad:
            raise SystemExit("%d reference lines differ" % bad)
        print("form-factor reference reproduced")
        return
    with open(OUT, "w") as fh:
        fh.write("\n".join(new) + "\n")


if __name__ == "__main__":
    sys.path.insert(0, HERE)
    main()
