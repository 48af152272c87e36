#!/usr/bin/python3
"""The 100 initial form-factor values of each model atom in
orbital_setup_listing.out against the direct transforms of the densities
(refinement/structure_factors/magnetic_factors/tests/data/model_densities.py)
at s = 0.01 i along the local x axis; the atoms are those of
test_orbital_setup.cpp. --perturb changes one value, which must fail.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "structure_factors", "magnetic_factors", "tests", "data"))
try:
    import model_densities as md
except ImportError:
    sys.exit(77)


def slots(v):
    return {19 + i: x for i, x in enumerate(v)}


MULT = [0.1] * 32
for z in (20, 22, 26, 32, 40, 50):
    MULT[z - 19] = 3.0 + 0.1 * (z - 19)
MULT[0] = 1.0
FE = [(0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044),
      (1.3602, 11.998, 1.5188, 5.003, 0.4705, 1.991, 0.0038),
      (-0.0277, 12.286, 0.1294, 4.3165, -0.1192, 1.0157, 0.0031)]
W = [1.0, 0.3, -0.1, 0.05]


def mpol(s2):
    J = []
    for k, (A, a, B, b, C, c, D) in enumerate(FE):
        j = A * math.exp(-a * s2) + B * math.exp(-b * s2) + C * math.exp(-c * s2) + D
        J.append(j if k == 0 else j * s2)
    return md.MAG * sum(w * j for w, j in zip(W, J))


MODELS = {
    "DIPO": lambda s2: md.orbital_ff(1, slots([0.9, 0.6, 0.5, 40.0, 0.3, 100.0, 4.0]), 3, [1, 0, 0], s2)[0],
    "QUAD": lambda s2: md.orbital_ff(2, slots([1.0, 0.6, 0.3, 40.0, 0.2, 110.0, -0.4, 250.0, 0.5, 15.0, 5.5]), 3,
                                     [1, 0, 0], s2)[0],
    "HXAP": lambda s2: md.orbital_ff(3, slots([1.0, 0.5, 0.4, 30.0, 0.3, 60.0, 0.2, 90.0, 0.3, 120.0, 0.1, 150.0,
                                               0.6, 200.0, 6.0]), -3, [1, 0, 0], s2)[0],
    "DISP": lambda s2: md.disp_ff(slots([0.7, 0.5, 0.3, 30.0, 0.6, 60.0, 0.4, 20.0, 4.0, 3.5]), [3, 3, 0, 0, 0, 0],
                                  [1, 0, 0], s2)[0],
    "MULT": lambda s2: md.mult_ff(slots(MULT), [2, 2, 2, 2, 3, 4], [1, 0, 0], s2)[0],
    "MPOL": mpol,
}


def main():
    lines = open(os.path.join(HERE, "orbital_setup_listing.out")).read().split("\n")
    bad = checked = 0
    perturb = "--perturb" in sys.argv
    for i, l in enumerate(lines):
        if not l.startswith(" => Initial magnetic form-factor for atom: "):
            continue
        code = l.split()[-1]
        values = [float(x) for row in lines[i + 3:i + 13] for x in row.split()]
        if perturb and code == "QUAD":
            values[40] += 1e-4
        for j, v in enumerate(values, start=1):
            want = MODELS[code]((0.01 * j) ** 2)
            checked += 1
            if abs(v - want) > 1.5e-5:
                bad += 1
                print("%s s=%.2f listed %.5f direct %.6f" % (code, 0.01 * j, v, want))
    if checked != 600:
        raise SystemExit("expected 600 values, found %d" % checked)
    if perturb:
        if bad == 0:
            raise SystemExit("perturbed listing still matches")
        print("perturbed listing differs, as it must")
        return
    if bad:
        raise SystemExit("%d values differ" % bad)
    print("600 initial form-factor values agree with the direct transforms")


if __name__ == "__main__":
    main()
