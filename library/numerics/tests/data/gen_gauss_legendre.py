#!/usr/bin/python3
"""Reference Gauss-Legendre rules for the constant-wavelength asymmetry tables.

For each of the 14 orders the positive half of numpy's leggauss rule
(abscissas ascending, with their weights) and the block offset, which is the
running sum of n/2 over the orders before it.

Output: gauss_legendre_ref.txt, lines
  order <k> <n> <offset>
  <x> <w>           (n/2 lines)
Run: /usr/bin/python3 gen_gauss_legendre.py > gauss_legendre_ref.txt
"""
import numpy as np

ORDERS = [6, 10, 20, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000]


def main():
    offset = 0
    print("# positive half of numpy.polynomial.legendre.leggauss(n), ascending")
    for k, n in enumerate(ORDERS, start=1):
        x, w = np.polynomial.legendre.leggauss(n)
        pos = x > 0
        xs, ws = x[pos], w[pos]
        order = np.argsort(xs)
        xs, ws = xs[order], ws[order]
        assert len(xs) == n // 2
        assert abs(ws.sum() - 1.0) < 1e-13, "half weights sum to 1"
        print(f"order {k} {n} {offset}")
        for xi, wi in zip(xs, ws):
            print(f"{xi:.17e} {wi:.17e}")
        offset += n // 2
    assert offset == 1883


if __name__ == "__main__":
    main()
