#!/usr/bin/python3
"""numpy's rfft and fft of the test sequences of test_fourier_filter.cpp.

x(j) = float32(sin(0.3 j + 0.1 j^2 / n) + 0.25 cos(2.7 j)), j = 0 .. n-1; the
complex sequence takes x as real parts and float32(cos(0.7 j) - 0.5 sin(1.3 j))
as imaginary parts. For each n = 4 .. 4096 (powers of two) the file holds
the largest modulus of each transform and the coefficients at up to 12
indices: "r n k re im" for rfft (the forward +sign transform of the program
is the conjugate), "c n k re im" for fft, "m n max_r max_c".
Run: /usr/bin/python3 gen_fft_reference.py > fft_reference.txt
"""
import numpy as np

for p in range(2, 13):
    n = 2 ** p
    j = np.arange(n, dtype=np.float64)
    x = (np.sin(0.3 * j + 0.1 * j * j / n) + 0.25 * np.cos(2.7 * j)).astype(np.float32)
    yi = (np.cos(0.7 * j) - 0.5 * np.sin(1.3 * j)).astype(np.float32)
    r = np.fft.rfft(x.astype(np.float64))
    c = np.fft.fft(x.astype(np.float64) + 1j * yi.astype(np.float64))
    print("m %d %.9e %.9e" % (n, np.abs(r).max(), np.abs(c).max()))
    ks = sorted(set([0, 1, 2, n // 4, n // 2 - 1, n // 2] + [(7 * i * i + 3) % (n // 2 + 1) for i in range(6)]))
    for k in ks:
        print("r %d %d %.9e %.9e" % (n, k, r[k].real, r[k].imag))
    kc = sorted(set([0, 1, n - 1, n // 2] + [(11 * i * i + 5) % n for i in range(8)]))
    for k in kc:
        print("c %d %d %.9e %.9e" % (n, k, c[k].real, c[k].imag))
