// The low-pass Fourier filter of a real sequence and the two power-of-two
// transforms it uses: the complex radix-2 transform and the real transform
// with its coefficients packed in place.
// Uses: the run's stop box.
//
// Arrays are one-based in the descriptions (element 1 is y[0]). Single
// precision data; the twiddle recurrences run in double precision.
#pragma once
#include <span>

namespace qv::cycle {

// X(k) = sum_j x(j) exp(isign 2 pi i jk/nn) of nn complex values (real and
// imaginary parts interleaved in data[0 .. 2nn-1]), in place, unnormalised;
// nn a power of two.
void Complex_FFT(std::span<float> data, int nn, int isign);

// n real values (a power of two, at least 4). isign 1: the packed
// coefficients F(k) = sum_j y(j) exp(+2 pi i jk/n): element 1 F(0),
// element 2 F(n/2), elements 2k+1, 2k+2 the real and imaginary parts of
// F(k), k = 1 .. n/2-1. isign -1: the inverse, n/2 times the values that were
// transformed.
void Real_FFT(std::span<float> data, int n, int isign);

// Smooths y(1..n) (zeros behind it) by the low-pass filter of width pts (in
// points): the length m is the smallest power of two, at least 2, not below
// int(n + 2 pts); the first m/2 values are transformed, their coefficients
// multiplied by max(0, (1 - c j^2)/M), c = (pts/m)^2, M = m/2, and
// transformed back, so that they return as one half of the filtered values.
// The fourth argument is not used. m above nmax (or above the size of y)
// stops the program: "=> Too many points for Fourier filtering!".
void Fourier_Filter(std::span<float> y, int n, float pts, int ignored, int nmax);

}  // namespace qv::cycle
