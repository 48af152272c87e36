#!/usr/bin/python3
"""Reference transforms for the radix-2 complex and packed real transforms,
computed by numpy.fft in double precision.

The inputs need no file: each length n takes the values of a 64-bit linear
congruential generator seeded with n (state <- state * 6364136223846793005
+ 1442695040888963407 mod 2^64, value = ((state >> 40) - 2^23) / 2^23, a
single-precision number of [-1, 1) that both sides compute exactly): the
first n values are the real input, the next 2n the complex one (real and
imaginary parts interleaved).

Writes real_fft_reference.txt in the current folder: for every n = 2^1 ..
2^16 a line "m n max_rfft max_fft max_ifft" (largest magnitudes), then lines
"KIND n k re im" for KIND r (rfft, k = 0 .. n/2), f (fft) and i (ifft times
n), every bin for n <= 64 and 32 bins (the first two, the last and a fixed
sample) otherwise.
"""
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

MASK = (1 << 64) - 1


def lcg(seed, count):
    s = seed
    out = np.empty(count, dtype=np.float64)
    for i in range(count):
        s = (s * 6364136223846793005 + 1442695040888963407) & MASK
        out[i] = ((s >> 40) - (1 << 23)) / float(1 << 23)
    return out


def bins(n, top, pick):
    if n <= 64:
        return list(range(top + 1))
    chosen = {0, 1, top}
    chosen.update(int(k) for k in pick.choice(top + 1, 29, replace=False))
    return sorted(chosen)


def main():
    pick = np.random.default_rng(20261228)
    lines = []
    for e in range(1, 17):
        n = 1 << e
        v = lcg(n, 3 * n)
        real = v[:n]
        z = v[n::2] + 1j * v[n + 1::2]
        r = np.fft.rfft(real)
        f = np.fft.fft(z)
        i = np.fft.ifft(z) * n
        lines.append("m %d %.17g %.17g %.17g" % (n, np.max(np.abs(r)), np.max(np.abs(f)), np.max(np.abs(i))))
        for kind, y, top in (("r", r, n // 2), ("f", f, n - 1), ("i", i, n - 1)):
            for k in bins(n, top, pick):
                lines.append("%s %d %d %.17g %.17g" % (kind, n, k, y[k].real, y[k].imag))
    with open("real_fft_reference.txt", "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
